// SPDX-License-Identifier: GPL-2.0-or-later
// vantorel-convert batch: text files converted into pages beside them, on several threads.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "convert/page_template.h"
#include "convert/text_files.h"
#include "convert/text_to_html.h"
#include "core/files.h"
#include "core/memory.h"

namespace vantorel::cli {
namespace {

constexpr unsigned kMaxWorkers = 256;

constexpr Option kOptions[] = {
    {"jobs", 'j', "N", "преобразовывать в N потоков, от 1 до 256 (без -j: по числу ядер)"},
    kSettingsOption,
    {"charset", 0, "КОДИРОВКА",
     "кодировка страниц: windows-1251 или utf-8 (без --charset: как в настройках)"},
    kBlankLinesOption,
    kTypographyOption,
    kEscapeOption,
};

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
PageResult stageWithin(MemoryBudget& budget, size_t inputLimit, const std::string& file,
                       const ConversionSettings& settings, const PageTemplate& pageTemplate,
                       StagedFile& staged) {
    const size_t share = budget.take(shareOf(file));
    PageResult result;
    try {
        result = StageTextFilePage(file, settings, pageTemplate, staged, inputLimit);
    } catch (const std::bad_alloc&) {
        staged.discard();
        result.outcome = PageOutcome::Unreadable;
        result.readError = ENOMEM;
    }
    budget.give(share);
    return result;
}

// What the workers have done, for the main thread to report in order. The name of a page put
// in place is durable once its folder has been synced after the rename: a worker that puts a
// page in a folder no one is syncing syncs it, and goes on syncing it while pages keep coming
// in meanwhile; a worker that finds a sync under way goes on to its next file, the page being
// covered by the sync after it. So at most one worker syncs a folder at a time, one sync
// serves every page put in before it began, and no worker waits for another.
class Progress {
public:
    explicit Progress(size_t files) : done_(files), waits_(files) {}

    // Puts the staged page of file i in place and has its folder synced; its outcome follows
    // when reported.
    void place(size_t i, StagedFile& staged, PageResult& r) {
        markFailed(r, staged.place());
        if (r.outcome != PageOutcome::Written) return;
        const std::filesystem::path folder = staged.folder();
        std::unique_lock lock(mutex_);
        Folder& f = folders_[folder];
        waits_[i] = {&f, ++f.placed};
        if (f.syncing) return;
        f.syncing = true;
        while (f.synced.load() < f.placed) {
            const std::uint64_t covers = f.placed;
            lock.unlock();
            const WriteResult result = SyncFolder(folder);
            lock.lock();
            f.syncs.emplace_back(covers, result);
            f.synced.store(covers);
            if (awaited_.load() != kNone) changed_.notify_one();
        }
        f.syncing = false;
    }

    // File i's worker is done with it.
    void finish(size_t i) {
        done_[i].store(true);
        // The main thread is woken only when it waits for this file.
        if (awaited_.load() == i) {
            std::lock_guard lock(mutex_);
            changed_.notify_one();
        }
    }

    // Waits until file i is done, its page's name durable when it was put in place, and marks
    // it failed when its folder could not be synced. before runs first when there is waiting
    // to do.
    template <class Before>
    void await(size_t i, PageResult& r, Before&& before) {
        std::unique_lock lock(mutex_);
        if (!ready(i)) {
            lock.unlock();
            before();
            lock.lock();
            awaited_.store(i);
            changed_.wait(lock, [&] { return ready(i); });
            awaited_.store(kNone);
        }
        if (const Wait& w = waits_[i]; w.folder) markFailed(r, w.folder->resultFor(w.page));
    }

    // Marks a page that was to be written as failed when a step of its writing failed.
    static void markFailed(PageResult& r, WriteResult step) {
        if (step.ok()) return;
        r.outcome = PageOutcome::WriteFailed;
        r.writeError = step.error;
    }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    struct Folder {
        std::uint64_t placed = 0;  // pages put in so far
        bool syncing = false;
        std::atomic<std::uint64_t> synced{0};  // the pages put in before the last sync began
        // Each sync done, in order: the count of pages put in before it began, and how it went.
        std::vector<std::pair<std::uint64_t, WriteResult>> syncs;

        // The result of the first sync that began after page n was put in.
        WriteResult resultFor(std::uint64_t n) const {
            const auto s = std::lower_bound(
                syncs.begin(), syncs.end(), n,
                [](const auto& sync, std::uint64_t page) { return sync.first < page; });
            return s->second;
        }
    };
    struct Wait {
        const Folder* folder = nullptr;  // where the page was put in, if it was
        std::uint64_t page = 0;
    };

