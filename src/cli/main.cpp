#include "cli/clirun.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    return runCli(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}
