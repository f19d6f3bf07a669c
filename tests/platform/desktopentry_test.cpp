// The desktop entry that offers the program on folders.
#include "platform/desktopentry.h"

#include "temptree.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct ExecCase
{
    const char *name;
    const char *program;
    const char *execLine;
};

std::string execLineOf(const std::string &entry)
{
    const size_t begin = entry.find("\nExec=");
    return entry.substr(begin + 1, entry.find('\n', begin + 1) - begin - 1);
}

} // namespace

TEST(DesktopEntry, ExecQuotesTheProgramPath)
{
    // Inside the quotes ", `, $ and \ take a backslash, and the file's own string escape
    // doubles every backslash; % is doubled so that it is no field code.
    const std::vector<ExecCase> cases = {
        {"plain", "/opt/vx/vexlorin", R"(Exec="/opt/vx/vexlorin" %f)"},
        {"blank", "/home/a b/vexlorin", R"(Exec="/home/a b/vexlorin" %f)"},
        {"dollar and quote", "/x/$y\"z", R"(Exec="/x/\\$y\\"z" %f)"},
        {"backslash", "/x/a\\b", R"(Exec="/x/a\\\\b" %f)"},
        {"percent", "/x/100%/vx", R"(Exec="/x/100%%/vx" %f)"},
    };
    for (const ExecCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string entry = desktopEntryText(QString::fromUtf8(c.program)).toStdString();
        EXPECT_EQ(execLineOf(entry), c.execLine);
    }
}

TEST(DesktopEntry, OffersFoldersWithoutTakingThemOver)
{
    const std::string entry = desktopEntryText("/opt/vx/vexlorin").toStdString();
    EXPECT_TRUE(entry.starts_with("[Desktop Entry]\n"));
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry.find("\nMimeType=inode/directory;\n"), std::string::npos);
    // Nothing that would make it the default handler: no mimeapps entry is written.
    EXPECT_EQ(entry.find("mimeapps"), std::string::npos);
}

TEST(DesktopEntry, WrittenUnderXdgDataHome)
{
    TempTree tree;
    setenv("XDG_DATA_HOME", tree.path("data").c_str(), 1);
    EXPECT_EQ(desktopEntryPath().toStdString(), tree.path("data/applications/vexlorin.desktop"));
    ASSERT_TRUE(writeDesktopEntry("/opt/vx/vexlorin").ok());
    EXPECT_EQ(readFileBytes(tree.path("data/applications/vexlorin.desktop")),
              desktopEntryText("/opt/vx/vexlorin").toStdString());

    // A relative XDG_DATA_HOME is ignored, as the base directory rules say.
    setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_TRUE(desktopEntryPath().endsWith("/.local/share/applications/vexlorin.desktop"));
}

TEST(DesktopEntry, NotWrittenForAnInstalledProgram)
{
    struct Case
    {
        const char *name;
        const char *program;
        bool written;
    };
    // The tree holds an installation under usr/ with its entry, and one under opt/ without.
    const std::vector<Case> cases = {
        {"installed with its entry", "usr/bin/vexlorin", false},
        {"build folder", "build/vexlorin", true},
        {"installed elsewhere without an entry", "opt/bin/vexlorin", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree({{"usr/bin/vexlorin", ""},
                       {"usr/share/applications/vexlorin.desktop", "[Desktop Entry]\n"},
                       {"opt/bin/vexlorin", ""},
                       {"opt/share/applications/other.desktop", "[Desktop Entry]\n"},
                       {"build/vexlorin", ""}});
        setenv("XDG_DATA_HOME", tree.path("home").c_str(), 1);
        const QString program = QString::fromStdString(tree.path(c.program));
        ASSERT_TRUE(writeDesktopEntry(program).ok());
        EXPECT_EQ(QFileInfo::exists(desktopEntryPath()), c.written);
    }
}
