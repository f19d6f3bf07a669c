#include "cli/clioptions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

using Names = std::set<std::string>;

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Names tableNames()
{
    Names names;
    for (const CliOption &o : cliOptionTable())
        for (std::string_view n : o.names)
            if (!n.empty())
                names.emplace(n);
    return names;
}

// The words of the completion's option list: local options='...'.
Names completionNames(const std::string &script)
{
    const std::string key = "local options='";
    const size_t at = script.find(key);
    if (at == std::string::npos)
        return {};
    const size_t end = script.find('\'', at + key.size());
    std::istringstream words(script.substr(at + key.size(), end - at - key.size()));
    Names names;
    for (std::string w; words >> w;)
        names.insert(w);
    return names;
}

// The option names of the manual page's OPTIONS section: the words starting with "-" on each
// line after a .TP, with the roff escapes of the dashes taken out.
Names manualNames(const std::string &page)
{
    std::istringstream lines(page);
    Names names;
    bool inOptions = false;
    bool tagNext = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(".SH"))
            inOptions = line == ".SH OPTIONS";
        if (!inOptions)
            continue;
        if (tagNext) {
            for (size_t p; (p = line.find("\\-")) != std::string::npos;)
                line.replace(p, 2, "-");
            for (char &c : line)
                if (c == '"')
                    c = ' ';
            std::istringstream words(line);
            for (std::string w; words >> w;)
                if (w.starts_with("-"))
                    names.insert(w);
        }
        tagNext = line == ".TP";
    }
    return names;
}

} // namespace

TEST(CliOptionTable, EveryOptionIsParsedAndNoneUnknown)
{
    for (const CliOption &o : cliOptionTable()) {
        for (std::string_view n : o.names) {
            if (n.empty())
                continue;
            std::vector<std::string> args{std::string(n)};
            // Enough values for any option, then TEXT and DIR.
            for (int k = 0; k < 3; ++k)
                args.push_back("1");
            const CliOptions parsed = parseCliArguments(args);
            EXPECT_EQ(parsed.error.find("unknown option"), std::string::npos) << n;
        }
    }
}

TEST(CliOptionTable, HelpCompletionAndManualListTheSameOptions)
{
    const Names names = tableNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(completionNames(readFile(VX_PACKAGING_SOURCE_DIR "vexlorin-cli.bash")), names);
    EXPECT_EQ(manualNames(readFile(VX_PACKAGING_SOURCE_DIR "man/vexlorin-cli.1")), names);

    // --help names each option at the start of its line, in the table's order.
    const std::string help = cliUsage();
    size_t from = 0;
    for (const CliOption &o : cliOptionTable()) {
        const std::string line = "\n  " + std::string(o.names[0]);
        const size_t at = help.find(line, from);
        ASSERT_NE(at, std::string::npos) << o.names[0];
        from = at + line.size();
    }
}
