#pragma once

#include <QString>

#include <string>

// The window's text of a byte string from the engine or a settings file (UTF-8).
inline QString qs(const std::string &bytes)
{
    return QString::fromStdString(bytes);
}

// The line break between the lines of a notice.
inline const QString kCrLf = QStringLiteral("\r\n");
