/*
 * Converts file-name bytes to QString and back. Runs of valid UTF-8 are decoded as they are, and
 * each other byte is handed to an escape: either a lone surrogate that pathBytes() maps back, or a
 * visible "\xHH".
 */
#include "platform/pathtext.h"

#include <QByteArray>

namespace {

// Length of the valid UTF-8 sequence at bytes[i], 0 when none starts there.
size_t utf8Length(std::string_view bytes, size_t i)
{
    const auto at = [&](size_t k) {
        return static_cast<unsigned char>(bytes[k]);
    };
    const unsigned char c = at(i);
    if (c < 0x80)
        return 1;
    size_t n = 0;
    // low and high bound the first continuation byte; the lead bytes 0xE0, 0xF0 and 0xF4 narrow
    // that range to reject overlong forms and code points above U+10FFFF. For example, E0 80 80
    // fails because 0x80 < 0xA0.
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF; // no encoded surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input counts as invalid, so its lead byte is escaped.
    if (i + n > bytes.size())
        return 0;
    if (at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (size_t k = 2; k < n; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF)
            return 0;
    return n;
}

template<typename Escape>
QString decodeWith(std::string_view bytes, Escape &&escape)
{
    QString text;
    text.reserve(qsizetype(bytes.size()));
    size_t i = 0;
    while (i < bytes.size()) {
        size_t run = i;
        size_t n = 0;
        // Gathers the longest run of valid sequences so that one fromUtf8 call decodes it; the
        // byte that stops the run is escaped on its own, and scanning resumes after it.
        while (run < bytes.size() && (n = utf8Length(bytes, run)) > 0)
            run += n;
        text += QString::fromUtf8(bytes.data() + i, qsizetype(run - i));
        i = run;
        if (i < bytes.size())
            escape(text, static_cast<unsigned char>(bytes[i++]));
    }
    return text;
}

} // namespace

QString pathText(std::string_view bytes)
{
    return decodeWith(bytes,
                      [](QString &text, unsigned char b) { text += QChar(char16_t(0xDC00 + b)); });
}

std::string pathBytes(const QString &text)
{
    std::string bytes;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype run = i;
        // A lone low surrogate is a byte kept; a surrogate pair is one character.
        while (run < text.size()
               && !(text[run].isLowSurrogate() && (run == 0 || !text[run - 1].isHighSurrogate())))
            ++run;
        bytes += text.mid(i, run - i).toStdString();
        i = run;
        if (i < text.size()) {
            const char16_t c = text[i++].unicode();
            // Only U+DC80..U+DCFF come from escaped bytes, because bytes below 0x80 are always
            // valid UTF-8; any other lone low surrogate becomes '?'.
            bytes += char(c >= 0xDC80 && c <= 0xDCFF ? c - 0xDC00 : '?');
        }
    }
    return bytes;
}

QString shownPath(std::string_view bytes)
{
    return decodeWith(bytes, [](QString &text, unsigned char b) {
        text += QStringLiteral("\\x") + QString::number(b, 16).toUpper().rightJustified(2, u'0');
    });
}

QByteArray fileUrlOf(std::string_view path)
{
    return QByteArrayLiteral("file://")
           + QByteArray(path.data(), qsizetype(path.size())).toPercentEncoding("/");
}
