/*
 * Turns the console program's arguments into CliOptions and writes its --help text, both driven by
 * one table of options. ArgumentParser walks the arguments once. Each option takes as many values
 * as its value names have words. Switches set flags, filter options set the request's file filter,
 * and the rest set values, while any other argument is kept as an operand. After the walk, unless
 * an error was recorded or --help was given, it checks which options may go together and then
 * assigns TEXT, DIR and MASKS, or for project work insists on none. Only the first error message
 * is kept.
 */
#include "cli/clioptions.h"

#include "common/projectlimit.h"
#include "common/textencoding.h"
#include "engine/filefilter.h"
#include "index/projectfiles.h"

#include <charconv>
#include <cmath>

namespace {

// Printed before the option lines that cliUsage builds from the table, with kUsageTail printed
// after them.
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

// Linear search over every name of every option; empty names are skipped so they never match. It
// returns null for an unknown option, which the parser reports as an error.
const CliOption *findOption(std::string_view name)
{
    for (const CliOption &o : kOptions)
        for (std::string_view n : o.names)
            if (!n.empty() && n == name)
                return &o;
    return nullptr;
}

// The whole text must parse as a finite, non-negative number. "12.5" passes, "12k" fails because
// parsing stops before the end, "-1" fails the sign test, "inf" fails isfinite, and an empty text
// fails from_chars.
bool parseKilobytes(const std::string &text, float &value)
{
    const char *end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(value) && value >= 0;
}

} // namespace

// The span views the static array, so it stays valid for the whole program.
std::span<const CliOption> cliOptionTable()
{
    return kOptions;
}

