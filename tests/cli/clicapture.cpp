/*
 * Runs the console entry point with standard output and standard error sent to two temporary
 * files, then reads each back whole beside the returned status.
 */
#include "clicapture.h"

#include "cli/clirun.h"

#include <cstdio>

namespace {

std::string drain(std::FILE *f)
{
    // Writing leaves the position at the end, so reading starts over from the beginning.
    std::rewind(f);
    std::string text;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        text.append(buf, n);
    std::fclose(f);
    return text;
}

} // namespace

CliResult runCliCaptured(const std::vector<std::string> &args)
{
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    CliResult r;
    r.status = runCli(args, out, err);
    r.out = drain(out);
    r.err = drain(err);
    return r;
}
