#pragma once

#include "common/textencoding.h"
#include "engine/filehits.h"
#include "engine/hitfinder.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A file's bytes searched under an encoding mode, by the literal or the regular-expression
// matcher. In "bytes" mode this is the matcher alone. Otherwise a file in another encoding than
// UTF-8 is decoded to UTF-8 and searched there, so a UTF-8 search text or pattern finds its
// words in UTF-16 and legacy files; valid UTF-8 is never searched for another form of the text.
// The records' text is then UTF-8; line numbers and the 100 bytes of context on either side of
// a hit count in the file's own bytes, whole characters only.
//
// Fills `file` (its path and stamp excepted, which the caller knows) with every hit; with
// `wholeLines` its text holds each hit's whole line, else only the contexts. Returns the
// number of hits.
size_t collectFileHits(std::string_view bytes, const HitFinder &finder,
                       const vx::EncodingMode &mode, bool wholeLines, vx::FileHits &file,
                       const HitFinder::Checkpoint &checkpoint = {});

// The same search with its hit lines appended to `lines`, written straight from the bytes
// searched: no records, for hosts that take lines.
size_t searchEncodedFile(std::string_view bytes, const HitFinder &finder,
                         const vx::EncodingMode &mode, std::vector<std::string> &lines,
                         const HitFinder::Checkpoint &checkpoint = {});
// The same hit lines appended to `text`, each ended by "\n".
size_t searchEncodedText(std::string_view bytes, const HitFinder &finder,
                         const vx::EncodingMode &mode, std::string &text,
                         const HitFinder::Checkpoint &checkpoint = {});

// The hit lines of `finder` in decoded text, whose `sourceOffsets` map each byte to the file's
// byte offset of its character (one entry more than the text, the file's size).
size_t searchDecodedText(std::string_view text, const std::vector<uint32_t> &sourceOffsets,
                         const HitFinder &finder, std::vector<std::string> &lines,
                         const HitFinder::Checkpoint &checkpoint = {});
