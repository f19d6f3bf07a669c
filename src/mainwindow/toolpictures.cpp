/*
 * Draws each tool button's picture at run time by looking up a painting function by button name
 * and running it on a transparent 24-pixel square. The helpers page, folder, cross and arrow draw
 * shapes shared by several pictures, in the fixed colours declared below. Every coordinate in the
 * table is in pixels of that square. An unknown name returns a null icon and draws nothing.
 */
#include "mainwindow/toolpictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>
#include <map>

namespace {

// Edge of the square pixmap. Every coordinate in the table assumes 24, so changing this alone
// leaves the pictures at their old size.
constexpr int Size = 24;
const QColor Ink(60, 60, 70);
const QColor Paper(250, 250, 245);
const QColor Folder(240, 200, 90);
const QColor Blue(60, 120, 200);
const QColor Red(200, 50, 50);
const QColor Green(40, 150, 70);

// A dog-eared sheet with its top-right corner cut 5 px. It is ruled every 3 px from 7 px below the
// top, inset 3 px, stopping more than 2 px above the bottom. For QRectF(5, 2, 14, 19) the bottom
// is 21, so lines fall at y = 9, 12, 15 and 18. It leaves the Ink pen set, which the clipboard
// picture relies on for its clip.
void page(QPainter &p, const QRectF &r)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 5, r.top());
    path.lineTo(r.right(), r.top() + 5);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(Paper);
    p.drawPath(path);
    for (qreal y = r.top() + 7; y < r.bottom() - 2; y += 3)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

// The folder's body starts 3 px below the top. Its tab runs flat along the left 40% of the width,
// then slopes up to the top edge at half the width.
void folder(QPainter &p, const QRectF &r)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top() + 3);
    path.lineTo(r.left() + r.width() * 0.4, r.top() + 3);
    path.lineTo(r.left() + r.width() * 0.5, r.top());
    path.lineTo(r.right(), r.top());
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(Folder);
    p.drawPath(path);
}

