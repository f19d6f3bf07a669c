/*
 * Matches texts against the fixed forms of a language table and rewrites them in the language
 * file's words. The constructor turns the default text of each translated key into its fixed
 * pieces. shown() sets aside the leading blanks and tries each form in table order. On the first
 * form whose pieces fit, it pulls out the values between them and hands them to fillForm with the
 * translated form.
 */
#include "common/shownforms.h"

#include "common/languagetexts.h"
#include "common/searchtexts.h"

namespace {

// The fixed words of a form around its "%1", "%2" (values in that order).
std::vector<std::string> piecesOf(std::string_view form)
{
    // The list starts with one empty piece, so "Found %1 in %2 files" gives "Found ", " in " and "
    // files"; a "%" not followed by 1 or 2 stays as text.
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < form.size(); ++i) {
        if (form[i] == '%' && i + 1 < form.size() && form[i + 1] >= '1' && form[i + 1] <= '2') {
            pieces.emplace_back();
            ++i;
            continue;
        }
        pieces.back() += form[i];
    }
    return pieces;
}

} // namespace

ShownForms::ShownForms(std::span<const LanguageKey> table, const LanguageTexts &texts)
{
    for (const LanguageKey &k : table) {
        const std::string &shown = texts[k.key];
        // Keys the language leaves unchanged are skipped, so with no translated keys m_forms is
        // empty and every text gives nothing.
        if (shown != k.defaultText)
            m_forms.push_back({piecesOf(k.defaultText), shown});
    }
}

std::optional<std::string> ShownForms::shown(std::string_view text) const
{
    // For an all-blank text, npos is clamped to its size, leaving an empty body.
    const size_t indent = std::min(text.find_first_not_of(' '), text.size());
    const std::string_view body = text.substr(indent);
    for (const Form &form : m_forms) {
        const std::string &first = form.pieces.front();
        const std::string &last = form.pieces.back();
        if (form.pieces.size() == 1) {
            if (body == first)
                return std::string(text.substr(0, indent)) + form.shown;
            continue;
        }
        // The length check keeps the first and last pieces from overlapping in the body.
        if (body.size() < first.size() + last.size() || !body.starts_with(first)
            || !body.ends_with(last))
            continue;
        // The values between the fixed words; an earlier value takes what it can, as a search
        // text may hold the words that follow it.
        std::string_view inner
            = body.substr(first.size(), body.size() - first.size() - last.size());
        std::vector<std::string_view> values;
        bool fits = true;
        // Each inner piece is found with rfind from the right: with pieces "Searching ", " in "
        // and "", the body "Searching a in b in c" gives the values "a in b" and "c".
        for (size_t p = form.pieces.size() - 2; p > 0; --p) {
            const size_t at = inner.rfind(form.pieces[p]);
            if (at == std::string_view::npos) {
                fits = false;
                break;
            }
            values.insert(values.begin(), inner.substr(at + form.pieces[p].size()));
            inner = inner.substr(0, at);
        }
        if (!fits)
            continue;
        values.insert(values.begin(), inner);
        const std::string indentText(text.substr(0, indent));
        if (values.size() == 1)
            return indentText + fillForm(form.shown, {values[0]});
        return indentText + fillForm(form.shown, {values[0], values[1]});
    }
    return std::nullopt;
}

std::string ShownForms::shownOr(std::string_view text) const
{
    std::optional<std::string> s = shown(text);
    return s ? std::move(*s) : std::string(text);
}
