#include "platform/programstart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The program as execv() needs it: a name with "/" as it is, else the first executable of
// that name along PATH. Bytes all the way: a path is never decoded.
std::string findProgram(const std::string &program, int &error)
{
    error = ENOENT;
    if (program.empty())
        return {};
    const auto usable = [&error](const std::string &candidate) {
        struct stat info
        {};
        if (::stat(candidate.c_str(), &info) != 0)
            return false;
        if (S_ISDIR(info.st_mode) || ::access(candidate.c_str(), X_OK) != 0) {
            error = EACCES;
            return false;
        }
        return true;
    };
    if (program.find('/') != std::string::npos)
        return usable(program) ? program : std::string();
    const char *path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t end = dirs.find(':', start);
        const std::string_view dir
            = std::string_view(dirs).substr(start, end == std::string::npos ? end : end - start);
        std::string candidate(dir.empty() ? std::string_view(".") : dir);
        candidate += '/';
        candidate += program;
        if (usable(candidate))
            return candidate;
        if (end == std::string::npos)
            return {};
        start = end + 1;
    }
}

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString startDetachedProgram(const vx::ProgramCall &call)
{
    int error = 0;
    const std::string program = findProgram(call.program, error);
    if (program.empty())
        return systemMessage(error);

    // Everything the children use is made before fork(): after it only calls that are safe in
    // a child of a threaded process run.
    std::vector<std::string> words{program};
    words.insert(words.end(), call.arguments.begin(), call.arguments.end());
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const int nullInput = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        const int failed = errno;
        if (nullInput >= 0)
            ::close(nullInput);
        return systemMessage(failed);
    }

    // Started by a child that ends at once, so the program belongs to no one here and leaves
    // no zombie; a failed exec reports its errno through the pipe, which a good one closes.
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            if (nullInput >= 0)
                ::dup2(nullInput, STDIN_FILENO);
            ::execv(argv[0], argv.data());
            const int failed = errno;
            [[maybe_unused]] const ssize_t written = ::write(report[1], &failed, sizeof failed);
            ::_exit(127);
        }
        if (grandchild < 0) {
            const int failed = errno;
            [[maybe_unused]] const ssize_t written = ::write(report[1], &failed, sizeof failed);
        }
        ::_exit(0);
    }
    const int forkError = child < 0 ? errno : 0;
    ::close(report[1]);
    if (nullInput >= 0)
        ::close(nullInput);
    if (child > 0)
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    int failed = forkError;
    if (child > 0) {
        ssize_t got;
        while ((got = ::read(report[0], &failed, sizeof failed)) < 0 && errno == EINTR) {
        }
        if (got != ssize_t(sizeof failed))
            failed = 0;
    }
    ::close(report[0]);
    return failed == 0 ? QString() : systemMessage(failed);
}
