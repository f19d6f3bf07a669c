#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Finding a file's encoding and turning its bytes into UTF-8, shared by the engine, the
// console and the window. The `Encoding` setting is "auto", "bytes" or an encoding name.

namespace vx {

inline constexpr std::string_view kEncodingAuto = "auto";
inline constexpr std::string_view kEncodingBytes = "bytes";

// The `Encoding` setting and the preferred legacy encoding, as a search uses them.
struct EncodingMode
{
    std::string setting{kEncodingBytes};
    std::string preferred = "windows-1252";
};

// How one file's bytes are read: `name` empty means as they are (UTF-8, ASCII, binary, or the
// "bytes" setting); otherwise the encoding to decode with. `bomLength` bytes of a byte-order
// mark come first and are not text.
struct FileEncoding
{
    std::string name;
    size_t bomLength = 0;
};

// True when the setting names something the engine can use: "auto", "bytes" or an encoding
// known to the converter library.
bool usableEncodingSetting(std::string_view setting);
bool knownEncoding(std::string_view name);

// The preferred legacy encoding, the detector's tie-breaker and the decoding of lines that are
// not UTF-8 in "bytes" mode: the stored value when usable, else Big5 for the Traditional
// Chinese language file and Windows-1252 for any other.
std::string preferredLegacyEncoding(std::string_view stored, std::string_view languageFile);

bool isValidUtf8(std::string_view bytes);

// How "auto" reads a file before any detector is asked: as it is (a UTF-8 mark, bytes holding
// NUL, valid UTF-8), as UTF-16 (its mark), or in a legacy encoding found later.
enum class AutoReading : uint8_t { AsIs, Utf16, Legacy };
AutoReading autoReading(std::string_view bytes);

// True when text decoded from `name` holds an ASCII character only where the file holds that
// same byte, and every other byte decodes to characters outside ASCII: an ASCII text then
// occurs in the decoded text only where its bytes occur in the file. Proven byte by byte for
// stateless single-byte encodings; false for every other kind but UTF-8.
bool keepsAsciiBytes(std::string_view name);

// The encoding of one file under a setting. In "auto": a byte-order mark (UTF-8, UTF-16 LE or
// BE), else bytes holding NUL are binary and valid UTF-8 is UTF-8 (both read as they are),
// else the detector's guess, `preferred` winning when its confidence is close to the best.
FileEncoding fileEncoding(std::string_view bytes, std::string_view setting,
                          std::string_view preferred);
// The detector alone, for bytes known not to be UTF-8.
std::string detectLegacyEncoding(std::string_view bytes, std::string_view preferred);

// Decodes `bytes` as `encoding` into UTF-8; bytes that do not convert become U+FFFD. With
// `sourceOffsets`, it gets one entry per output byte (the offset in `bytes` of the character
// that byte belongs to) and one more, bytes.size(). An unknown encoding gives the bytes as
// they are (offsets one to one).
std::string decodeToUtf8(std::string_view bytes, std::string_view encoding,
                         std::vector<uint32_t> *sourceOffsets = nullptr);

// `utf8` in `encoding`; empty when the encoding is unknown or cannot hold every character.
std::string encodeFromUtf8(std::string_view utf8, std::string_view encoding);

// The legacy encoding, of `preferred` and the East Asian ones (Big5, GB18030, Shift_JIS,
// EUC-KR), whose form of the non-ASCII `text` occurs in `bytes`; empty when none does. A short
// file gives the detector too little to go on, but the words searched for tell.
std::string encodingHoldingText(std::string_view bytes, std::string_view text,
                                std::string_view preferred);

// A result line or file-view line ready to paint: valid UTF-8 as it is, else decoded with the
// legacy encoding.
std::string displayText(std::string_view bytes, std::string_view legacyEncoding);

// A whole file as the file view shows it, in UTF-8: decoded with its encoding under the mode;
// a file read as bytes that is not valid UTF-8 is decoded line by line as displayText() does.
// A byte-order mark is left out.
std::string decodeFileText(std::string_view bytes, const EncodingMode &mode);

} // namespace vx
