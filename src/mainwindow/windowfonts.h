#pragma once

#include <QFont>
#include <QStringList>

// "Courier New" with a monospace hint: where it is missing, a metric-compatible monospace
// font (Liberation Mono) stands in.
QFont courierFont(int pointSize);
QFont courierFontPixels(int pixelSize);
