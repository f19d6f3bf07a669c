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

// Texts written in fixed words and shown in the language file's words (ShownForms): the
// engine's status panel, file label and progress texts; the count line that ends a file's block
// of hits; the labels of the system information lines. Each default is the fixed text.
std::span<const LanguageKey> engineTextKeys();
std::span<const LanguageKey> countLineKeys();
std::span<const LanguageKey> systemInfoKeys();
// The welcome page: its headings, the version notes' labels and the notes.
std::span<const LanguageKey> welcomePageKeys();

} // namespace vx
