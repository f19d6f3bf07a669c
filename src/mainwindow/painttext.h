#pragma once

#include "engine/hitmarker.h"

#include <QString>

#include <string_view>
#include <vector>

// A line's bytes as the result list and the file view paint them. Control characters become a
// dim "·" and bytes that decode to nothing a dim U+FFFD, so no glyph box hides the text around
// them; a TAB becomes the blanks up to the next multiple of eight columns.

// The one place where the bytes of a line become the text that is painted.
QString decodeLineForPaint(std::string_view bytes);

struct PaintRun
{
    enum Kind { Plain, Hit, Placeholder };
    int begin;
    int length;
    Kind kind;

    bool operator==(const PaintRun &) const = default;
};

struct PaintedLine
{
    QString text;
    std::vector<PaintRun> runs; // cover text, in order
};

// `hits` are byte ranges of `bytes` (ascending, not overlapping) that are painted marked.
PaintedLine paintedLine(std::string_view bytes, const std::vector<HitMarker::Range> &hits = {});

// The text with its control characters (but TAB and line breaks) as "·": for a view that
// cannot paint them dim.
QString withPlaceholders(QString text);

inline constexpr QChar kControlPlaceholder = QChar(0x00B7);
