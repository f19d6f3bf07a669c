/*
 * Makes and updates projects in the program directory's project folder, and saves search result
 * lines to its history folder. Each run reports on out and err and returns a console exit status
 * (CliFound or CliError). The file limit is resolved once by projectFileLimit and handed to both
 * project runs. Making a project checks the setup before generating, so a rejected setup writes
 * nothing.
 */
#include "cli/cliproject.h"

#include "cli/clirun.h"
#include "common/filewrite.h"
#include "common/inifile.h"
#include "common/programdir.h"
#include "history/resultfilename.h"
#include "history/writethread.h"
#include "index/projectindex.h"
#include "index/projectindexbuilder.h"

#include <ctime>

namespace {

// Turns the generator's check into one message; an empty string means the setup may be generated.
// The return after the switch covers a value the switch does not name.
std::string problemText(const ProjectGenerator::Check &check, const ProjectSetup &setup)
{
    using Problem = ProjectGenerator::Problem;
    switch (check.problem) {
    case Problem::None:
        return {};
    case Problem::EmptyName:
        return "the project name must be a plain file name";
    case Problem::FileExists:
        return "the project file " + check.problemFile + " exists already";
    case Problem::EmptyDir:
        return "the directory is empty";
    case Problem::EmptyMasks:
        return "the file masks are empty";
    case Problem::MissingDir:
        return "\"" + setup.dir + "\" is not an existing directory";
    }
    return {};
}

void reportLimit(std::FILE *err, int64_t fileLimit)
{
    std::fprintf(err, "vexlorin-cli: a project holds at most %lld files; nothing written\n",
                 static_cast<long long>(fileLimit));
}

} // namespace

// A value given on the command line wins. Otherwise the settings file is read on each call, and an
// absent or unparsable setting falls back to vx::kDefaultProjectFileLimit.
int64_t projectFileLimit(const std::optional<int64_t> &given, const ProgramDir &dir)
{
    if (given)
        return *given;
    const IniFile ini = IniFile::load(dir.settingsFile());
    return vx::parseProjectFileLimit(ini.readString("Setup", "ProjectFileLimit", ""))
        .value_or(vx::kDefaultProjectFileLimit);
}

int runMakeProject(const ProjectSetup &setup, const ProgramDir &dir, std::FILE *out, std::FILE *err,
                   int64_t fileLimit)
{
    dir.createDataDirs();
    ProjectGenerator generator(dir.projectDir());
    generator.setFileLimit(fileLimit);
    // The check comes before generate so that problems such as an existing project file are
    // reported before anything is written.
    const auto check = generator.check(setup, false);
    if (const std::string problem = problemText(check, setup); !problem.empty()) {
        std::fprintf(err, "vexlorin-cli: %s\n", problem.c_str());
        return CliError;
    }
    const auto outcome = generator.generate(setup);
    using Status = ProjectGenerator::Status;
    // Only WriteFailed leaves the switch; it shares the write message printed below.
    switch (outcome.status) {
    case Status::Written:
        std::fprintf(out, "%s\n%lld files\n", outcome.paths.listFile.c_str(),
                     static_cast<long long>(outcome.fileCount));
        return CliFound;
    case Status::LimitReached:
        reportLimit(err, fileLimit);
        return CliError;
    case Status::Stopped:
        std::fputs("vexlorin-cli: stopped; nothing written\n", err);
        return CliError;
    case Status::WriteFailed:
        break;
    }
    std::fprintf(err, "vexlorin-cli: %s\n", outcome.writeResult.message.c_str());
    return CliError;
}

int runUpdateProject(const std::string &listFileName, const ProgramDir &dir, std::FILE *out,
                     std::FILE *err, int64_t fileLimit)
{
    const auto paths = vx::projectPaths(dir.projectDir(), listFileName);
    if (!paths || !vx::fileExists(paths->listFile)) {
        std::fprintf(err, "vexlorin-cli: there is no project %s in %s\n", listFileName.c_str(),
                     dir.projectDir().c_str());
        return CliError;
    }
    // The count is compared before indexing, so an oversized project keeps its old index. For
    // example, with a limit of 1000 and 1200 listed paths, the limit is reported and CliError is
    // returned.
    if (int64_t(vx::listedPaths(*paths).size()) > fileLimit) {
        reportLimit(err, fileLimit);
        return CliError;
    }
    // Read before the update, which may create the index, so that a problem is only reported for
    // an index that existed before.
    const bool hadIndex = vx::fileExists(vx::indexFileOf(paths->listFile));
    const vx::IndexUpdate update = vx::updateProjectIndex(*paths);
    if (hadIndex && !update.oldProblem.empty())
        std::fprintf(err, "vexlorin-cli: the content index %s; every file was indexed again\n",
                     update.oldProblem.c_str());
    if (!update.result) {
        std::fprintf(err, "vexlorin-cli: %s\n", update.result.message.c_str());
        return CliError;
    }
    std::fprintf(out, "%s\n%lld files, %lld indexed again, %lld not found\n",
                 vx::indexFileOf(paths->listFile).c_str(), static_cast<long long>(update.files),
                 static_cast<long long>(update.reindexed), static_cast<long long>(update.missing));
    return CliFound;
}

std::string saveResultFile(const std::vector<std::string> &lines, const std::string &searchText,
                           const ProgramDir &dir, std::FILE *err)
{
    dir.createDataDirs();
    const std::string historyDir = dir.historyDir();
    std::string name;
    // The lines are joined with CRLF, and name receives the chosen file name. The returned path is
    // historyDir followed by that name.
    const IoResult result = vx::saveNewResultFile(
        historyDir, searchText, vx::resultFileDate(std::time(nullptr)), vx::joinCrLf(lines), name);
    if (!result) {
        std::fprintf(err, "vexlorin-cli: %s\n", result.message.c_str());
        return {};
    }
    return historyDir + name;
}
