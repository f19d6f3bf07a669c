#pragma once

#include "common/languagekeys.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class LanguageTexts;

// Texts the program writes in fixed words (the engine's status and progress texts, a block's
// count line, the system information lines), shown in the words of a language file. Each key
// of the table has the fixed text as its default, with "%1" and "%2" where values stand; the
// language file gives the shown form of the same values. What is stored or handed on keeps the
// fixed words: only what a person reads changes.
class ShownForms
{
public:
    // Every text shown as it is.
    ShownForms() = default;
    ShownForms(std::span<const LanguageKey> table, const LanguageTexts &texts);

    // The text in its shown form when it is one of the table's fixed texts (blanks before it
    // kept); nothing otherwise.
    std::optional<std::string> shown(std::string_view text) const;
    // The shown form, or the text itself.
    std::string shownOr(std::string_view text) const;

private:
    struct Form
    {
        std::vector<std::string> pieces; // the fixed words around the values; one more than them
        std::string shown;
    };
    std::vector<Form> m_forms;
};
