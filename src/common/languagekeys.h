#pragma once

#include <span>

// The language keys each reader reads from section "MainForm", in reading order, with the
// built-in default used when the file, the section or the key is missing.
struct LanguageKey
{
    const char *key;
    const char *defaultText;
};

namespace vx {

std::span<const LanguageKey> mainFormKeys();
std::span<const LanguageKey> searchDialogKeys();
std::span<const LanguageKey> filterDialogKeys();
std::span<const LanguageKey> setupDialogKeys();
std::span<const LanguageKey> projectViewerKeys();
std::span<const LanguageKey> helpPageKeys();
std::span<const LanguageKey> aboutDialogKeys();
std::span<const LanguageKey> replaceDialogKeys();

} // namespace vx
