#pragma once

#include "common/textencoding.h"
#include "engine/textmatcher.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A file's bytes searched under an encoding mode, by the literal or the regular-expression
// matcher. In "bytes" mode this is the matcher alone. Otherwise a file in another encoding than
// UTF-8 is decoded to UTF-8 and searched there, so a UTF-8 search text or pattern finds its
// words in UTF-16 and legacy files; valid UTF-8 is never searched for another form of the text.
// Hit lines come out as UTF-8; their line numbers and the 100 bytes of context on either side of
// a hit count in the file's own bytes, whole characters only. Returns the number of hits.
size_t searchEncodedFile(std::string_view bytes, const HitFinder &finder,
                         const vx::EncodingMode &mode, std::vector<std::string> &lines,
                         const HitFinder::Checkpoint &checkpoint = {});

// The hits of `finder` in decoded text, whose `sourceOffsets` map each byte to the file's
// byte offset of its character (one entry more than the text, the file's size).
size_t searchDecodedText(std::string_view text, const std::vector<uint32_t> &sourceOffsets,
                         const HitFinder &finder, std::vector<std::string> &lines,
                         const HitFinder::Checkpoint &checkpoint = {});
