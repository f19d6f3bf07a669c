#include "cli/clirun.h"

#include <cstdio>
#include <malloc.h>

int main(int argc, char *argv[])
{
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    // One search and out: memory given back to the system while the threads still allocate
    // (large blocks are mapped and unmapped each time) only comes back as page faults, one per
    // page.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TOP_PAD, 4 << 20);
    return runCli(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}
