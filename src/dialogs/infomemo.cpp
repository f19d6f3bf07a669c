/*
 * Helpers for read-only, fixed-pitch text boxes. makeInfoMemo builds a box whose minimum size fits
 * a grid of characters. setInfoLines replaces its text. fitInfoMemo sizes the box to the text it
 * already holds, so it has to run after the lines are set.
 */
#include "dialogs/infomemo.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>

QPlainTextEdit *makeInfoMemo(const char *name, int columns, int rows, QWidget *parent)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(QLatin1String(name));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QFontMetrics metrics(memo->font());
    // Both sides count: the frame twice and the document margin twice.
    const int frame = 2 * memo->frameWidth() + 2 * int(memo->document()->documentMargin());
    // The width uses the advance of '0' per column; for example, a 7 px digit, 40 columns and a 10
    // px frame give 290 px. The height adds room for the horizontal scroll bar, which no-wrap
    // lines can bring up.
    memo->setMinimumSize(metrics.horizontalAdvance(QLatin1Char('0')) * columns + frame,
                         metrics.lineSpacing() * rows + frame
                             + memo->horizontalScrollBar()->sizeHint().height());
    return memo;
}

void setInfoLines(QPlainTextEdit *memo, const std::vector<std::string> &lines)
{
    QStringList texts;
    for (const std::string &line : lines)
        texts << QString::fromStdString(line);
    memo->setPlainText(texts.join(QLatin1Char('\n')));
    // Without this the cursor would stay at the end of the new text, and the box would show its
    // last lines.
    memo->moveCursor(QTextCursor::Start);
}

void fitInfoMemo(QPlainTextEdit *memo)
{
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QFontMetrics metrics(memo->font());
    // Each '\n' starts a row, so text ending in a newline counts one extra empty row of height.
    const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    int width = 0;
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    // The frame, the document's margins and the cursor's width on both sides.
    const int frame = 2 * memo->frameWidth() + 2 * int(memo->document()->documentMargin()) + 4;
    // Both scroll bars are off, so this fixed size must hold the widest line and every row.
    memo->setFixedSize(width + frame, metrics.lineSpacing() * int(lines.size()) + frame);
}