std::string cliUsage()
{
    std::string text = kUsageHead;
    for (const CliOption &o : kOptions) {
        // The two leading spaces are the indent, so a size above 2 means a name is already written
        // and a comma must come first, as in "  -E, --regex".
        std::string left = "  ";
        for (std::string_view n : o.names) {
            if (n.empty())
                continue;
            if (left.size() > 2)
                left += ", ";
            left += n;
        }
        // Value names follow the names, as in "  --size-between A B".
        if (!o.values.empty())
            left += ' ' + std::string(o.values);
        // A long left column puts the help on a line of its own.
        if (left.size() + 1 > kHelpColumn)
            left += '\n' + std::string(kHelpColumn, ' ');
        else
            left.resize(kHelpColumn, ' ');
        text += left;
        std::string_view help = o.help;
        // Each newline in the help is followed by 21 spaces, so a help text's later lines line up
        // under its first; the last piece has no newline and is added after the loop.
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

namespace {

// How many values an option takes: the words of its value names.
size_t valueCount(const CliOption &option)
{
    // Counts the starts of words. "NAME DIR MASKS" gives 3, "D1 D2" gives 2, and an empty value
    // list gives 0.
    size_t count = 0;
    bool inWord = false;
    for (const char c : option.values) {
        if (c != ' ' && !inWord)
            ++count;
        inWord = c != ' ';
    }
    return count;
}

std::string valueCountText(size_t count)
{
    // Only used when values are missing, which needs a count of at least 1; the largest count in
    // the table is 3.
    switch (count) {
    case 1:
        return "a value";
    case 2:
        return "two values";
    default:
        return "three values";
    }
}

// One pass over the arguments: options are looked up in the table, take the number of values
// it names, and set their fields; the rest are the operands TEXT, DIR and MASKS. The first
// error is kept and ends the pass.
class ArgumentParser
{
public:
    // The parser keeps a reference to args, so the vector must outlive it. Options start out
    // case-sensitive at display level 0, and the switches below may then change that.
    explicit ArgumentParser(const std::vector<std::string> &args)
        : m_args(args)
    {
        m_options.request.flags.CaseSenstive = 1;
        m_options.request.option.DisplayInfoLevel = 0;
    }

    CliOptions parse()
    {
        // Options and operands may be mixed in any order, and the loop stops at the first error.
        for (m_next = 0; m_next < m_args.size() && m_options.error.empty();)
            takeArgument();
        // With --help, the combination checks and the operand checks are skipped, so "--help"
        // alone parses without TEXT or DIR.
        if (m_options.error.empty() && !m_options.help && combinationsFit())
            takeOperands();
        // The options are moved out, so parse is meant to run once per parser.
        return std::move(m_options);
    }

private:
    void fail(std::string message)
    {
        // Only the first message is kept, and a later fail leaves it as it is.
        if (m_options.error.empty())
            m_options.error = std::move(message);
    }

    void takeArgument()
    {
        const std::string &a = m_args[m_next++];
        // Arguments that are empty or "-" alone count as operands, as does anything without a
        // leading '-' and everything after "--".
        if (m_optionsEnded || a.size() < 2 || a[0] != '-') {
            m_operands.push_back(a);
            return;
        }
        const CliOption *option = findOption(a);
        if (!option)
            return fail("unknown option " + a);
        const size_t count = valueCount(*option);
        // When too few values are left, for example "--size-between 10" as the last two arguments,
        // the count is 2 and the error says it "needs two values".
        if (m_next + count > m_args.size())
            return fail("option " + a + " needs " + valueCountText(count));
        // The values point into m_args and are consumed even when they turn out to be invalid.
        const std::span<const std::string> values(m_args.data() + m_next, count);
        m_next += count;
        // Options with no values are switches. The others go first to the filter setter, and
        // setValue gets only those that setFilter turns down.
        if (count == 0)
            setSwitch(option->id);
        else if (!setFilter(option->id, a, values))
            setValue(option->id, a, values);
    }

    void setSwitch(CliOptionId id)
    {
        CliOptions &o = m_options;
        SearchRequest &r = o.request;
        switch (id) {
        case CliOptionId::EndOfOptions:
            m_optionsEnded = true;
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
        case CliOptionId::SubDirs:
            r.flags.SubDir = 1;
            break;
        case CliOptionId::Names:
            r.kind = SearchKind::FileNames;
            break;
        case CliOptionId::Documents:
            r.readers.documents = true;
            break;
        case CliOptionId::Archives:
            r.readers.archives = true;
            break;
        case CliOptionId::DocumentsAndArchives:
            // Turns on both documents and archives, the same as giving --documents and --archives.
            r.readers = {true, true};
            break;
        default:
            setWorkSwitch(id);
        }
    }

    // The switches that choose what is done with the search or instead of it.
    void setWorkSwitch(CliOptionId id)
    {
        CliOptions &o = m_options;
        switch (id) {
        case CliOptionId::Json:
            o.json = true;
            break;
        case CliOptionId::Index:
            o.index = true;
            break;
        case CliOptionId::Save:
            o.save = true;
            break;
        case CliOptionId::DryRun:
            o.dryRun = true;
            break;
        case CliOptionId::Help:
            o.help = true;
            break;
        default:
            break;
        }
    }

    // The file filter's options; false for any other.
    bool setFilter(CliOptionId id, const std::string &name, std::span<const std::string> values)
    {
        // The kinds 1 to 4 follow the order newer/on/older/between and
        // larger/size/smaller/between. Each filter option overwrites FDate or FSize, so of several
        // date options, or of several size options, the last one given decides the kind.
        switch (id) {
        case CliOptionId::Exclude:
            m_options.request.filter.OutFiles = 1;
            m_options.request.filter.OutFilesStr = values[0];
            break;
        case CliOptionId::Newer:
            setDateFilter(1, name, values);
            break;
        case CliOptionId::On:
            setDateFilter(2, name, values);
            break;
        case CliOptionId::Older:
            setDateFilter(3, name, values);
            break;
        case CliOptionId::Between:
            setDateFilter(4, name, values);
            break;
        case CliOptionId::Larger:
            setSizeFilter(1, name, values);
            break;
        case CliOptionId::Size:
            setSizeFilter(2, name, values);
            break;
        case CliOptionId::Smaller:
            setSizeFilter(3, name, values);
            break;
        case CliOptionId::SizeBetween:
            setSizeFilter(4, name, values);
            break;
        default:
            return false;
        }
        // Any filter option at all turns on the request's filter.
        m_options.request.flags.UseFilter = 1;
        return true;
    }

    void setDateFilter(int kind, const std::string &name, std::span<const std::string> dates)
    {
        // Every date is checked, but the fields are set even when one fails; the recorded error
        // then ends the parse.
        for (const std::string &d : dates)
            if (!usableDate(d))
                fail("option " + name + ": \"" + d + "\" is not a date of the form YYYY/MM/DD");
        TOption3 &filter = m_options.request.filter;
        filter.FDate = kind;
        filter.FDateStr1 = dates[0];
        // Only --between carries a second date.
        if (dates.size() == 2)
            filter.FDateStr2 = dates[1];
    }

    void setSizeFilter(int kind, const std::string &name, std::span<const std::string> sizes)
    {
        // The bounds start at 0, so a single-value kind such as "--larger 12.5" stores 12.5 and 0.
        float bounds[2] = {0, 0};
        for (size_t k = 0; k < sizes.size(); ++k)
            if (!parseKilobytes(sizes[k], bounds[k]))
                fail("option " + name + ": \"" + sizes[k] + "\" is not a size in kilobytes");
        TOption3 &filter = m_options.request.filter;
        filter.FSize = kind;
        filter.FSizeStr1 = bounds[0];
        filter.FSizeStr2 = bounds[1];
    }

    void setValue(CliOptionId id, const std::string &name, std::span<const std::string> v)
    {
        CliOptions &o = m_options;
        SearchRequest &r = o.request;
        switch (id) {
        case CliOptionId::Project:
        case CliOptionId::UpdateProject:
            // The name is resolved with an empty project directory, and only the list file name is
            // kept; an unusable name gives no value and so an error.
            if (const auto paths = vx::projectPaths("", v[0]); !paths)
                fail("option " + name + ": \"" + v[0] + "\" is not a plain project name");
            else if (id == CliOptionId::Project)
                r.option.ProjectName = paths->listFile;
            else
                o.updateProject = paths->listFile;
            break;
        case CliOptionId::MakeProject:
            // The project's sub-directory, index and text-inside flags are filled in by
            // takeOperands after every argument is seen, so "-r" or "--index" may come before or
            // after this option.
            o.makeProject = ProjectSetup{v[0], v[1], v[2], false};
            break;
        case CliOptionId::ProjectLimit:
            o.projectLimit = vx::parseProjectFileLimit(v[0]);
            // An empty result from parseProjectFileLimit means the text was not a count within 1
            // to kMaxProjectFileLimit.
            if (!o.projectLimit)
                fail("option --project-limit: \"" + v[0] + "\" is not a number of files from 1 to "
                     + std::to_string(vx::kMaxProjectFileLimit));
            break;
        case CliOptionId::Replace:
            o.replace = v[0];
            break;
        case CliOptionId::Level:
            // Only the exact texts "0", "1" or "2" are accepted, and the level is the digit's
            // distance from '0', so '2' - '0' gives 2.
            if (v[0] != "0" && v[0] != "1" && v[0] != "2")
                fail("option --level takes 0, 1 or 2");
            else
                r.option.DisplayInfoLevel = v[0][0] - '0';
            break;
        case CliOptionId::Encoding:
            if (vx::usableEncodingSetting(v[0]))
                r.encoding.setting = v[0];
            else
                fail("option --encoding: \"" + v[0] + "\" is not auto, bytes or a known encoding");
            break;
        default:
            break;
        }
    }

    // Options that go only with others; false when the first misfit ends the parse.
    bool combinationsFit()
    {
        const CliOptions &o = m_options;
        const SearchRequest &r = o.request;
        // --json is refused with --save or --names only when there is no --replace.
        if (o.json && !o.replace && (o.save || r.kind == SearchKind::FileNames)) {
            fail(o.save ? "option --json does not go with --save"
                        : "option --json goes with a content search, not --names");
            return false;
        }
        if (o.replace
            && (r.kind == SearchKind::FileNames || o.makeProject || !o.updateProject.empty())) {
            fail("option --replace goes with a content search");
            return false;
        }
        // A replacement that holds a carriage return or a line feed is refused.
        if (o.replace && o.replace->find_first_of("\r\n") != std::string::npos) {
            fail("option --replace: the text must be one line");
            return false;
        }
        // Both work on a file's own bytes: the text inside a document or an archive has no
        // place to be written back to, and JSON's offsets are offsets in the file.
        if ((o.json || o.replace) && (r.readers.documents || r.readers.archives))
            fail(std::string("option ") + (o.replace ? "--replace" : "--json")
                 + " does not go with --documents, --archives or -z");
        // The && stops at the first check that fails, so only one misfit is reported.
        return dryRunFits() && projectOptionsFit();
    }

    bool dryRunFits()
    {
        const CliOptions &o = m_options;
        // --dry-run needs --replace and goes with neither --save nor --json.
        if (o.dryRun && (!o.replace || o.save || o.json)) {
            fail(!o.replace ? "option --dry-run goes with --replace"
                            : "option --dry-run does not go with --save or --json");
            return false;
        }
        return true;
    }

    bool projectOptionsFit()
    {
        const CliOptions &o = m_options;
        // --index only has meaning when a project is being made.
        if (o.index && !o.makeProject) {
            fail("option --index goes with --make-project");
            return false;
        }
        if (o.projectLimit && !o.makeProject && o.updateProject.empty()) {
            fail("option --project-limit goes with --make-project or --update-project");
            return false;
        }
        return true;
    }

    // TEXT DIR [MASKS], or none at all for the work on projects.
    void takeOperands()
    {
        CliOptions &o = m_options;
        SearchRequest &r = o.request;
        const std::vector<std::string> &operands = m_operands;
        // --update-project stands alone and takes neither --make-project nor any operand.
        if (!o.updateProject.empty()) {
            if (o.makeProject || !operands.empty())
                fail("option --update-project takes no other work");
            return;
        }
        if (o.makeProject) {
            o.makeProject->subDirs = r.flags.SubDir != 0;
            o.makeProject->index = o.index;
            o.makeProject->textInside = r.readers.documents || r.readers.archives;
            // --make-project gets its name, directory and masks as its own values, so any operand
            // left over is an error.
            if (!operands.empty())
                fail("too many arguments: \"" + operands[0] + "\"");
            return;
        }
        // One operand gives "missing DIR", and a fourth operand is reported by name.
        if (operands.size() < 2)
            return fail(operands.empty() ? "missing TEXT and DIR" : "missing DIR");
        if (operands.size() > 3)
            return fail("too many arguments: \"" + operands[3] + "\"");
        r.option.SearchText = operands[0];
        r.option.SearchPath = operands[1];
        // MASKS defaults to "*.*" when only TEXT and DIR are given.
        r.option.SearchExt = operands.size() == 3 ? operands[2] : "*.*";
    }

    const std::vector<std::string> &m_args;
    size_t m_next = 0; // the argument to take next
    CliOptions m_options;
    // Holds the operands in the order they were seen, whatever options came between them.
    std::vector<std::string> m_operands;
    bool m_optionsEnded = false; // after "--" every argument is an operand
};

} // namespace

CliOptions parseCliArguments(const std::vector<std::string> &args)
{
    // Each call parses with a fresh parser, and the returned options own their data.
    return ArgumentParser(args).parse();
}
