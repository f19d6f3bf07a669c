// Times a replace as the window makes it from a page: the preview's plans of every file (all
// cores), then the files written with undo data, from a saved result file of the search.
//
//   bench_replaceprobe RESULT_FILE UNDO_DIR WORD REPLACEMENT [-w] [-i]
//
// Prints the plan's and the write's wall times in seconds and what was replaced.
#include "history/resultfile.h"
#include "replace/replacematcher.h"
#include "replace/replacerun.h"
#include "replace/undostore.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s RESULT_FILE UNDO_DIR WORD REPLACEMENT [-w] [-i]\n",
                     argv[0]);
        return 2;
    }
    bool word = false, caseSensitive = true;
    for (int i = 5; i < argc; ++i) {
        word = word || std::strcmp(argv[i], "-w") == 0;
        caseSensitive = caseSensitive && std::strcmp(argv[i], "-i") != 0;
    }
    const auto lines = vx::readResultFile(argv[1]);
    if (!lines) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    struct stat st
    {};
    ::stat(argv[1], &st);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const std::vector<vx::ReplaceTarget> targets = vx::targetsOfResult(*lines, st.st_mtim.tv_sec);
    const ReplaceMatcher matcher(argv[3], caseSensitive, word, false);
    const std::vector<vx::FilePlan> plans
        = vx::planFileReplaces(targets, matcher, argv[4], {"auto", "windows-1252"});
    const auto planned = Clock::now();
    vx::UndoWriter undo(vx::undoFolderOf(std::string(argv[2]) + "/replace.vx"));
    const std::vector<vx::FileOutcome> outcomes = vx::applyFilePlans(plans, {false, &undo});
    const auto written = Clock::now();
    const auto seconds = [](auto d) {
        return std::chrono::duration<double>(d).count();
    };
    std::printf("plan %.3f write %.3f\n%s\n", seconds(planned - start), seconds(written - planned),
                vx::replaceSummaryLine(outcomes).c_str());
    return 0;
}
