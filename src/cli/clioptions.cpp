#include "cli/clioptions.h"

#include "common/textencoding.h"
#include "engine/filefilter.h"
#include "projects/projectfiles.h"

#include <charconv>
#include <cmath>

const char kCliUsage[] = R"(Usage: vexlorin-cli [options] TEXT DIR [MASKS]
       vexlorin-cli --make-project NAME DIR MASKS [-r] [--index]
       vexlorin-cli --update-project NAME

Searches the files under DIR whose names match MASKS (default "*.*", a list such as
"*.c;*.h") for TEXT, and prints the result lines: the description line, one block per file
with hits, the summary line and the time line.

Options:
  -i                 ignore the case of ASCII letters (default: case-sensitive)
  -w                 whole words only
  -E, --regex        TEXT is a regular expression (UTF-8; matched line by line)
  -r                 include sub-directories
  --names            search file names: TEXT is then the name masks
  --encoding E       how file contents are read: "bytes" (default) searches and prints
                     the bytes as they are; "auto" finds each file's encoding (byte-order
                     mark, UTF-8, else a guess) so the UTF-8 TEXT also finds its words in
                     UTF-16 and legacy files (Big5, GBK, Shift_JIS...), printed as UTF-8;
                     an encoding name reads every file in that encoding
  --level N          display level 0, 1 or 2: progress texts on standard error (default 0)
  --exclude MASKS    leave out files whose names match MASKS
  --newer DATE       only files last written after DATE (YYYY/MM/DD)
  --on DATE          only files last written on DATE
  --older DATE       only files last written before DATE
  --between D1 D2    only files last written from D1 to D2, both included
  --larger KB        only files larger than KB kilobytes
  --size KB          only files of exactly KB kilobytes
  --smaller KB       only files smaller than KB kilobytes
  --size-between A B only files of A to B kilobytes
  -p, --project NAME search the files listed in project NAME that lie under DIR instead
                     of walking DIR (NAME as "demo" or "demo.vxi")
  --make-project NAME DIR MASKS
                     make project NAME of the files under DIR matching MASKS (with -r:
                     in sub-directories too), in the program's project directory
  --index            with --make-project: also write a content index of the listed
                     files, so searches of the project read only the files that can match
  --update-project NAME
                     index again the files of project NAME whose size or time changed
  --save             also save the result lines as a result file in the history directory
  --json             write one JSON object per line instead of the result lines: "begin",
                     "match" (a line with hits: its text, number and each hit's byte
                     offsets) and "end" per file with hits, then "summary"
  --help             show this text
  --                 end of options (for a TEXT that starts with "-")

Exit status: 0 something was found, 1 nothing was found, 2 an error.
)";

namespace {

bool parseKilobytes(const std::string &text, float &value)
{
    const char *end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(value) && value >= 0;
}

} // namespace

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

        if (a == "--") {
            optionsEnded = true;
        } else if (a == "-i") {
            r.flags.CaseSenstive = 0;
        } else if (a == "-w") {
            r.flags.Word = 1;
        } else if (a == "-E" || a == "--regex") {
            r.flags.Regex = 1;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "-r") {
            r.flags.SubDir = 1;
        } else if (a == "--names") {
            r.kind = SearchKind::FileNames;
        } else if (a == "-p" || a == "--project") {
            const auto v = values(1);
            if (!v.empty()) {
                if (const auto paths = vx::projectPaths("", v[0]))
                    r.option.ProjectName = paths->listFile;
                else
                    fail("option " + a + ": \"" + v[0] + "\" is not a plain project name");
            }
        } else if (a == "--make-project") {
            const auto v = values(3);
            if (v.size() == 3)
                o.makeProject = ProjectSetup{v[0], v[1], v[2], false};
        } else if (a == "--index") {
            o.index = true;
        } else if (a == "--update-project") {
            const auto v = values(1);
            if (!v.empty()) {
                if (const auto paths = vx::projectPaths("", v[0]))
                    o.updateProject = paths->listFile;
                else
                    fail("option " + a + ": \"" + v[0] + "\" is not a plain project name");
            }
        } else if (a == "--save") {
            o.save = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--level") {
            const auto v = values(1);
            if (!v.empty()) {
                if (v[0] != "0" && v[0] != "1" && v[0] != "2")
                    fail("option --level takes 0, 1 or 2");
                else
                    r.option.DisplayInfoLevel = v[0][0] - '0';
            }
        } else if (a == "--encoding") {
            const auto v = values(1);
            if (!v.empty()) {
                if (vx::usableEncodingSetting(v[0]))
                    r.encoding.setting = v[0];
                else
                    fail("option --encoding: \"" + v[0]
                         + "\" is not auto, bytes or a known encoding");
            }
        } else if (a == "--exclude") {
            const auto v = values(1);
            if (!v.empty()) {
                r.filter.OutFiles = 1;
                r.filter.OutFilesStr = v[0];
                r.flags.UseFilter = 1;
            }
        } else if (a == "--newer") {
            dateFilter(1, 1);
        } else if (a == "--on") {
            dateFilter(2, 1);
        } else if (a == "--older") {
            dateFilter(3, 1);
        } else if (a == "--between") {
            dateFilter(4, 2);
        } else if (a == "--larger") {
            sizeFilter(1, 1);
        } else if (a == "--size") {
            sizeFilter(2, 1);
        } else if (a == "--smaller") {
            sizeFilter(3, 1);
        } else if (a == "--size-between") {
            sizeFilter(4, 2);
        } else {
            fail("unknown option " + a);
        }
    }
    if (!o.error.empty() || o.help)
        return o;
    if (o.json && (o.save || r.kind == SearchKind::FileNames)) {
        fail(o.save ? "option --json does not go with --save"
                    : "option --json goes with a "
                      "content search, not --names");
        return o;
    }
    if (o.index && !o.makeProject) {
        fail("option --index goes with --make-project");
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