    // Under mutex_: the worker is done with file i and its folder is synced when it needs be.
    bool ready(size_t i) const {
        return done_[i].load() &&
               (!waits_[i].folder || waits_[i].folder->synced.load() >= waits_[i].page);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<size_t> awaited_{kNone};  // the file the main thread waits for
    std::vector<std::atomic<bool>> done_;
    std::vector<Wait> waits_;
    std::map<std::filesystem::path, Folder> folders_;  // never moves a Folder
};

// One file of a batch on a worker: converted within the budget into its staged page, which
// is synced and put in place.
PageResult convertOne(MemoryBudget& budget, size_t inputLimit, Progress& progress, size_t i,
                      const std::string& file, const ConversionSettings& settings,
                      const PageTemplate& pageTemplate) {
    StagedFile staged;
    PageResult r = stageWithin(budget, inputLimit, file, settings, pageTemplate, staged);
    if (!staged.staged()) return r;
    Progress::markFailed(r, staged.sync());
    if (r.outcome == PageOutcome::Written) progress.place(i, staged, r);
    return r;
}

// The report of a batch, in the order the files were given: the lines of written pages go to
// standard output through a buffer, anything else as a message on standard error, after the
// lines before it.
class Report {
public:
    void add(const std::string& file, const PageResult& r) {
        switch (r.outcome) {
            case PageOutcome::Written:
                ++written_;
                lines_ += file;
                lines_ += " -> ";
                lines_ += r.page.string();
                lines_ += '\n';
                if (lines_.size() >= kBuffer) flush();
                return;
            case PageOutcome::Missing:
            case PageOutcome::Unreadable:
                ++failed_;
                flush();
                SayNotRead(file, r.readError);
                return;
            case PageOutcome::Refused:
                ++refused_;
                flush();
                SayRefused(file, kNotConvertibleMessage);
                return;
            case PageOutcome::WriteFailed:
                ++failed_;
                flush();
                SayError(PageNotWrittenMessage(r.page.string(), r.writeError));
                return;
        }
    }
    // Writes the lines gathered so far.
    void flush() {
        if (lines_.empty()) return;
        std::fwrite(lines_.data(), 1, lines_.size(), stdout);
        std::fflush(stdout);
        lines_.clear();
    }
    size_t written() const { return written_; }
    size_t refused() const { return refused_; }
    size_t failed() const { return failed_; }

private:
    static constexpr size_t kBuffer = 64 * 1024;
    std::string lines_;
    size_t written_ = 0, refused_ = 0, failed_ = 0;
};

std::optional<unsigned> workerCount(std::string_view text) {
    unsigned n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n == 0 || n > kMaxWorkers)
        return std::nullopt;
    return n;
}

int run(const Arguments& args) {
    ConversionOptions conversion;
    unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    for (const Arguments::Given& given : args.options) {
        if (std::string_view(given.option->name) != "jobs") {
            if (const auto status = conversion.take(given)) return *status;
        } else if (const auto n = workerCount(given.value)) {
            workers = *n;
        } else {
            return SayBadValue(given.written, given.value, "число от 1 до 256");
        }
    }
    const std::vector<std::string>& files = args.operands;
    if (files.empty()) {
        SayError("Не заданы файлы: команде batch нужен хотя бы один");
        return kFailed;
    }

    const std::optional<ConversionSettings> named = conversion.settings();
    if (!named) return kFailed;
    const ConversionSettings& settings = *named;
    const PageTemplate pageTemplate = BuildPageTemplate();
    MemoryBudget budget(std::clamp(AvailableMemory() / 4, kLeastBudget, kMostBudget));
    // What one file may hold, as a read of one file alone allows it now.
    const size_t inputLimit = MemoryForInput();
    // A page that would replace one of the inputs, or that two inputs would write, is not
    // written at all: the file is reported and the rest of the batch goes on.
    const std::vector<int> refusedPages = PagesRefusedInBatch(
        std::vector<std::filesystem::path>(files.begin(), files.end()), workers);
    // Each worker takes the next file and sees it through, page put in place; the files
    // share no page, so the order the pages are put in does not matter. The main thread
    // reports each file in turn once its worker is done with it.
    std::vector<PageResult> results(files.size());
    Progress progress(files.size());
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < files.size();) {
            PageResult& r = results[i];
            if (refusedPages[i] != 0) {
                r.outcome = PageOutcome::WriteFailed;
                r.page = PageFileNameFor(files[i]);
                r.writeError = refusedPages[i];
            } else {
                r = convertOne(budget, inputLimit, progress, i, files[i], settings, pageTemplate);
            }
            progress.finish(i);
        }
    };
    Report report;
    {
        const size_t threads = std::min<size_t>(workers, files.size());
        std::vector<std::jthread> pool;
        pool.reserve(threads);
        // A thread the system cannot start (no memory for its stack) is done without: the
        // files go to the workers there are, or to this thread when there is none.
        for (size_t t = 0; t < threads; ++t) {
            try {
                pool.emplace_back(work);
            } catch (const std::system_error&) {
                break;
            }
        }
        if (pool.empty()) work();
        for (size_t i = 0; i < files.size(); ++i) {
            // The lines so far go out while the next file is still under way.
            progress.await(i, results[i], [&report] { report.flush(); });
            report.add(files[i], results[i]);
        }
    }
    report.flush();
    const size_t written = report.written(), refused = report.refused(), failed = report.failed();
    // A report that cannot be written (a full disk, a closed pipe) fails the run: RunProgram
    // looks at standard output last.
    std::printf("Страниц записано: %zu, отказано: %zu, ошибок: %zu\n", written, refused, failed);
    if (failed > 0) return kFailed;
    return refused > 0 ? kRefused : kDone;
}

const Subcommand kBatch(
    "batch", "[ПАРАМЕТР]... ФАЙЛ...", "страница рядом с каждым из текстов",
    "Записывает страницу каждого ФАЙЛА рядом с ним (story.txt даёт story.htm, к имени "
    "без точки добавляется .htm) в N потоков, печатает по строке на файл в заданном "
    "порядке и итог. Для текста, от которого преобразование отказалось, страница не "
    "пишется.\n"
    "Код выхода: 0 — все страницы записаны, 1 — от некоторых текстов отказано, 2 — "
    "некоторых файлов нет, их не удалось прочитать, это папки или страницы не "
    "записаны.",
    kOptions, run);

}  // namespace
}  // namespace vantorel::cli
