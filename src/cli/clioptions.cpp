#include "cli/clioptions.h"

#include "common/projectlimit.h"
#include "common/textencoding.h"
#include "engine/filefilter.h"
#include "index/projectfiles.h"

#include <charconv>
#include <cmath>

namespace {

const char kUsageHead[] = R"(Usage: vexlorin-cli [options] TEXT DIR [MASKS]
       vexlorin-cli --make-project NAME DIR MASKS [-r] [--index [-z]] [--project-limit N]
       vexlorin-cli --update-project NAME [--project-limit N]

Searches the files under DIR whose names match MASKS (default "*.*", a list such as
"*.c;*.h") for TEXT, and prints the result lines: the description line, one block per file
with hits, the summary line and the time line.

Options:
)";

const char kUsageTail[] = R"(
Exit status: 0 something was found, 1 nothing was found, 2 an error.
)";

// Every option of the console, in the order --help lists them. The parser, --help, the bash
// completion and the manual page all follow this table (a test holds the last two to it).
const CliOption kOptions[] = {
    {CliOptionId::IgnoreCase,
     {"-i"},
     "",
     "ignore the case of ASCII letters (default: case-sensitive)"},
    {CliOptionId::Word, {"-w"}, "", "whole words only"},
    {CliOptionId::Regex,
     {"-E", "--regex"},
     "",
     "TEXT is a regular expression (UTF-8; matched line by line)"},
    {CliOptionId::SubDirs, {"-r"}, "", "include sub-directories"},
    {CliOptionId::Names, {"--names"}, "", "search file names: TEXT is then the name masks"},
    {CliOptionId::Encoding,
     {"--encoding"},
     "E",
     "how file contents are read: \"bytes\" (default) searches and prints\n"
     "the bytes as they are; \"auto\" finds each file's encoding (byte-order\n"
     "mark, UTF-8, else a guess) so the UTF-8 TEXT also finds its words in\n"
     "UTF-16 and legacy files (Big5, GBK, Shift_JIS...), printed as UTF-8;\n"
     "an encoding name reads every file in that encoding"},
    {CliOptionId::Level,
     {"--level"},
     "N",
     "display level 0, 1 or 2: progress texts on standard error (default 0)"},
    {CliOptionId::Exclude, {"--exclude"}, "MASKS", "leave out files whose names match MASKS"},
    {CliOptionId::Newer, {"--newer"}, "DATE", "only files last written after DATE (YYYY/MM/DD)"},
    {CliOptionId::On, {"--on"}, "DATE", "only files last written on DATE"},
    {CliOptionId::Older, {"--older"}, "DATE", "only files last written before DATE"},
    {CliOptionId::Between,
     {"--between"},
     "D1 D2",
     "only files last written from D1 to D2, both included"},
    {CliOptionId::Larger, {"--larger"}, "KB", "only files larger than KB kilobytes"},
    {CliOptionId::Size, {"--size"}, "KB", "only files of exactly KB kilobytes"},
    {CliOptionId::Smaller, {"--smaller"}, "KB", "only files smaller than KB kilobytes"},
    {CliOptionId::SizeBetween, {"--size-between"}, "A B", "only files of A to B kilobytes"},
    {CliOptionId::Project,
     {"-p", "--project"},
     "NAME",
     "search the files listed in project NAME that lie under DIR instead\n"
     "of walking DIR (NAME as \"demo\" or \"demo.vxi\")"},
    {CliOptionId::MakeProject,
     {"--make-project"},
     "NAME DIR MASKS",
     "make project NAME of the files under DIR matching MASKS (with -r:\n"
     "in sub-directories too), in the program's project directory"},
    {CliOptionId::Index,
     {"--index"},
     "",
     "with --make-project: also write a content index of the listed\n"
     "files, so searches of the project read only the files that can match\n"
     "(with -z, --documents or --archives: of the text inside documents and\n"
     "archives too, so that searches inside them can pass them over)"},
    {CliOptionId::UpdateProject,
     {"--update-project"},
     "NAME",
     "index again the files of project NAME whose size or time changed"},
    {CliOptionId::ProjectLimit,
     {"--project-limit"},
     "N",
     "with --make-project or --update-project: the project may list at\n"
     "most N files (default: the ProjectFileLimit setting, 100000)"},
    {CliOptionId::Save,
     {"--save"},
     "",
     "also save the result lines as a result file in the history directory"},
    {CliOptionId::Replace,
     {"--replace"},
     "TEXT",
     "replace every hit with TEXT in the files found (\"$0\" the hit, \"$1\"..\"$9\"\n"
     "a regular expression's groups, \"$$\" a \"$\"); prints the changed lines.\n"
     "Files changed since the search, binary files and files whose encoding\n"
     "cannot hold TEXT are skipped. With --save, undo data is kept beside\n"
     "the result file, so the window can undo the replace from its history"},
    {CliOptionId::DryRun,
     {"--dry-run"},
     "",
     "with --replace: write nothing, print the changes as a unified diff\n"
     "with paths a/... and b/... from DIR (for patch -p1 in DIR)"},
    {CliOptionId::Json,
     {"--json"},
     "",
     "write one JSON object per line instead of the result lines: \"begin\",\n"
     "\"match\" (a line with hits: its text, number and each hit's byte\n"
     "offsets) and \"end\" per file with hits, then \"summary\""},
    {CliOptionId::Documents,
     {"--documents"},
     "",
     "search the text of PDF, Word (.docx), OpenDocument and EPUB files;\n"
     "a PDF's hit lines give the page: \"(12): [p. 3] ...\""},
    {CliOptionId::Archives,
     {"--archives"},
     "",
     "search the members of zip, tar, 7z, cpio and compressed files (one\n"
     "nested archive deep), named ARCHIVE//PATH: \"a.zip//dir/b.txt\";\n"
     "MASKS pick members by name, date and size filters the archive"},
    {CliOptionId::DocumentsAndArchives, {"-z"}, "", "both --documents and --archives"},
    {CliOptionId::Help, {"-h", "--help"}, "", "show this text"},
    {CliOptionId::EndOfOptions, {"--"}, "", "end of options (for a TEXT that starts with \"-\")"},
};

