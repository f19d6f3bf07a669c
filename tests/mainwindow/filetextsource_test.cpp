// The file view's source: where lines start, and windows of rows cut from any file, checked
// against a slow reference that splits the whole text at once.
#include "mainwindow/filetextsource.h"

#include "waituntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

struct RefLine
{
    uint64_t start;
    std::string text;
};

// Lines as the search counts them: CR LF, LF or a lone CR end one; a last break adds none.
std::vector<RefLine> referenceLines(const std::string &bytes)
{
    std::vector<RefLine> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back({start, bytes.substr(start)});
            break;
        }
        lines.push_back({start, bytes.substr(start, end - start)});
        start = end
                + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

// Text with every kind of break, long and empty lines, and UTF-8 of two to four bytes.
std::string generatedText(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    const std::vector<std::string> parts
        = {"a", "bc", " ", "\r\n", "\n", "\r", "\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x98\x80"};
    std::string text;
    while (text.size() < size) {
        if (random() % 200 == 0)
            text.append(random() % 5000, 'x'); // a long line now and then
        text += parts[random() % parts.size()];
    }
    return text;
}

// Every row of a file, by windows one after the other.
std::vector<TextRow> allRows(const FileTextSource &source, const WindowLimits &limits,
                             std::vector<std::string> *texts = nullptr)
{
    std::vector<TextRow> rows;
    TextRow from;
    for (;;) {
        const TextWindow window = readTextWindow(source, from, limits, true);
        EXPECT_FALSE(window.rows.empty());
        if (window.rows.empty())
            return rows;
        for (const TextRow &row : window.rows) {
            rows.push_back(row);
            if (texts)
                texts->push_back(
                    window.bytes.substr(size_t(row.offset - window.rows[0].offset), row.length));
        }
        if (window.atEnd)
            return rows;
        // The next window starts after the last row's break, or at its next piece.
        const TextRow &last = window.rows.back();
        const uint64_t after = last.offset + last.length;
        from = last;
        if (after < source.size()
            && (source.read(after, 1) == "\r" || source.read(after, 1) == "\n")) {
            const std::string two = source.read(after, 2);
            from.offset = from.lineStart = after + (two == "\r\n" ? 2 : 1);
            ++from.line;
        } else {
            from.offset = after;
        }
        if (from.offset >= source.size())
            return rows;
    }
}

} // namespace

TEST(FileTextSource, lineStartsMatchTheReferenceAcrossIndexSteps)
{
    const uint64_t step = LineIndex::kStep;
    struct Case
    {
        const char *name;
        std::string text;
    };
    std::string crlfOnStep(step - 1, 'a');
    crlfOnStep += "\r\nnext\rthird\n";
    std::string lfAfterStep(step, 'b');
    lfAfterStep += "\nline two";
    const std::vector<Case> cases = {
        {"mixed breaks over three steps", generatedText(3 * step + 777, 1)},
        {"CR LF split by a step", crlfOnStep},
        {"LF first in a step", lfAfterStep},
        {"no break at all", std::string(step + 5, 'z')},
        {"only breaks", std::string(step + 3, '\n')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FileTextSource source(c.text);
        source.startIndex();
        ASSERT_TRUE(waitUntil([&] { return source.indexComplete(); }));
        const std::vector<RefLine> lines = referenceLines(c.text);
        EXPECT_EQ(source.lineCount(), lines.size());
        // Lines all over the file, and every line of the first steps' ends.
        std::vector<size_t> picked;
        for (size_t i = 0; i < lines.size(); i += 1 + lines.size() / 300)
            picked.push_back(i);
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].start % step > step - 40 || lines[i].start % step < 40)
                picked.push_back(i);
        for (const size_t i : picked) {
            const FileTextSource::LineStart start = source.lineStart(i + 1);
            ASSERT_EQ(start.lookup, FileTextSource::Lookup::Found) << "line " << i + 1;
            EXPECT_EQ(start.offset, lines[i].start) << "line " << i + 1;
        }
        const FileTextSource::LineStart last = source.lineStart(lines.size());
        EXPECT_EQ(last.offset, lines.back().start);
        EXPECT_EQ(source.lineStart(lines.size() + 1).lookup, FileTextSource::Lookup::PastEnd);
    }
}

