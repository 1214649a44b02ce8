#include <cstdio>

int main()
{
    std::puts("qel-player");
    return 0;
}
