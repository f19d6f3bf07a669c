// A window session's searches of one project, timed inside the process as the window's time
// line is: the first search (which sets the watch), the later ones (which stat only what the
// watch reported), and the same search without a watch, as the console runs it.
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

double searchMs(const SearchRequest &request, const std::string &projectDir, ListedFileWatch *watch,
                int64_t &found)
{
    CountingHost host;
    const auto start = std::chrono::steady_clock::now();
    TPrjThread scanner(host, request, projectDir, watch);
    scanner.Start();
    scanner.WaitFor();
    found = host.m_found;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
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

    int64_t found = 0, foundWatched = 0;
    std::vector<double> plain, watched;
    for (int i = 0; i < runs; ++i)
        plain.push_back(searchMs(request, projectDir, nullptr, found));
    ListedFileWatch watch;
    const double first = searchMs(request, projectDir, &watch, foundWatched);
    for (int i = 0; i < runs; ++i)
        watched.push_back(searchMs(request, projectDir, &watch, foundWatched));
    std::printf("every file stat'ed: %.1f ms (median of %d); first watched search %.1f ms; "
                "later watched searches %.1f ms (median of %d); found %lld / %lld\n",
                median(plain), runs, first, median(watched), runs, static_cast<long long>(found),
                static_cast<long long>(foundWatched));
    return found == foundWatched ? 0 : 1;
}
