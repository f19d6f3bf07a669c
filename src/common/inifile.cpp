/*
 * Reads, edits and writes INI text while keeping every line it did not change as it was. fromBytes
 * splits the text into sections, with a first unnamed section for the lines before any header.
 * Each line keeps its original text beside the key and value parsed from it. toBytes writes those
 * texts back, plus the byte order mark if there was one. writeString edits a key's line in place,
 * or adds a line after the section's last key, appending the section when it is missing. Names
 * match regardless of ASCII case.
 */
#include "common/inifile.h"

#include "common/filewrite.h"

#include <utility>

namespace {

// Only spaces and tabs are trimmed; line-end characters never reach here.
std::string_view trimBlanks(std::string_view s)
{
    const auto isBlank = [](char c) {
        return c == ' ' || c == '\t';
    };
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Only ASCII letters are folded; every other byte, UTF-8 included, must match exactly.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x += 32;
        if (y >= 'A' && y <= 'Z')
            y += 32;
        if (x != y)
            return false;
    }
    return true;
}

// CR LF, a lone LF and a lone CR all end a line. A trailing line end adds no empty line, so
// "a\r\nb" and "a\r\nb\r\n" both give two lines.
std::vector<std::string_view> splitLines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines.push_back(bytes.substr(start, i - start));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.push_back(bytes.substr(start));
    return lines;
}

std::string_view firstLine(std::string_view s)
{
    return s.substr(0, s.find_first_of("\r\n"));
}

} // namespace

IniFile::Line IniFile::rawLine(std::string_view text)
{
    Line line;
    line.text = std::string(text);
    return line;
}

IniFile::Line IniFile::parseLine(std::string_view text)
{
    Line line;
    line.text = std::string(text);
    const std::string_view body = trimBlanks(text);
    // Blank lines, ';' comments and '[' lines without a ']' are kept as text only, never as keys.
    if (body.empty() || body.front() == ';' || body.front() == '[')
        return line;
    const size_t eq = body.find('=');
    if (eq == std::string_view::npos)
        return line;
    line.isKey = true;
    // Split at the first '=', so a value may hold '=': "a = b=c" gives key a and value b=c.
    line.key = std::string(trimBlanks(body.substr(0, eq)));
    line.value = std::string(trimBlanks(body.substr(eq + 1)));
    return line;
}

IniFile IniFile::fromBytes(std::string_view bytes)
{
    IniFile ini;
    // The UTF-8 byte order mark is left out of parsing but remembered for toBytes.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        ini.m_bom = true;
        bytes.remove_prefix(3);
    }
    // This headerless first section collects the lines before any header; findSection never
    // returns it.
    ini.m_sections.push_back({});
    for (std::string_view text : splitLines(bytes)) {
        const std::string_view body = trimBlanks(text);
        const size_t close = body.find(']');
        // Any trimmed line that starts with '[' and holds a ']' is a header. Text after the ']' is
        // not part of the name but stays in the raw line.
        if (body.starts_with('[') && close != std::string_view::npos) {
            Section s;
            s.name = std::string(trimBlanks(body.substr(1, close - 1)));
            s.hasHeader = true;
            s.lines.push_back(rawLine(text));
            ini.m_sections.push_back(std::move(s));
            continue;
        }
        ini.m_sections.back().lines.push_back(parseLine(text));
    }
    return ini;
}

IniFile IniFile::load(const std::string &path)
{
    const auto bytes = vx::readWholeFile(path);
    // A missing or unreadable file gives a default IniFile.
    return bytes ? fromBytes(*bytes) : IniFile();
}

const IniFile::Section *IniFile::findSection(std::string_view name) const
{
    // When a section name appears twice, the first one wins for both reading and writing.
    for (const Section &s : m_sections)
        if (s.hasHeader && sameName(s.name, name))
            return &s;
    return nullptr;
}

IniFile::Section *IniFile::findSection(std::string_view name)
{
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const
{
    if (const Section *s = findSection(section))
        for (const Line &l : s->lines)
            if (l.isKey && sameName(l.key, key))
                return l.value;
    return std::nullopt;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const
{
    auto v = value(section, key);
    return v ? *v : std::string(defaultValue);
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    // Only the first line of the value is stored, so a value holding a line break cannot add lines
    // to the file.
    value = firstLine(value);
    Section *s = findSection(section);
    if (!s) {
        if (m_sections.empty())
            m_sections.push_back({});
        const Section &last = m_sections.back();
        // No blank separator goes at the start of an empty file, and none is added when the last
        // line is already blank.
        const bool fileEmpty = m_sections.size() == 1 && last.lines.empty();
        if (!fileEmpty && !last.lines.empty() && !trimBlanks(last.lines.back().text).empty())
            m_sections.back().lines.push_back(rawLine(""));
        Section fresh;
        fresh.name = std::string(section);
        fresh.hasHeader = true;
        fresh.lines.push_back(rawLine("[" + fresh.name + "]"));
        m_sections.push_back(std::move(fresh));
        s = &m_sections.back();
    }
    // New keys go after the last key line, or right after the header when there is none, so
    // trailing comments and blank lines stay below.
    size_t insertAt = 1; // after the header
    for (size_t i = 0; i < s->lines.size(); ++i) {
        Line &l = s->lines[i];
        if (!l.isKey)
            continue;
        if (sameName(l.key, key)) {
            l.value = std::string(value);
            // The edited line is rebuilt as key=value, losing its original spacing; every other
            // line keeps its text.
            l.text = l.key + "=" + l.value;
            return;
        }
        insertAt = i + 1;
    }
    Line added;
    added.isKey = true;
    added.key = std::string(key);
    added.value = std::string(value);
    added.text = added.key + "=" + added.value;
    s->lines.insert(s->lines.begin() + std::ptrdiff_t(insertAt), std::move(added));
}

std::string IniFile::toBytes() const
{
    // Every line, the last included, ends in CR LF whatever endings the file used before.
    std::string out = m_bom ? "\xEF\xBB\xBF" : "";
    for (const Section &s : m_sections)
        for (const Line &l : s.lines) {
            out += l.text;
            out += "\r\n";
        }
    return out;
}

IoResult IniFile::save(const std::string &path) const
{
    return vx::writeFileReplacing(path, toBytes());
}