// Several builders, at once or one after another that stopped, give the index one builder
// gives: every break found in its step, with the breaks before it.
TEST(LineIndex, builtByManyAsByOne)
{
    const uint64_t step = LineIndex::kStep;
    std::string crlfOnSteps;
    for (int k = 1; k <= 6; ++k) {
        crlfOnSteps.append(k * step - 1 - crlfOnSteps.size(), 'a');
        crlfOnSteps += k % 2 ? "\r\n" : "\r\r";
    }
    for (const std::string &text : {generatedText(7 * step + 321, 5), crlfOnSteps}) {
        const auto readAt = [&text](uint64_t offset, char *buffer, size_t count) {
            const size_t n = offset < text.size() ? std::min(count, text.size() - offset) : 0;
            std::copy_n(text.data() + offset, n, buffer);
            return n;
        };
        const std::atomic<bool> go{false};
        LineIndex one;
        one.build(text.size(), readAt, go);
        ASSERT_TRUE(one.complete());
        const uint64_t lines = referenceLines(text).size();
        EXPECT_EQ(one.lineCount(), lines);

        LineIndex many;
        std::vector<std::thread> builders;
        for (int i = 0; i < 4; ++i)
            builders.emplace_back([&] { many.build(text.size(), readAt, go); });
        for (std::thread &t : builders)
            t.join();

        // The first builder stops in its third step; the next one goes on from there.
        LineIndex resumed;
        std::atomic<bool> stop{false};
        int reads = 0;
        resumed.build(
            text.size(),
            [&](uint64_t offset, char *buffer, size_t count) {
                if (++reads == 9)
                    stop = true;
                return readAt(offset, buffer, count);
            },
            stop);
        EXPECT_FALSE(resumed.complete());
        EXPECT_EQ(resumed.stepOf(lines).lookup, LineIndex::Lookup::NotYet);
        resumed.build(text.size(), readAt, go);

        for (const LineIndex *index : {&many, &resumed}) {
            ASSERT_TRUE(index->complete());
            EXPECT_EQ(index->lineCount(), lines);
            for (uint64_t wanted = 1; wanted <= lines; wanted += 1 + wanted / 50) {
                const LineIndex::StepOf a = one.stepOf(wanted), b = index->stepOf(wanted);
                ASSERT_EQ(b.lookup, a.lookup) << wanted;
                EXPECT_EQ(b.step, a.step) << wanted;
                EXPECT_EQ(b.before, a.before) << wanted;
            }
            EXPECT_EQ(index->stepOf(lines + 1).lookup, LineIndex::Lookup::PastEnd);
        }
    }
}

TEST(FileTextSource, lineStartWaitsForTheIndex)
{
    FileTextSource source(std::string(100, '\n'));
    EXPECT_EQ(source.lineStart(1).lookup, FileTextSource::Lookup::Found);
    EXPECT_EQ(source.lineStart(50).lookup, FileTextSource::Lookup::NotYet);
    EXPECT_EQ(source.lineCount(), 0u);
}

// Windows of any size put together give the reference lines, each row within its piece size,
// no UTF-8 character cut in two.
TEST(FileTextSource, windowsGiveTheLinesInPieces)
{
    const std::string text = generatedText(60000, 2) + "tail without break";
    FileTextSource source(text);
    const std::vector<RefLine> lines = referenceLines(text);
    // Window, piece, longest whole line, fewest rows.
    for (const WindowLimits limits : {WindowLimits{64, 16, 32, 1}, WindowLimits{1000, 100, 300, 5},
                                      WindowLimits{8192, 4096, 4096, 1}, WindowLimits{}}) {
        SCOPED_TRACE(std::to_string(limits.windowBytes) + "/" + std::to_string(limits.pieceBytes));
        std::vector<std::string> texts;
        const std::vector<TextRow> rows = allRows(source, limits, &texts);
        std::vector<std::string> joined;
        for (size_t i = 0; i < rows.size(); ++i) {
            ASSERT_GE(rows[i].line, 1u);
            ASSERT_LE(rows[i].line, lines.size());
            // A line up to wholeLineBytes is one row; a longer one comes in pieces, which may
            // start up to three bytes early, on their first character's first byte.
            const bool whole = lines[rows[i].line - 1].text.size() <= limits.wholeLineBytes;
            EXPECT_LE(rows[i].length, whole ? limits.wholeLineBytes : limits.pieceBytes + 3);
            EXPECT_FALSE(whole && rows[i].continued());
            EXPECT_EQ(rows[i].lineStart, lines[rows[i].line - 1].start);
            if (!rows[i].continued())
                joined.emplace_back();
            else
                ASSERT_FALSE(texts[i].empty() || (texts[i][0] & 0xC0) == 0x80) << "row " << i;
            joined.back() += texts[i];
        }
        ASSERT_EQ(joined.size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(joined[i], lines[i].text) << "line " << i + 1;
    }
}

// Going back from a row lands on a row start that a window from there reaches the row from.
TEST(FileTextSource, stepsBackLandOnRowStarts)
{
    std::string text = generatedText(20000, 3);
    text += std::string(3000, 'y') + "\xe4\xb8\xad" + std::string(3000, 'y'); // one long line
    FileTextSource source(text);
    const WindowLimits limits{512, 64, 128, 1};
    const std::vector<TextRow> rows = allRows(source, limits);
    for (size_t i = 0; i < rows.size(); i += 7) {
        for (const size_t back : {size_t(1), size_t(63), size_t(256)}) {
            const TextRow start = rowStartBefore(source, rows[i], back, limits, true);
            ASSERT_LE(start.offset, rows[i].offset);
            const auto same = [&](const TextRow &r) {
                return r.offset == start.offset && r.line == start.line
                       && r.lineStart == start.lineStart;
            };
            ASSERT_TRUE(std::any_of(rows.begin(), rows.end(), same)) << "row " << i;
        }
    }
}