// Where the help column of --help starts.
constexpr size_t kHelpColumn = 21;

const CliOption *findOption(std::string_view name)
{
    for (const CliOption &o : kOptions)
        for (std::string_view n : o.names)
            if (!n.empty() && n == name)
                return &o;
    return nullptr;
}

bool parseKilobytes(const std::string &text, float &value)
{
    const char *end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(value) && value >= 0;
}

} // namespace

std::span<const CliOption> cliOptionTable()
{
    return kOptions;
}

std::string cliUsage()
{
    std::string text = kUsageHead;
    for (const CliOption &o : kOptions) {
        std::string left = "  ";
        for (std::string_view n : o.names) {
            if (n.empty())
                continue;
            if (left.size() > 2)
                left += ", ";
            left += n;
        }
        if (!o.values.empty())
            left += ' ' + std::string(o.values);
        // A long left column puts the help on a line of its own.
        if (left.size() + 1 > kHelpColumn)
            left += '\n' + std::string(kHelpColumn, ' ');
        else
            left.resize(kHelpColumn, ' ');
        text += left;
        std::string_view help = o.help;
        for (size_t at; (at = help.find('\n')) != std::string_view::npos;) {
            text += help.substr(0, at + 1);
            text += std::string(kHelpColumn, ' ');
            help.remove_prefix(at + 1);
        }
        text += help;
        text += '\n';
    }
    return text + kUsageTail;
}

