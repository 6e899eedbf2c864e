// The size baseline: the smallest console program, built like tarnset.exe.
#include <cstdio>
int main()
{
    std::puts("hello");
    return 0;
}
