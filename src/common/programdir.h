#pragma once

#include <string>
#include <string_view>
#include <vector>

// The program directory: where the settings file, the language files, the history and
// project folders and the two list files live. Every path ends in "/" when it is a folder.
//
// current(): $VEXLORIN_HOME when set; else the executable's folder when it is writable (a
// build tree, a portable copy) and not an installation's bin folder (one with
// ../share/vexlorin/ beside it); else $XDG_DATA_HOME/vexlorin/ (~/.local/share/vexlorin/).
class ProgramDir
{
public:
    explicit ProgramDir(std::string root); // a "/" is appended when missing
    static ProgramDir current();
    // current() for an executable in exeDir, without $VEXLORIN_HOME.
    static ProgramDir forExecutableDir(const std::string &exeDir);
    // The folder of the running executable, with a trailing "/".
    static std::string executableDir();

    const std::string &root() const { return m_root; }
    std::string languageDir() const { return m_root + "language/"; }
    std::string historyDir() const { return m_root + "history/"; }
    std::string projectDir() const { return m_root + "project/"; }
    std::string settingsFile() const { return m_root + "Vexseek.ini"; }
    std::string historyListFile() const { return m_root + "HistoryList.txt"; }
    std::string openHistoryFile() const { return m_root + "OpenHistory.txt"; }

    // Creates the program directory, history/ and project/ when missing; failures are left
    // for the parts that use them to report.
    void createDataDirs() const;

    // The language file of that name: in languageDir() when it is there, else among the
    // files installed with the program. Empty when the name is empty or not a plain file
    // name; a path that does not exist when no folder has the file (every text then reads
    // its default).
    std::string languageFile(std::string_view name) const;
    // Every "*.lng" name in languageDir() and the installed folders, sorted, without repeats.
    std::vector<std::string> languageFileNames() const;
    // The folders searched for language files, the program's own first.
    std::vector<std::string> languageDirs() const;

private:
    std::string m_root;
};
