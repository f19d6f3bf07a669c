/*
 * Builds the program's monospace font from one fallback list of families, sized either in points
 * or in pixels. Both functions start from the same base font.
 */
#include "mainwindow/windowfonts.h"

namespace {

QFont courierBase()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    // Families are tried in this order, so the first one installed is used.
    font.setFamilies(QStringList{QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                                 QStringLiteral("DejaVu Sans Mono"),
                                 QStringLiteral("WenQuanYi Micro Hei")});
    return font;
}

} // namespace

QFont courierFont(int pointSize)
{
    QFont font = courierBase();
    font.setPointSize(pointSize);
    return font;
}

QFont courierFontPixels(int pixelSize)
{
    QFont font = courierBase();
    font.setPixelSize(pixelSize);
    return font;
}
