#include "history/requestidentity.h"

#include "common/bytes.h"
#include "engine/filefilter.h"

#include <array>
#include <charconv>
#include <optional>

namespace vx {

namespace {

constexpr std::string_view kMarksStart = "  [";
constexpr std::string_view kDefaultEncoding = kEncodingAuto;

// Marks that stand alone, and marks that carry a value after their name.
constexpr std::array<std::string_view, 6> kFlagMarks
    = {"case]", "word]", "subdirs]", "documents]", "archives]", "regex]"};
constexpr std::array<std::string_view, 3> kValueMarks = {"encoding: ", "filter: ", "project: "};

std::string sizeText(float kilobytes)
{
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, kilobytes);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

std::string projectLabel(std::string_view listFile)
{
    const size_t slash = listFile.rfind('/');
    if (slash != std::string_view::npos)
        listFile.remove_prefix(slash + 1);
    if (listFile.size() > 4 && toAsciiLower(listFile.substr(listFile.size() - 4)) == ".vxi")
        listFile.remove_suffix(4);
    return std::string(listFile);
}

// The marks that make up all of `tail` ("[case] [filter: ...]"); nothing when the tail is
// anything else. A value may itself hold "]" (a mask): each "]" that ends the line or that a
// blank follows is tried as its end, until the rest reads as marks. `budget` bounds the tries,
// so a crafted line cannot keep the reader busy.
std::optional<DescriptionMarks> readMarks(std::string_view tail, int &budget)
{
    if (--budget < 0 || !tail.starts_with('['))
        return std::nullopt;
    const std::string_view body = tail.substr(1);
    const auto readRest = [&budget](std::string_view rest) -> std::optional<DescriptionMarks> {
        if (rest.empty())
            return DescriptionMarks{};
        if (!rest.starts_with(' '))
            return std::nullopt;
        return readMarks(rest.substr(1), budget);
    };
    for (const std::string_view mark : kFlagMarks) {
        if (!body.starts_with(mark))
            continue;
        std::optional<DescriptionMarks> marks = readRest(body.substr(mark.size()));
        if (marks) {
            marks->caseSensitive |= mark == "case]";
            marks->word |= mark == "word]";
            marks->regex |= mark == "regex]";
            marks->documents |= mark == "documents]";
            marks->archives |= mark == "archives]";
        }
        return marks;
    }
    for (const std::string_view mark : kValueMarks) {
        if (!body.starts_with(mark))
            continue;
        const std::string_view value = body.substr(mark.size());
        for (size_t end = value.find(']'); end != std::string_view::npos && budget > 0;
             end = value.find(']', end + 1)) {
            std::optional<DescriptionMarks> marks = readRest(value.substr(end + 1));
            if (!marks)
                continue;
            if (mark == "filter: ")
                marks->filter = std::string(value.substr(0, end));
            return marks;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::string filterSummary(const TOption3 &filter, bool useFilter)
{
    if (!useFilter)
        return {};
    std::string summary;
    const auto add = [&summary](const std::string &part) {
        if (!summary.empty())
            summary += ", ";
        summary += part;
    };
    const std::string excluded(trimControl(filter.OutFilesStr));
    if (filter.OutFiles > 0 && !excluded.empty())
        add("not " + excluded);
    // A date the search cannot use switches its condition off; so it is not named either.
    const std::string d1(trimControl(filter.FDateStr1)), d2(trimControl(filter.FDateStr2));
    if (filter.FDate >= 1 && filter.FDate <= 4 && usableDate(d1)
        && (filter.FDate != 4 || usableDate(d2))) {
        static const char *const kDate[] = {"after ", "on ", "before "};
        add(filter.FDate == 4 ? d1 + " to " + d2 : kDate[filter.FDate - 1] + d1);
    }
    if (filter.FSize >= 1 && filter.FSize <= 4) {
        static const char *const kSize[] = {"> ", "= ", "< "};
        const std::string s1 = sizeText(filter.FSizeStr1);
        add(filter.FSize == 4 ? s1 + " to " + sizeText(filter.FSizeStr2) + " KB"
                              : kSize[filter.FSize - 1] + s1 + " KB");
    }
    return summary;
}

std::string requestDescription(const SearchRequest &request)
{
    const bool contents = request.kind == SearchKind::Contents;
    const bool regex = request.flags.Regex != 0;
    std::string marks;
    const auto mark = [&marks](const std::string &text) {
        marks += (marks.empty() ? "  [" : " [") + text + "]";
    };
    // Names are matched by masks, which fold case, unless the words are an expression.
    if ((contents || regex) && request.flags.CaseSenstive)
        mark("case");
    if ((contents || regex) && request.flags.Word)
        mark("word");
    if (request.flags.SubDir)
        mark("subdirs");
    if (contents && request.encoding.setting != kDefaultEncoding)
        mark("encoding: " + request.encoding.setting);
    if (contents && request.readers.documents)
        mark("documents");
    if (contents && request.readers.archives)
        mark("archives");
    if (const std::string filter = filterSummary(request.filter, request.flags.UseFilter != 0);
        !filter.empty())
        mark("filter: " + filter);
    if (!request.option.ProjectName.empty())
        mark("project: " + projectLabel(request.option.ProjectName));
    if (regex)
        mark("regex");
    return descriptionLine(request.option, request.kind) + marks;
}

DescriptionMarks readDescriptionMarks(std::string_view line)
{
    DescriptionMarks marks;
    marks.baseSize = line.size();
    // The marks follow the masks; the first place from which the rest reads as marks only.
    const size_t in = line.find(" in ");
    int budget = 10000;
    for (size_t at = line.find(kMarksStart, in == std::string_view::npos ? 0 : in);
         at != std::string_view::npos && budget > 0; at = line.find(kMarksStart, at + 1)) {
        if (std::optional<DescriptionMarks> found = readMarks(line.substr(at + 2), budget)) {
            found->baseSize = at;
            return *found;
        }
    }
    return marks;
}

std::string descriptionDirectory(std::string_view line)
{
    line = line.substr(0, readDescriptionMarks(line).baseSize);
    const size_t in = line.find(" in ");
    const size_t slash = line.rfind('/');
    if (in == std::string_view::npos || slash == std::string_view::npos || slash < in + 4)
        return {};
    return std::string(line.substr(in + 4, slash + 1 - (in + 4)));
}

} // namespace vx
