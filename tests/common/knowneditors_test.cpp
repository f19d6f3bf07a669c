// The known-editor table and the choice of the default editor from a PATH value.
#include "common/knowneditors.h"

#include "temptree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// Puts an executable (or, with executable false, a plain) file called name into tree/dir.
void addProgram(const TempTree &tree, const std::string &dir, const std::string &name,
                bool executable = true)
{
    tree.write(dir + "/" + name, "#!/bin/sh\n");
    ::chmod(tree.path(dir + "/" + name).c_str(), executable ? 0755 : 0644);
}

} // namespace

TEST(KnownEditors, TableEndsWithXdgOpenAndEveryTemplateNamesTheFile)
{
    const auto &table = vx::knownEditors();
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table.back().program, "xdg-open");
    for (const vx::KnownEditor &e : table) {
        EXPECT_EQ(e.commandTemplate.rfind(e.program + " ", 0), 0u) << e.commandTemplate;
        EXPECT_NE(e.commandTemplate.find("%f"), std::string::npos) << e.commandTemplate;
    }
}

TEST(KnownEditors, DefaultIsTheFirstInstalledInTableOrder)
{
    TempTree tree({{"a/", ""}, {"b/", ""}, {"c/", ""}});
    // gedit comes first on PATH but kate comes first in the table.
    addProgram(tree, "a", "gedit");
    addProgram(tree, "b", "kate");
    addProgram(tree, "b", "code", false); // not executable: not installed
    tree.write("c/geany/", "");           // a directory of that name is no program
    const std::string a = tree.path("a"), b = tree.path("b"), c = tree.path("c");

    struct Case
    {
        const char *name;
        std::string path;
        std::vector<std::string> installed;
        std::string chosen;
    };
    const std::vector<Case> cases = {
        {"both dirs", a + ":" + b, {"kate -l %l %f", "gedit +%l %f"}, "kate -l %l %f"},
        {"trailing slash and empty entries", "::" + a + "/:", {"gedit +%l %f"}, "gedit +%l %f"},
        {"directory named like an editor", c, {}, "xdg-open %f"},
        {"nothing on PATH", "", {}, "xdg-open %f"},
        {"relative entries are ignored", "relative/dir", {}, "xdg-open %f"},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(vx::installedEditorTemplates(k.path), k.installed) << k.name;
        EXPECT_EQ(vx::defaultEditorTemplate(k.path), k.chosen) << k.name;
    }
}

TEST(KnownEditors, XdgOpenFoundOnPathIsListedLast)
{
    TempTree tree({{"bin/", ""}});
    addProgram(tree, "bin", "xdg-open");
    addProgram(tree, "bin", "pluma");
    const std::vector<std::string> expected = {"pluma +%l %f", "xdg-open %f"};
    EXPECT_EQ(vx::installedEditorTemplates(tree.path("bin")), expected);
}
