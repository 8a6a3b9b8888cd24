// vantorel-convert batch: text files converted into pages beside them, on several threads.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli.h"
#include "convert/page_template.h"
#include "convert/text_files.h"
#include "convert/text_to_html.h"
#include "core/files.h"

namespace vantorel::cli {
namespace {

constexpr const char* kUsage = "batch [--settings FILE] [-j N] FILE...";
constexpr unsigned kMaxWorkers = 256;
// Files converted before their pages are put in place.
constexpr size_t kWindow = 256;

// The line printed for one file.
std::string lineFor(const std::string& file, const PageResult& r) {
    switch (r.outcome) {
        case PageOutcome::Written:
            return file + " -> " + r.page.string();
        case PageOutcome::Missing:
            return NotFoundMessage(file);
        case PageOutcome::Unreadable:
            return CannotReadMessage(file);
        case PageOutcome::Refused:
            return file + ": " + std::string(kNotConvertibleMessage);
        case PageOutcome::WriteFailed:
            return CannotWriteMessage(r.page.string());
    }
    return file;
}

// Marks a page that was to be written as failed when a step of its writing failed.
void markFailed(PageResult& r, WriteResult step) {
    if (step.ok()) return;
    r.outcome = PageOutcome::WriteFailed;
    r.writeError = step.error;
}

// Runs work on n threads and waits for them.
template <class Work>
void runOnWorkers(size_t n, const Work& work) {
    std::vector<std::jthread> pool;
    pool.reserve(n);
    for (size_t t = 0; t < n; ++t) pool.emplace_back(work);
}

int usage(std::string_view why) {
    Say("vantorel-convert batch: " + std::string(why));
    Say(std::string("usage: vantorel-convert ") + kUsage);
    return kFailed;
}

std::optional<unsigned> workerCount(std::string_view text) {
    unsigned n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n == 0 || n > kMaxWorkers)
        return std::nullopt;
    return n;
}

int run(std::span<char*> args) {
    std::string settingsFile;
    unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::string> files;
    bool optionsDone = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (!optionsDone && (a == "--settings" || a == "-j") && i + 1 >= args.size())
            return usage(std::string(a) + " needs a value");
        if (optionsDone || a.empty() || a.front() != '-') {
            files.emplace_back(a);
        } else if (a == "--") {
            optionsDone = true;
        } else if (a == "--settings") {
            settingsFile = args[++i];
        } else if (a == "-j") {
            const auto n = workerCount(args[++i]);
            if (!n) return usage("-j needs a number from 1 to 256");
            workers = *n;
        } else {
            return usage("unknown option '" + std::string(a) + "'");
        }
    }
    if (files.empty()) return usage("no files");

    const ConversionSettings settings = SettingsFor(settingsFile);
    const PageTemplate pageTemplate = BuildPageTemplate();
    std::vector<PageResult> results(files.size());
    std::vector<StagedFile> staged(files.size());
    size_t written = 0, refused = 0, failed = 0;
    // The files go in windows: the workers convert a window's files and stage their pages,
    // then the pages are synced, put in place one after another in the order given, and
    // their folders synced once each. Synced together, a window's pages share the disk's
    // flushes; synced each right after its own write, they kept every worker waiting for
    // the disk in turn. A staged page holds a file descriptor until it is placed, which
    // bounds the window.
    for (size_t begin = 0; begin < files.size(); begin += kWindow) {
        const size_t end = std::min(files.size(), begin + kWindow);
        // Each file of a window is staged, and then synced, by whichever worker is free.
        // Pages go in place in the order given, so of several files with one page name
        // ("a.txt" and "a.text") the last one wins, as it would one file at a time.
        std::atomic<size_t> nextStage{begin}, nextSync{begin};
        auto stage = [&] {
            for (size_t i; (i = nextStage.fetch_add(1)) < end;)
                results[i] = StageTextFilePage(files[i], settings, pageTemplate, staged[i]);
        };
        auto sync = [&] {
            for (size_t i; (i = nextSync.fetch_add(1)) < end;)
                if (staged[i].staged()) markFailed(results[i], staged[i].sync());
        };
        const size_t threads = std::min<size_t>(workers, end - begin);
        runOnWorkers(threads, stage);
        runOnWorkers(threads, sync);
        std::vector<std::filesystem::path> folders;
        for (size_t i = begin; i < end; ++i) {
            if (results[i].outcome != PageOutcome::Written) continue;
            markFailed(results[i], staged[i].place());
            if (results[i].outcome == PageOutcome::Written &&
                std::find(folders.begin(), folders.end(), staged[i].folder()) == folders.end())
                folders.push_back(staged[i].folder());
        }
        std::vector<WriteResult> folderSynced(folders.size());
        std::atomic<size_t> nextFolder{0};
        runOnWorkers(std::min<size_t>(workers, folders.size()), [&] {
            for (size_t k; (k = nextFolder.fetch_add(1)) < folders.size();)
                folderSynced[k] = SyncFolder(folders[k]);
        });
        for (size_t i = begin; i < end; ++i) {
            PageResult& r = results[i];
            if (r.outcome == PageOutcome::Written) {
                const auto k = std::find(folders.begin(), folders.end(), staged[i].folder());
                markFailed(r, folderSynced[static_cast<size_t>(k - folders.begin())]);
            }
            switch (r.outcome) {
                case PageOutcome::Written:
                    ++written;
                    break;
                case PageOutcome::Refused:
                    ++refused;
                    break;
                default:
                    ++failed;
                    break;
            }
            const std::string line = lineFor(files[i], r);
            std::fprintf(r.outcome == PageOutcome::Written ? stdout : stderr, "%s\n", line.c_str());
        }
        std::fflush(stdout);
    }
    std::fprintf(stdout, "Страниц записано: %zu, отказано: %zu, ошибок: %zu\n", written, refused,
                 failed);
    std::fflush(stdout);
    if (failed > 0) return kFailed;
    return refused > 0 ? kRefused : kDone;
}

const Subcommand kBatch("batch", kUsage, run);

}  // namespace
}  // namespace vantorel::cli
