#include "app/SystemServices.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        (void)argv;
    }
    sorrelwick::SystemServices services;
    std::puts("Sorrelwick");
    return 0;
}
