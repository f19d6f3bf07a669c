#include <cstdio>

int main()
{
    std::fputs("vexlorin-cli: not built yet\n", stderr);
    return 2;
}
