// A window session's searches of one project, timed inside the process as the window's time
// line is: the first search (which sets the watch), the later ones (which stat only what the
// watch reported and search through the index kept open), the later ones with the kept index let
// go before each (the index opened and verified again, in turn with the others), and the same
// search without a watch, as the console runs it. Each figure is wall time, with the processor
// time (user + system, every thread) after it.
//
//   bench_watchprobe PROJECTDIR LISTFILE DIR TEXT [RUNS]
//
// PROJECTDIR holds LISTFILE (a project, best with a content index); DIR is the start directory.
#include "engine/listedfilewatch.h"
#include "engine/prjsearch.h"
#include "engine/searchhost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// Counts what a search hands over, as cheaply as a host can.
class CountingHost final : public SearchHost
{
public:
    void setStatusText(int, const std::string &) override {}
    void setFileLabel(const std::string &) override {}
    void appendFileViewLines(std::vector<std::string>) override {}
    void appendResultLines(std::vector<std::string> lines) override { m_lines += lines.size(); }
    void setFoundCount(int64_t count) override { m_found = count; }
    void fileNotRead(const std::string &, const std::string &) override {}
    void notice(const std::string &text) override
    {
        std::fprintf(stderr, "notice: %s\n", text.c_str());
    }
    void searchEnded() override {}
    size_t m_lines = 0;
    int64_t m_found = 0;
};

double cpuMs()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval &t) {
        return t.tv_sec * 1e3 + t.tv_usec / 1e3;
    };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

struct Times
{
    std::vector<double> wall, cpu;
};

void search(const SearchRequest &request, const std::string &projectDir, ListedFileWatch *watch,
            int64_t &found, Times &times)
{
    CountingHost host;
    const double cpuStart = cpuMs();
    const auto start = std::chrono::steady_clock::now();
    TPrjThread scanner(host, request, projectDir, watch);
    scanner.Start();
    scanner.WaitFor();
    found = host.m_found;
    times.wall.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    times.cpu.push_back(cpuMs() - cpuStart);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string figure(const Times &t)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f ms (cpu %.1f ms)", median(t.wall), median(t.cpu));
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fputs("usage: bench_watchprobe PROJECTDIR LISTFILE DIR TEXT [RUNS]\n", stderr);
        return 2;
    }
    const int runs = argc > 5 ? std::max(1, std::atoi(argv[5])) : 10;
    SearchRequest request;
    request.option.SearchText = argv[4];
    request.option.SearchPath = argv[3];
    request.option.SearchExt = "*.*";
    request.option.ProjectName = argv[2];
    request.option.DisplayInfoLevel = 1;
    request.flags.SubDir = 1;
    request.flags.CaseSenstive = 1;
    request.encoding.setting = "bytes";
    const std::string projectDir = argv[1];

    int64_t found = 0, foundWatched = 0, foundReopened = 0;
    Times plain, first, watched, reopened;
    for (int i = 0; i < runs; ++i)
        search(request, projectDir, nullptr, found, plain);
    ListedFileWatch watch;
    search(request, projectDir, &watch, foundWatched, first);
    for (int i = 0; i < runs; ++i) {
        search(request, projectDir, &watch, foundWatched, watched);
        watch.keepIndex(nullptr);
        search(request, projectDir, &watch, foundReopened, reopened);
    }
    std::printf("every file stat'ed: %s; first watched search %s; later watched searches, index "
                "kept: %s, index opened again: %s (medians of %d); found %lld / %lld / %lld\n",
                figure(plain).c_str(), figure(first).c_str(), figure(watched).c_str(),
                figure(reopened).c_str(), runs, static_cast<long long>(found),
                static_cast<long long>(foundWatched), static_cast<long long>(foundReopened));
    return found == foundWatched && found == foundReopened ? 0 : 1;
}