// A red X of two round-capped strokes through c, each reaching r along both axes from the centre.
void cross(QPainter &p, const QPointF &c, qreal r)
{
    p.setPen(QPen(Red, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
    p.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
}

void arrow(QPainter &p, const QPointF &from, const QPointF &to, const QColor &color)
{
    p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    // Unit direction of the shaft. The max with 1.0 keeps a zero-length arrow from dividing by
    // zero. For (9, 17) to (19, 9) the delta is (10, -8), its length is about 12.81, and d is
    // about (0.78, -0.62).
    const QPointF d = (to - from) / std::max(1.0, std::hypot((to - from).x(), (to - from).y()));
    const QPointF n(-d.y(), d.x());
    // The tip sits 2 px past the shaft's end and the base 4 px behind it, 3.5 px to each side
    // along the normal n. The pen is then cleared so only the fill shows. Every caller in the
    // table draws its arrow last, since the pen and brush are left changed.
    QPolygonF head({to + d * 2, to - d * 4 + n * 3.5, to - d * 4 - n * 3.5});
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawPolygon(head);
}

using Painter = std::function<void(QPainter &)>;

// Built once, on the first call, as a function-local static. Keys are the button names that
// toolPicture receives.
const std::map<QString, Painter> &painters()
{
    static const std::map<QString, Painter> table = {
        {QStringLiteral("FlatButton4"), // about: a person
         [](QPainter &p) {
             p.setPen(QPen(Ink, 1.2));
             p.setBrush(QColor(250, 210, 170));
             p.drawEllipse(QRectF(8, 3, 8, 8));
             p.setBrush(Blue);
             p.drawRoundedRect(QRectF(5, 12, 14, 10), 4, 4);
         }},
        {QStringLiteral("FlatButton5"), // system information: a monitor
         [](QPainter &p) {
             p.setPen(QPen(Ink, 1.2));
             p.setBrush(QColor(40, 60, 90));
             p.drawRoundedRect(QRectF(3, 4, 18, 13), 2, 2);
             p.setPen(QPen(QColor(140, 220, 255), 1.2));
             p.drawLine(QPointF(6, 8), QPointF(14, 8));
             p.drawLine(QPointF(6, 11), QPointF(17, 11));
             p.setPen(QPen(Ink, 1.2));
             p.setBrush(Ink);
             p.drawRect(QRectF(7, 19, 10, 2));
         }},
        {QStringLiteral("FlatButton6"), // setup: a gear
         [](QPainter &p) {
             // Works around the centre. Eight teeth turned 45° apart make a full turn, so the
             // rotation ends where it began. Each tooth reaches from radius 10 to 5 and is
             // overlapped by the body of radius 7.
             p.translate(12, 12);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(110, 110, 120));
             for (int i = 0; i < 8; ++i) {
                 p.drawRect(QRectF(-1.8, -10, 3.6, 5));
                 p.rotate(45);
             }
             p.drawEllipse(QPointF(0, 0), 7, 7);
             p.setBrush(Paper);
             p.drawEllipse(QPointF(0, 0), 3, 3);
         }},
        {QStringLiteral("FlatButton7"), // project list: a list sheet
         [](QPainter &p) {
             page(p, QRectF(4, 2, 16, 20));
             p.setPen(Qt::NoPen);
             p.setBrush(Green);
             // Green bullets at y = 8, 12 and 16 sit beside the page's ruled lines.
             for (qreal y = 8; y < 20; y += 4)
                 p.drawEllipse(QPointF(7, y), 1.3, 1.3);
         }},
        {QStringLiteral("FlatButton8"), // open directory
         [](QPainter &p) {
             folder(p, QRectF(2, 5, 20, 15));
         }},
        {QStringLiteral("FlatButton9"), // open file
         [](QPainter &p) {
             page(p, QRectF(5, 2, 14, 19));
             arrow(p, QPointF(9, 17), QPointF(19, 9), Blue);
         }},
        {QStringLiteral("FlatButton10"), // copy file to a folder
         [](QPainter &p) {
             // The folder is drawn first so the page overlaps it, and the arrow goes last over
             // both.
             folder(p, QRectF(9, 11, 14, 11));
             page(p, QRectF(2, 2, 11, 14));
             arrow(p, QPointF(9, 9), QPointF(16, 15), Green);
         }},
        {QStringLiteral("FlatButton11"), // copy to the clipboard
         [](QPainter &p) {
             p.setPen(QPen(Ink, 1.2));
             p.setBrush(QColor(190, 140, 80));
             p.drawRoundedRect(QRectF(4, 4, 16, 18), 2, 2);
             page(p, QRectF(7, 7, 10, 13));
             p.setBrush(QColor(170, 170, 180));
             // Drawn with the Ink pen that page left set.
             p.drawRect(QRectF(8, 2, 8, 4));
         }},
        {QStringLiteral("FlatButton12"), // close file
         [](QPainter &p) {
             page(p, QRectF(3, 2, 14, 19));
             cross(p, QPointF(17, 17), 4);
         }},
        {QStringLiteral("FlatButton13"), // close all files
         [](QPainter &p) {
             // The back page comes first; the front page covers its lower left.
             page(p, QRectF(7, 1, 13, 16));
             page(p, QRectF(3, 5, 13, 17));
             cross(p, QPointF(17, 17), 4);
         }},
        {QStringLiteral("FlatButton14"), // quit: an open door
         [](QPainter &p) {
             p.setPen(QPen(Ink, 1.2));
             p.setBrush(QColor(150, 100, 60));
             p.drawRect(QRectF(4, 3, 11, 18));
             p.setBrush(QColor(230, 230, 230));
             // The door leaf is drawn over the frame, swung open on its left edge.
             p.drawPolygon(
                 QPolygonF({QPointF(4, 3), QPointF(10, 5), QPointF(10, 23), QPointF(4, 21)}));
             arrow(p, QPointF(13, 12), QPointF(21, 12), Red);
         }},
        {QStringLiteral("FlatButton15"), // refresh: a circular arrow
         [](QPainter &p) {
             p.setPen(QPen(Green, 2.4, Qt::SolidLine, Qt::RoundCap));
             p.setBrush(Qt::NoBrush);
             // Angles are in sixteenths of a degree. The arc starts at the top and runs 270°
             // anticlockwise, leaving the top-right quarter open. The arrowhead below sits at the
             // arc's start near (12, 4), pointing right into that gap.
             p.drawArc(QRectF(4, 4, 16, 16), 90 * 16, 270 * 16);
             p.setPen(Qt::NoPen);
             p.setBrush(Green);
             p.drawPolygon(QPolygonF({QPointF(11, 0.5), QPointF(17, 4), QPointF(11, 7.5)}));
         }},
    };
    return table;
}

} // namespace

QIcon toolPicture(const QString &buttonName)
{
    const auto it = painters().find(buttonName);
    // Unknown names return before any pixmap is made.
    if (it == painters().end())
        return {};
    QPixmap picture(Size, Size);
    // A new QPixmap's contents are undefined, so it is cleared first to keep the corners
    // transparent.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    it->second(painter);
    // Painting is ended before the pixmap is copied into the icon.
    painter.end();
    return QIcon(picture);
}
