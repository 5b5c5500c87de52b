#include <cstdio>

int main() {
    std::fputs("ferrybox: start-up not built yet\n", stderr);
    return 2;
}
