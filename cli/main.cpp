#include <cstdio>

#include "tavlo.h"

int main() {
    std::fputs(TAVLO_VERSION "\n", stdout);
    return 0;
}
