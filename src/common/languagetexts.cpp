/*
 * Builds one reader's texts from its key table. Each key starts at its default; when a file is
 * named, the value from section "MainForm" replaces it, with the current text passed as the
 * fallback.
 */
#include "common/languagetexts.h"

#include "common/inifile.h"
#include "common/programdir.h"

LanguageTexts::LanguageTexts(std::span<const LanguageKey> keys)
{
    m_texts.reserve(keys.size());
    for (const LanguageKey &k : keys)
        m_texts.emplace_back(k.key, k.defaultText);
}

LanguageTexts LanguageTexts::load(const std::string &file, std::span<const LanguageKey> keys)
{
    LanguageTexts texts(keys);
    if (file.empty())
        return texts;
    const IniFile ini = IniFile::load(file);
    for (auto &[key, text] : texts.m_texts)
        text = ini.readString("MainForm", key, text);
    return texts;
}

LanguageTexts LanguageTexts::load(const ProgramDir &dir, std::string_view language,
                                  std::span<const LanguageKey> keys)
{
    return load(dir.languageFile(language), keys);
}

const std::string &LanguageTexts::text(std::string_view key) const
{
    // A function-local static, so the reference returned for an unknown key stays valid. Lookup is
    // a linear scan that returns the first equal key.
    static const std::string empty;
    for (const auto &[k, t] : m_texts)
        if (k == key)
            return t;
    return empty;
}
