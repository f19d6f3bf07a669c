#pragma once

#include "common/languagekeys.h"

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ProgramDir;

// The texts one reader takes from a language file: every key of its table, read from section
// "MainForm" with the key's default (missing file, section or key); an empty value is an
// empty text. Language files are only read, never written.
class LanguageTexts
{
public:
    // Every key at its default.
    explicit LanguageTexts(std::span<const LanguageKey> keys);
    static LanguageTexts load(const std::string &file, std::span<const LanguageKey> keys);
    // The file named by the Language setting, located as ProgramDir::languageFile() does.
    static LanguageTexts load(const ProgramDir &dir, std::string_view language,
                              std::span<const LanguageKey> keys);

    // The text of a key of the table; a key outside the table gives an empty text.
    const std::string &text(std::string_view key) const;
    const std::string &operator[](std::string_view key) const { return text(key); }

private:
    std::vector<std::pair<std::string, std::string>> m_texts; // table order
};
