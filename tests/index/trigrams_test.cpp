#include "index/trigrams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace vx;

namespace {

// The plain way: every trigram of the bytes, ASCII letters folded, once each, ascending.
std::vector<uint32_t> plainTrigrams(const std::string &bytes)
{
    const auto lower = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return uint32_t(u >= 'A' && u <= 'Z' ? u + 32 : u);
    };
    std::set<uint32_t> out;
    for (size_t i = 0; i + 3 <= bytes.size(); ++i)
        out.insert(lower(bytes[i]) << 16 | lower(bytes[i + 1]) << 8 | lower(bytes[i + 2]));
    return {out.begin(), out.end()};
}

// Text with runs of one byte (the trigrams passed over as repeats) of every length at every
// place: across the groups of positions taken at once, at the start and at the end.
std::string textWithRuns(std::mt19937 &rng, size_t size)
{
    static const std::string alphabet = std::string("abcXYZ \n\t\0\x80\xe4\xff", 13);
    std::string s;
    while (s.size() < size) {
        const char c = alphabet[rng() % alphabet.size()];
        s.append(rng() % 3 == 0 ? 1 + rng() % 40 : 1, c);
    }
    s.resize(size);
    return s;
}

} // namespace

// A listed file's trigrams are the plain way's, grouped by first byte; files taken apart one
// after the other on one thread do not see each other's trigrams.
TEST(TrigramsTest, ListedTrigramsAreThePlainOnes)
{
    std::vector<std::string> files
        = {"", "a", "ab", "abc", "AbC", std::string(3, '\0'), std::string("\x80\x81\x82\x83", 4)};
    for (const size_t size : {3, 4, 16, 17, 18, 19, 20, 33, 34, 4097, 4098, 4099, 4115, 9000})
        files.push_back(std::string(size, 'x'));
    std::mt19937 rng(3);
    for (const size_t size :
         {5, 15, 16, 17, 18, 19, 31, 32, 33, 34, 35, 100, 4095, 4096, 4097, 4098, 4099, 12000})
        for (int k = 0; k < 4; ++k)
            files.push_back(textWithRuns(rng, size));
    std::vector<uint32_t> trigrams;
    std::string filter;
    for (const std::string &bytes : files) {
        ASSERT_EQ(takeApart(bytes, trigrams, filter), ProjectIndex::Listed) << bytes.size();
        EXPECT_TRUE(filter.empty());
        EXPECT_TRUE(std::is_sorted(trigrams.begin(), trigrams.end(), [](uint32_t a, uint32_t b) {
            return a >> 16 < b >> 16;
        })) << bytes.size();
        std::sort(trigrams.begin(), trigrams.end());
        EXPECT_EQ(trigrams, plainTrigrams(bytes)) << "a file of " << bytes.size() << " bytes";
    }
}
