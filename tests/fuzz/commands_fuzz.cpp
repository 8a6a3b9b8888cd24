// SPDX-License-Identifier: GPL-2.0-or-later
// Random sequences of the program's commands on random documents, through the shared command
// driver: any broken check of the driver aborts with the run's trace. With
// VANTOREL_COMMANDS_TRACE set, each command is printed before it runs, so a crash shows the
// steps that led to it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/command_driver.h"

namespace {

class TracePrinter final : public vantorel::test::CommandRunObserver {
public:
    void started(vantorel::test::CommandRun& run) override {
        std::fprintf(stderr, "document: %s\n",
                     vantorel::test::ShowDocumentText(run.editor.textView(), 2000).c_str());
    }
    void beforeCommand(vantorel::test::CommandRun&,
                       const vantorel::test::CommandStep& step) override {
        std::fprintf(stderr, "#%zu %s | cursor %lld selection %lld\n", step.number,
                     step.command->path.c_str(), static_cast<long long>(step.selectionStart),
                     static_cast<long long>(step.selectionLength));
    }
};

}  // namespace

// Each run makes and removes its own folder of files; in memory that costs a quarter of what it
// costs on disk. TMPDIR, when set, is kept.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::error_code ec;
    if (!std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm", ec) &&
        ::access("/dev/shm", W_OK) == 0)
        ::setenv("TMPDIR", "/dev/shm", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorel::test;
    static const bool tracing = std::getenv("VANTOREL_COMMANDS_TRACE") != nullptr;
    TracePrinter printer;
    FuzzInput in(data, size);
    const CommandRunResult result = RunRandomCommands(in, tracing ? &printer : nullptr);
    if (result.failures.empty()) return 0;
    for (const std::string& line : result.trace) std::fprintf(stderr, "%s\n", line.c_str());
    for (const std::string& f : result.failures) std::fprintf(stderr, "FAILED %s\n", f.c_str());
    std::abort();
}
