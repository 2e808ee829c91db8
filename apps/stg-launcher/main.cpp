#include <cstdio>

int main() {
    std::puts("stg-launcher: the launcher is not built yet.");
    return 0;
}
