/*
 * Picks the command template for the Editor setting by looking for each known editor's program in
 * the absolute directories of a PATH value. The table is built once on first use and returned by
 * reference. installedEditorTemplates walks the table in order and, for each editor, stops at the
 * first directory holding a regular executable of that name, so its result keeps table preference.
 * defaultEditorTemplate takes its first element, or the table's last entry when nothing is found.
 */
#include "common/knowneditors.h"

#include <sys/stat.h>
#include <unistd.h>

namespace vx {

const std::vector<KnownEditor> &knownEditors()
{
    static const std::vector<KnownEditor> table = {
        {"code", "code -g %f:%l"},
        {"kate", "kate -l %l %f"},
        {"gedit", "gedit +%l %f"},
        {"gnome-text-editor", "gnome-text-editor +%l %f"},
        {"mousepad", "mousepad --line %l %f"},
        {"geany", "geany +%l %f"},
        {"xed", "xed +%l %f"},
        {"pluma", "pluma +%l %f"},
        {"xdg-open", "xdg-open %f"},
    };
    return table;
}

namespace {

// True only for a regular file this process may execute; a directory of that name fails S_ISREG
// even with execute permission.
bool isExecutableFile(const std::string &path)
{
    struct stat st
    {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)
           && ::access(path.c_str(), X_OK) == 0;
}

// The absolute directories of a PATH value; empty and relative entries would make the choice
// depend on the current directory, so they are left out.
std::vector<std::string> pathDirectories(const std::string &pathVariable)
{
    std::vector<std::string> dirs;
    std::size_t start = 0;
    // Using <= lets a trailing colon or an empty value produce one last empty entry, which is
    // skipped. For example, "/usr/bin::bin:/opt/" yields "/usr/bin" and "/opt/".
    while (start <= pathVariable.size()) {
        std::size_t end = pathVariable.find(':', start);
        if (end == std::string::npos)
            end = pathVariable.size();
        std::string dir = pathVariable.substr(start, end - start);
        if (!dir.empty() && dir.front() == '/')
            dirs.push_back(dir);
        start = end + 1;
    }
    return dirs;
}

} // namespace

std::vector<std::string> installedEditorTemplates(const std::string &pathVariable)
{
    const std::vector<std::string> dirs = pathDirectories(pathVariable);
    std::vector<std::string> found;
    for (const KnownEditor &editor : knownEditors()) {
        for (const std::string &dir : dirs) {
            std::string candidate = dir;
            // Every entry here starts with '/', so back() is valid; "/opt/" stays as is and
            // "/usr/bin" gets a slash.
            if (candidate.back() != '/')
                candidate += '/';
            if (isExecutableFile(candidate + editor.program)) {
                found.push_back(editor.commandTemplate);
                break;
            }
        }
    }
    return found;
}

std::string defaultEditorTemplate(const std::string &pathVariable)
{
    const std::vector<std::string> installed = installedEditorTemplates(pathVariable);
    return installed.empty() ? knownEditors().back().commandTemplate : installed.front();
}

} // namespace vx
