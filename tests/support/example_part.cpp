// SPDX-License-Identifier: GPL-2.0-or-later
// Writes one part of a worked example of tests/examples to standard output, as the tests see
// it (Windows-1251, lines ended by CR LF), for the scripts in tests/cli:
//     vantorel_example_part FILE NAME input|output
// Exit status 2, with the reason, when there is no such part.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tests/support/examples.h"

int main(int argc, char** argv) {
    const std::string_view part = argc == 4 ? argv[3] : "";
    if (part != "input" && part != "output") {
        std::fputs("Usage: vantorel_example_part FILE NAME input|output\n", stderr);
        return 2;
    }
    try {
        const vantorel::test::Example e =
            vantorel::test::FindExample(vantorel::test::ExampleFile(argv[1]), argv[2]);
        if (part == "output" && e.output.size() != 1)
            throw std::runtime_error(e.where() + ": the output leaves lines out");
        const std::string& bytes = part == "input" ? e.input : e.output[0];
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
            std::fflush(stdout) != 0)
            throw std::runtime_error("cannot write to standard output");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vantorel_example_part: %s\n", error.what());
        return 2;
    }
    return 0;
}
