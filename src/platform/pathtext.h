#pragma once

#include <QString>

#include <string>
#include <string_view>

// File names are bytes; these carry them through Qt's text without losing one.

// For a field the user may edit and give back: UTF-8 as it is, every byte that is not part of
// valid UTF-8 as the lone surrogate U+DC00 + byte, which pathBytes() turns back into that byte.
QString pathText(std::string_view bytes);
std::string pathBytes(const QString &text);

// For reading only (notices, labels): UTF-8 as it is, every other byte as "\xHH".
QString shownPath(std::string_view bytes);

// A file URL of the path's own bytes, percent-encoded.
QByteArray fileUrlOf(std::string_view path);
