// vantorel-convert: the program's engines for scripts.
#include <cstdio>
#include <new>
#include <string_view>

#include "cli/cli.h"

namespace vantorel::cli {
const Subcommand* FindSubcommand(std::string_view name);
}

int main(int argc, char** argv) {
    using namespace vantorel::cli;
    if (argc < 2) {
        PrintUsage(stderr);
        return kFailed;
    }
    const std::string_view first = argv[1];
    if (first == "--help" || first == "-h") {
        std::fputs(
            "vantorel-convert: turns Russian text into the HTML pages of Vantorel and back.\n",
            stdout);
        PrintUsage(stdout);
        std::fputs(
            "\nPages and texts are written in Windows-1251, or in UTF-8 when the settings\n"
            "file says so (\"Кодировка страниц\") or --charset utf-8 is given; text also\n"
            "writes UTF-8 to a terminal. UTF-8 input is read too. -o writes the file\n"
            "atomically.\n"
            "Exit status: 0 done, 1 refused by the conversion's rules, 2 bad usage or a\n"
            "file that cannot be read or written.\n"
            "\nbatch writes each FILE's page beside it (story.txt gives story.htm, a name\n"
            "without a dot gets .htm added) on N worker threads (-j, default: the number\n"
            "of cores), prints one line per file in the order given and a summary. No\n"
            "page is written for a text the conversion refuses. Status: 0 every page\n"
            "written, 1 some texts refused, 2 some files missing, unreadable, folders\n"
            "or pages not written.\n"
            "recode works on the bytes as given, line ends untouched; --from auto\n"
            "recognises the code page and leaves Windows-1251 and anything it cannot\n"
            "name unchanged.\n",
            stdout);
        return kDone;
    }
    const Subcommand* command = FindSubcommand(first);
    if (!command) {
        std::fprintf(stderr, "vantorel-convert: unknown command '%s'\n", argv[1]);
        PrintUsage(stderr);
        return kFailed;
    }
    try {
        return command->run(std::span<char*>(argv + 2, static_cast<size_t>(argc - 2)));
    } catch (const std::bad_alloc&) {
        // Whatever ran out of memory, the program ends with a message, not an abort.
        SayError("не хватает памяти");
        return kFailed;
    }
}
