// vantorel-convert: the program's engines for scripts.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::puts("Usage: vantorel-convert html|text [options] [INPUT|-] [-o OUTPUT]");
        return 0;
    }
    std::fputs("vantorel-convert: not built yet\n", stderr);
    return 2;
}
