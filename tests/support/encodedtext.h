#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// UTF-8 text turned into another encoding's bytes (byte-order marks are not added), made in the
// test so no fixture comes from outside. Fails the process on an unknown encoding.
std::string encodeText(std::string_view utf8, const char *encoding);

// One small file per encoding the search must handle, with the encoding it is written in:
// each holds "needle" and the words its encoding can write of 中文, 日本語 and "café".
struct EncodedSample
{
    std::string name;     // file name
    std::string encoding; // what the file is written in; "binary" for the binary sample
    std::string bytes;
};
std::vector<EncodedSample> encodedSamples();
