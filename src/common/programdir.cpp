/*
 * Works out the folder where the program keeps its files, and the paths beneath it. current()
 * takes $VEXLORIN_HOME when it is set, and otherwise hands the executable's folder to
 * forExecutableDir(), which picks that folder or a per-user data folder. The constructor gives the
 * root a trailing slash, so every derived path is just the root plus a relative name. Language
 * lookups search the program's own language folder first, then two folders found from the
 * executable's location.
 */
#include "common/programdir.h"

#include "common/filewrite.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string withSlash(std::string s)
{
    if (s.empty() || s.back() != '/')
        s += '/';
    return s;
}

std::string envOr(const char *name, const std::string &fallback)
{
    const char *v = std::getenv(name);
    // An empty variable counts as unset, so HOME="" gives "/tmp/.local/share" rather than a path
    // beginning "/.local".
    return v && *v ? std::string(v) : fallback;
}

} // namespace

ProgramDir::ProgramDir(std::string root)
    : m_root(withSlash(std::move(root)))
{}

std::string ProgramDir::executableDir()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // When /proc/self/exe cannot be read, the current directory stands in; if that fails too, the
    // empty path becomes "/".
    if (ec)
        return withSlash(fs::current_path(ec).string());
    return withSlash(exe.parent_path().string());
}

ProgramDir ProgramDir::current()
{
    if (const char *home = std::getenv("VEXLORIN_HOME"); home && *home)
        return ProgramDir(home);
    return forExecutableDir(executableDir());
}

ProgramDir ProgramDir::forExecutableDir(const std::string &exeDir)
{
    // An installed program keeps its data in the user's folder even when its bin folder is
    // writable (run by root), so nothing is written among the installed files.
    const bool installed = vx::directoryExists(withSlash(exeDir) + "../share/vexlorin");
    // A bin folder that is not writable also falls through to the per-user data folder.
    if (!installed && ::access(exeDir.c_str(), W_OK) == 0)
        return ProgramDir(exeDir);
    // Example: HOME=/home/u and no XDG_DATA_HOME gives "/home/u/.local/share/vexlorin/".
    const std::string data = envOr("XDG_DATA_HOME", envOr("HOME", "/tmp") + "/.local/share");
    return ProgramDir(withSlash(data) + "vexlorin/");
}

void ProgramDir::createDataDirs() const
{
    std::error_code ec;
    // create_directories also makes the missing root; the error code keeps failures from throwing.
    fs::create_directories(historyDir(), ec);
    fs::create_directories(projectDir(), ec);
}

std::vector<std::string> ProgramDir::languageDirs() const
{
    const std::string exeDir = executableDir();
    std::vector<std::string> dirs{languageDir(), exeDir + "language/",
                                  exeDir + "../share/vexlorin/language/"};
    // std::unique drops only neighbouring repeats, which covers the case where the root is the
    // executable's folder and the first two entries are equal.
    dirs.erase(std::unique(dirs.begin(), dirs.end()), dirs.end());
    return dirs;
}

std::string ProgramDir::languageFile(std::string_view name) const
{
    if (!vx::isPlainFileName(name))
        return {};
    for (const std::string &dir : languageDirs())
        if (vx::fileExists(dir + std::string(name)))
            return dir + std::string(name);
    return languageDir() + std::string(name);
}

std::vector<std::string> ProgramDir::languageFileNames() const
{
    std::vector<std::string> names;
    for (const std::string &dir : languageDirs()) {
        std::error_code ec;
        // The error-code form lets a missing folder yield no names instead of throwing, and it
        // ends the walk at the first error.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // The size test leaves out a bare ".lng".
            if (name.size() > 4 && name.ends_with(".lng") && !name.starts_with('.')
                && vx::fileExists(it->path().string()))
                names.push_back(name);
        }
    }
    // Sorting puts equal names side by side, so unique can drop a name found in several folders.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}
