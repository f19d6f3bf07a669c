/*
 * Turns a line's bytes into the text and style runs that views paint. The bytes are split at the
 * hit ranges, and each piece is decoded as UTF-8. Tabs are expanded and control characters are
 * replaced as they are appended. addRun merges neighbouring runs of one kind. withPlaceholders
 * does the character swap alone, for views that paint a plain string.
 */
#include "mainwindow/painttext.h"

namespace {

constexpr int kTabColumns = 8;

bool isControl(char16_t c)
{
    // Covers the C0 controls, DEL and the C1 controls.
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

void addRun(std::vector<PaintRun> &runs, int begin, int length, PaintRun::Kind kind)
{
    if (length == 0)
        return;
    // A run is merged with the previous one when both are of one kind and touch. For example,
    // Plain 0+3 followed by Plain at 3 becomes Plain 0+4.
    if (!runs.empty() && runs.back().kind == kind
        && runs.back().begin + runs.back().length == begin) {
        runs.back().length += length;
        return;
    }
    runs.push_back({begin, length, kind});
}

// Appends the decoded piece to `line`, placeholders and blanks in place of what cannot show.
void appendPiece(PaintedLine &line, std::string_view bytes, PaintRun::Kind kind)
{
    const QString piece = decodeLineForPaint(bytes);
    for (const QChar ch : piece) {
        const char16_t c = ch.unicode();
        // The position counts UTF-16 units from the start of the whole line, so tab stops line up
        // across pieces. At 5 a tab adds 3 blanks; at 8 it adds 8.
        const int at = int(line.text.size());
        if (c == u'\t') {
            const int blanks = kTabColumns - at % kTabColumns;
            line.text.append(QString(blanks, QLatin1Char(' ')));
            addRun(line.runs, at, blanks, kind);
        } else if (isControl(c)) {
            line.text.append(kControlPlaceholder);
            addRun(line.runs, at, 1, PaintRun::Placeholder);
        } else if (c == QChar::ReplacementCharacter) {
            line.text.append(ch);
            addRun(line.runs, at, 1, PaintRun::Placeholder);
        } else {
            line.text.append(ch);
            addRun(line.runs, at, 1, kind);
        }
    }
}

} // namespace

QString decodeLineForPaint(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

PaintedLine paintedLine(std::string_view bytes, const std::vector<HitMarker::Range> &hits)
{
    PaintedLine line;
    line.text.reserve(qsizetype(bytes.size()));
    size_t at = 0;
    for (const HitMarker::Range &hit : hits) {
        // A hit that starts before the current position or ends past the bytes is skipped whole.
        // That is how the ascending, non-overlapping rule is enforced.
        if (hit.begin < at || hit.end > bytes.size())
            continue;
        appendPiece(line, bytes.substr(at, hit.begin - at), PaintRun::Plain);
        appendPiece(line, bytes.substr(hit.begin, hit.end - hit.begin), PaintRun::Hit);
        at = hit.end;
    }
    appendPiece(line, bytes.substr(at), PaintRun::Plain);
    return line;
}

QString withPlaceholders(QString text)
{
    for (QChar &ch : text) {
        const char16_t c = ch.unicode();
        if (isControl(c) && c != u'\t' && c != u'\n' && c != u'\r')
            ch = kControlPlaceholder;
    }
    return text;
}
