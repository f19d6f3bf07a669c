#pragma once

#include "common/ioresult.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A Windows-style ini file held as its lines: "[Section]" headers and "Key=Value" lines.
// Reads and writes key by key; lines it does not touch (unknown keys and sections, comments,
// blank lines) stay where they are, so saving keeps the file's order. Section and key names
// compare ASCII-case-insensitively; values are bytes with surrounding blanks and TABs removed.
// Line ends CR LF, LF or a lone CR are read; CR LF is written.
class IniFile
{
public:
    IniFile() = default;

    static IniFile fromBytes(std::string_view bytes);
    // A missing or unreadable file gives an empty ini file.
    static IniFile load(const std::string &path);

    // The value of the first line with that key in the first section of that name.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;

    // Changes the key in place, or adds it after the section's last key, or adds the section
    // at the end of the file. A value is one line: it is cut at a line break.
    void writeString(std::string_view section, std::string_view key, std::string_view value);

    std::string toBytes() const;
    IoResult save(const std::string &path) const;

private:
    struct Line
    {
        std::string text;
        bool isKey = false;
        std::string key;
        std::string value;
    };
    struct Section
    {
        std::string name; // empty for the lines before the first header
        bool hasHeader = false;
        std::vector<Line> lines;
    };

    const Section *findSection(std::string_view name) const;
    Section *findSection(std::string_view name);
    static Line parseLine(std::string_view text);
    static Line rawLine(std::string_view text);

    bool m_bom = false;
    std::vector<Section> m_sections;
};
