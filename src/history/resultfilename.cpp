/*
 * Builds result file names as date, '_', the search words with some characters turned to '_', a
 * sequence number of at least two digits and ".vx", within 255 bytes. saveNewResultFile commits a
 * written temporary under the first free number, claimResultFileName creates an empty file the
 * same way, and nextResultFileName only probes.
 */
#include "history/resultfilename.h"

#include "common/filewrite.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace vx {

namespace {

constexpr size_t kMaxNameBytes = 255;

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::string resultFileDate(time_t t)
{
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    // tm_year counts from 1900 and tm_mon from 0, and a four-digit year gives eight characters.
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return buf;
}

std::string resultWordPart(std::string_view words)
{
    std::string part(words);
    for (char &c : part)
        if (std::string_view(" */:<>?\\|").find(c) != std::string_view::npos)
            c = '_';
    return part;
}

std::string sequenceText(int n)
{
    std::string text = std::to_string(n);
    if (n < 10)
        text.insert(0, 1, '0'); // built in place: GCC 12 at -O3 misreads "0" + text as overlapping
    return text;
}

std::string resultFileName(std::string_view date, std::string_view words, int n)
{
    const std::string tail = sequenceText(n) + ".vx";
    std::string word = resultWordPart(words);
    const size_t fixed = date.size() + 1 + tail.size();
    const size_t room = kMaxNameBytes > fixed ? kMaxNameBytes - fixed : 0;
    if (word.size() > room) {
        size_t cut = room;
        // word[cut] is the first byte dropped. While it continues a UTF-8 sequence, the cut moves
        // back so that the whole character goes. Example: an 8-byte date, '_' and "00.vx" take 14
        // bytes, which leaves room for 241 bytes of words.
        while (cut > 0 && isContinuationByte(word[cut]))
            --cut;
        word.resize(cut);
    }
    return std::string(date) + "_" + word + tail;
}

std::string nextResultFileName(const std::string &historyDir, std::string_view words,
                               std::string_view date,
                               const std::function<bool(const std::string &)> &alsoTaken)
{
    for (int n = 0;; ++n) {
        std::string name = resultFileName(date, words, n);
        const std::string path = historyDir + name;
        struct stat st
        {};
        // lstat looks at a symbolic link itself, so even a dangling link counts as taken.
        if (::lstat(path.c_str(), &st) != 0 && !(alsoTaken && alsoTaken(path)))
            return name;
    }
}

IoResult saveNewResultFile(const std::string &historyDir, std::string_view words,
                           std::string_view date, std::string_view bytes, std::string &name)
{
    name.clear();
    std::string temporary;
    IoResult result = writeTemporary(historyDir + resultFileName(date, words, 0), bytes, temporary);
    if (!result)
        return result;
    for (int n = 0;; ++n) {
        std::string candidate = resultFileName(date, words, n);
        result = commitTemporaryAsNew(temporary, historyDir + candidate);
        if (result)
            name = std::move(candidate);
        // EEXIST moves on to the next number. Success, which sets name, or any other failure ends
        // the loop.
        if (result.code != EEXIST)
            return result;
    }
}

IoResult claimResultFileName(const std::string &historyDir, std::string_view words,
                             std::string_view date, std::string &name)
{
    name.clear();
    for (int n = 0;; ++n) {
        std::string candidate = resultFileName(date, words, n);
        const IoResult result = createNewEmptyFile(historyDir + candidate);
        if (result)
            name = std::move(candidate);
        if (result.code != EEXIST)
            return result;
    }
}

std::string wordPartOfName(std::string_view fileName)
{
    // The 9 are the eight-character date and '_', and the 5 are a two-digit sequence and ".vx", as
    // resultFileName builds them for n below 100.
    if (fileName.size() <= 9 + 5)
        return {};
    return std::string(fileName.substr(9, fileName.size() - 9 - 5));
}

} // namespace vx
