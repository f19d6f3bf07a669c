/*
 * Builds the closing lines of a result by filling forms that hold "%1".."%9" with the values. The
 * forms are the built-in defaults, or the ones homeSummaryTexts reads from the language file named
 * by the home's settings. Each line builder formats its numbers and passes them to fillForm.
 */
#include "common/searchtexts.h"

#include "common/languagekeys.h"
#include "common/languagetexts.h"
#include "common/programdir.h"
#include "common/settings.h"

#include <cstdio>
#include <vector>

std::string fillForm(std::string_view form, std::initializer_list<std::string_view> values)
{
    const std::vector<std::string_view> args(values);
    std::string out;
    out.reserve(form.size() + 32);
    for (size_t i = 0; i < form.size(); ++i) {
        const char c = form[i];
        // A "%" that is the last byte of the form is copied as it is.
        if (c == '%' && i + 1 < form.size()) {
            const char next = form[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            // A placeholder beyond the values given, such as "%3" with two values, is copied
            // literally.
            if (next >= '1' && next <= '9' && size_t(next - '1') < args.size()) {
                // The inserted value is not scanned again, so a "%1" inside a search text stays as
                // typed.
                out += args[size_t(next - '1')];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string searchSummaryLine(const std::string &searchText, int64_t found, bool stopped,
                              const SummaryTexts &texts)
{
    const std::string count = std::to_string(found);
    // A stop is tested first, so a stopped search reports its count even when it is zero.
    if (stopped)
        return fillForm(texts.stopped, {searchText, count});
    if (found > 0)
        return fillForm(texts.found, {searchText, count});
    return fillForm(texts.notFound, {searchText});
}

std::string notReadLine(int64_t count, const SummaryTexts &texts)
{
    return fillForm(texts.notRead, {std::to_string(count)});
}

std::string searchTimeLine(int64_t milliseconds, const SummaryTexts &texts)
{
    return fillForm(texts.time, {formatSeconds(milliseconds)});
}

std::string formatSeconds(int64_t milliseconds)
{
    char buf[64];
    // %.15g drops trailing zeros: 1500 ms gives "1.5" and 2000 ms gives "2".
    std::snprintf(buf, sizeof buf, "%.15g", double(milliseconds) / 1000.0);
    return buf;
}

SummaryTexts homeSummaryTexts(const ProgramDir &dir)
{
    // The settings file and the language file are read again on every call; nothing is cached.
    const Settings settings = Settings::load(dir.settingsFile(), dir);
    const LanguageTexts texts = LanguageTexts::load(dir, settings.Language, vx::mainFormKeys());
    return {texts["lngSum00"], texts["lngSum01"], texts["lngSum02"], texts["lngSum03"],
            texts["lngSum04"]};
}
