// vantorel-convert batch: text files converted into pages beside them, on several threads.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli.h"
#include "convert/page_template.h"
#include "convert/text_files.h"
#include "convert/text_to_html.h"
#include "core/files.h"
#include "core/memory.h"

namespace vantorel::cli {
namespace {

constexpr const char* kUsage = "batch [--settings FILE] [-j N] FILE...";
constexpr unsigned kMaxWorkers = 256;
// Files converted before their pages are put in place.
constexpr size_t kWindow = 256;

// What the workers may hold at once, in bytes: a quarter of the memory available, from
// 256 MiB to 1 GiB. A file is converted when its share fits beside the others' (a file
// larger than the whole budget waits to be converted alone), so a batch of large texts does
// not need the sum of their sizes.
constexpr size_t kLeastBudget = size_t{256} << 20;
constexpr size_t kMostBudget = size_t{1} << 30;
// A conversion holds its text and a page a little larger: about 2.1 bytes a byte of text at
// its peak (measured with /usr/bin/time on 200 MB texts).
constexpr size_t kHeldPerTenTextBytes = 21;

class MemoryBudget {
public:
    explicit MemoryBudget(size_t total) : total_(total), free_(total) {}

    // Waits until share (cut to the whole budget) is free and takes it; returns what was taken.
    size_t take(size_t share) {
        share = std::min(share, total_);
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return free_ >= share; });
        free_ -= share;
        return share;
    }
    void give(size_t share) {
        {
            std::lock_guard lock(mutex_);
            free_ += share;
        }
        freed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    const size_t total_;
    size_t free_;
};

size_t shareOf(const std::string& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    return ec ? 0 : static_cast<size_t>(size) / 10 * kHeldPerTenTextBytes;
}

// Converts one file within the budget; running out of memory is that file's failure.
PageResult stageWithin(MemoryBudget& budget, const std::string& file,
                       const ConversionSettings& settings, const PageTemplate& pageTemplate,
                       StagedFile& staged) {
    const size_t share = budget.take(shareOf(file));
    PageResult result;
    try {
        result = StageTextFilePage(file, settings, pageTemplate, staged);
    } catch (const std::bad_alloc&) {
        staged.discard();
        result.outcome = PageOutcome::Unreadable;
        result.readError = ENOMEM;
    }
    budget.give(share);
    return result;
}

// Prints what became of one file: a written page on standard output, anything else as a
// message on standard error.
void report(const std::string& file, const PageResult& r) {
    switch (r.outcome) {
        case PageOutcome::Written:
            std::printf("%s -> %s\n", file.c_str(), r.page.c_str());
            return;
        case PageOutcome::Missing:
        case PageOutcome::Unreadable:
            SayNotRead(file, r.readError);
            return;
        case PageOutcome::Refused:
            SayRefused(file, kNotConvertibleMessage);
            return;
        case PageOutcome::WriteFailed:
            SayError(PageNotWrittenMessage(r.page.string(), r.writeError));
            return;
    }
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

    const std::optional<ConversionSettings> named = SettingsFor(settingsFile);
    if (!named) return kFailed;
    const ConversionSettings& settings = *named;
    const PageTemplate pageTemplate = BuildPageTemplate();
    MemoryBudget budget(std::clamp(AvailableMemory() / 4, kLeastBudget, kMostBudget));
    // A page that would replace one of the inputs, or that two inputs would write, is not
    // written at all: the file is reported and the rest of the batch goes on.
    const std::vector<int> refusedPages =
        PagesRefusedInBatch(std::vector<std::filesystem::path>(files.begin(), files.end()));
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
        std::atomic<size_t> nextStage{begin}, nextSync{begin};
        auto stage = [&] {
            for (size_t i; (i = nextStage.fetch_add(1)) < end;) {
                if (refusedPages[i] != 0) {
                    results[i].outcome = PageOutcome::WriteFailed;
                    results[i].page = PageFileNameFor(files[i]);
                    results[i].writeError = refusedPages[i];
                    continue;
                }
                results[i] = stageWithin(budget, files[i], settings, pageTemplate, staged[i]);
            }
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
            report(files[i], r);
        }
        std::fflush(stdout);
    }
    std::printf("Страниц записано: %zu, отказано: %zu, ошибок: %zu\n", written, refused, failed);
    // A report that could not be written (a full disk, a closed pipe) is a failure too.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        SayNotWritten("-", errno ? errno : EIO);
        return kFailed;
    }
    if (failed > 0) return kFailed;
    return refused > 0 ? kRefused : kDone;
}

const Subcommand kBatch("batch", kUsage, run);

}  // namespace
}  // namespace vantorel::cli