CliOptions parseCliArguments(const std::vector<std::string> &args)
{
    CliOptions o;
    SearchRequest &r = o.request;
    r.flags.CaseSenstive = 1;
    r.option.DisplayInfoLevel = 0;
    std::vector<std::string> positional;
    bool optionsEnded = false;

    auto fail = [&o](std::string message) {
        if (o.error.empty())
            o.error = std::move(message);
    };
    for (size_t i = 0; i < args.size() && o.error.empty(); ++i) {
        const std::string &a = args[i];
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            positional.push_back(a);
            continue;
        }
        // The values an option takes, or an error when they are missing.
        auto values = [&](size_t n) -> std::vector<std::string> {
            if (i + n >= args.size()) {
                fail("option " + a + " needs " + (n == 1 ? "a value" : "two values"));
                return {};
            }
            std::vector<std::string> v(args.begin() + long(i) + 1, args.begin() + long(i + n) + 1);
            i += n;
            return v;
        };
        auto dateFilter = [&](int kind, size_t n) {
            const auto v = values(n);
            for (const auto &d : v) {
                if (!usableDate(d))
                    fail("option " + a + ": \"" + d + "\" is not a date of the form YYYY/MM/DD");
            }
            if (v.size() != n)
                return;
            r.filter.FDate = kind;
            r.filter.FDateStr1 = v[0];
            if (n == 2)
                r.filter.FDateStr2 = v[1];
            r.flags.UseFilter = 1;
        };
        auto sizeFilter = [&](int kind, size_t n) {
            const auto v = values(n);
            float bounds[2] = {0, 0};
            for (size_t k = 0; k < v.size(); ++k) {
                if (!parseKilobytes(v[k], bounds[k]))
                    fail("option " + a + ": \"" + v[k] + "\" is not a size in kilobytes");
            }
            if (v.size() != n)
                return;
            r.filter.FSize = kind;
            r.filter.FSizeStr1 = bounds[0];
            r.filter.FSizeStr2 = bounds[1];
            r.flags.UseFilter = 1;
        };

        const CliOption *option = findOption(a);
        if (!option) {
            fail("unknown option " + a);
            continue;
        }
        switch (option->id) {
        case CliOptionId::EndOfOptions:
            optionsEnded = true;
            break;
        case CliOptionId::IgnoreCase:
            r.flags.CaseSenstive = 0;
            break;
        case CliOptionId::Word:
            r.flags.Word = 1;
            break;
        case CliOptionId::Regex:
            r.flags.Regex = 1;
            break;
        case CliOptionId::Json:
            o.json = true;
            break;
        case CliOptionId::SubDirs:
            r.flags.SubDir = 1;
            break;
        case CliOptionId::Names:
            r.kind = SearchKind::FileNames;
            break;
        case CliOptionId::Project:
        case CliOptionId::UpdateProject:
            if (const auto v = values(1); !v.empty()) {
                const auto paths = vx::projectPaths("", v[0]);
                if (!paths)
                    fail("option " + a + ": \"" + v[0] + "\" is not a plain project name");
                else if (option->id == CliOptionId::Project)
                    r.option.ProjectName = paths->listFile;
                else
                    o.updateProject = paths->listFile;
            }
            break;
        case CliOptionId::MakeProject:
            if (const auto v = values(3); v.size() == 3)
                o.makeProject = ProjectSetup{v[0], v[1], v[2], false};
            break;
        case CliOptionId::Index:
            o.index = true;
            break;
        case CliOptionId::ProjectLimit:
            if (const auto v = values(1); !v.empty()) {
                o.projectLimit = vx::parseProjectFileLimit(v[0]);
                if (!o.projectLimit)
                    fail("option --project-limit: \"" + v[0]
                         + "\" is not a number of files from 1 to "
                         + std::to_string(vx::kMaxProjectFileLimit));
            }
            break;
        case CliOptionId::Save:
            o.save = true;
            break;
        case CliOptionId::Replace:
            if (const auto v = values(1); !v.empty())
                o.replace = v[0];
            break;
        case CliOptionId::DryRun:
            o.dryRun = true;
            break;
        case CliOptionId::Documents:
            r.readers.documents = true;
            break;
        case CliOptionId::Archives:
            r.readers.archives = true;
            break;
        case CliOptionId::DocumentsAndArchives:
            r.readers = {true, true};
            break;
        case CliOptionId::Help:
            o.help = true;
            break;
        case CliOptionId::Level:
            if (const auto v = values(1); !v.empty()) {
                if (v[0] != "0" && v[0] != "1" && v[0] != "2")
                    fail("option --level takes 0, 1 or 2");
                else
                    r.option.DisplayInfoLevel = v[0][0] - '0';
            }
            break;
        case CliOptionId::Encoding:
            if (const auto v = values(1); !v.empty()) {
                if (vx::usableEncodingSetting(v[0]))
                    r.encoding.setting = v[0];
                else
                    fail("option --encoding: \"" + v[0]
                         + "\" is not auto, bytes or a known encoding");
            }
            break;
        case CliOptionId::Exclude:
            if (const auto v = values(1); !v.empty()) {
                r.filter.OutFiles = 1;
                r.filter.OutFilesStr = v[0];
                r.flags.UseFilter = 1;
            }
            break;
        case CliOptionId::Newer:
            dateFilter(1, 1);
            break;
        case CliOptionId::On:
            dateFilter(2, 1);
            break;
        case CliOptionId::Older:
            dateFilter(3, 1);
            break;
        case CliOptionId::Between:
            dateFilter(4, 2);
            break;
        case CliOptionId::Larger:
            sizeFilter(1, 1);
            break;
        case CliOptionId::Size:
            sizeFilter(2, 1);
            break;
        case CliOptionId::Smaller:
            sizeFilter(3, 1);
            break;
        case CliOptionId::SizeBetween:
            sizeFilter(4, 2);
            break;
        }
    }
    if (!o.error.empty() || o.help)
        return o;
    if (o.json && !o.replace && (o.save || r.kind == SearchKind::FileNames)) {
        fail(o.save ? "option --json does not go with --save"
                    : "option --json goes with a "
                      "content search, not --names");
        return o;
    }
    if (o.replace
        && (r.kind == SearchKind::FileNames || o.makeProject || !o.updateProject.empty())) {
        fail("option --replace goes with a content search");
        return o;
    }
    if (o.replace && o.replace->find_first_of("\r\n") != std::string::npos) {
        fail("option --replace: the text must be one line");
        return o;
    }
    // Both work on a file's own bytes: the text inside a document or an archive has no place
    // to be written back to, and JSON's offsets are offsets in the file.
    if ((o.json || o.replace) && (r.readers.documents || r.readers.archives)) {
        fail(std::string("option ") + (o.replace ? "--replace" : "--json")
             + " does not go with --documents, --archives or -z");
    }
    if (o.dryRun && (!o.replace || o.save || o.json)) {
        fail(!o.replace ? "option --dry-run goes with --replace"
                        : "option --dry-run does not go with --save or --json");
        return o;
    }
    if (o.index && !o.makeProject) {
        fail("option --index goes with --make-project");
        return o;
    }
    if (o.projectLimit && !o.makeProject && o.updateProject.empty()) {
        fail("option --project-limit goes with --make-project or --update-project");
        return o;
    }
    if (!o.updateProject.empty()) {
        if (o.makeProject || !positional.empty())
            fail("option --update-project takes no other work");
        return o;
    }
    if (o.makeProject) {
        o.makeProject->subDirs = r.flags.SubDir != 0;
        o.makeProject->index = o.index;
        o.makeProject->textInside = r.readers.documents || r.readers.archives;
        if (!positional.empty())
            fail("too many arguments: \"" + positional[0] + "\"");
        return o;
    }
    if (positional.size() < 2) {
        fail(positional.empty() ? "missing TEXT and DIR" : "missing DIR");
        return o;
    }
    if (positional.size() > 3) {
        fail("too many arguments: \"" + positional[3] + "\"");
        return o;
    }
    r.option.SearchText = positional[0];
    r.option.SearchPath = positional[1];
    r.option.SearchExt = positional.size() == 3 ? positional[2] : "*.*";
    return o;
}
