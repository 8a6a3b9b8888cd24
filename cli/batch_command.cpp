// SPDX-License-Identifier: GPL-2.0-or-later
// vantorel-convert batch: text files converted into pages beside them or in a folder of
// pages, on several threads.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "convert/page_template.h"
#include "convert/text_files.h"
#include "convert/text_to_html.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/threads.h"

namespace vantorel::cli {
namespace {

// Descriptors left for the rest of the program (standard streams, settings, the library).
constexpr size_t kReservedDescriptors = 32;
// Pages held between the workers at most, unless the limit of open files allows fewer: enough
// that the workers seldom wait while the one putting pages in place works through a batch.
constexpr size_t kMostPagesHeld = 192;

constexpr Option kOptions[] = {
    kJobsOption,
    {"output-dir", 'd', "ПАПКА",
     "записать страницы в ПАПКУ: текст из папки, названной с -r, под тем же путём внутри неё, "
     "текст, названный сам, под своим именем; недостающие папки делаются"},
    {"recursive", 'r', nullptr,
     "папка среди ФАЙЛОВ означает все файлы *.txt в ней и во вложенных папках (ссылки на "
     "папки не в счёт)"},
    kSettingsOption,
    {"charset", 0, "КОДИРОВКА",
     "кодировка страниц: windows-1251 или utf-8 (без --charset: как в настройках)"},
    kParagraphsOption,
    kBlankLinesOption,
    kTypographyOption,
    kEscapeOption,
    kTemplateOption,
    kTocOption,
};

// What the workers may hold at once, in bytes: a quarter of the memory available, from
// 256 MiB to 1 GiB. A file is converted when its share fits beside the others' (a file
// larger than the whole budget waits to be converted alone), so a batch of large texts does
// not need the sum of their sizes.
constexpr size_t kLeastBudget = size_t{256} << 20;
constexpr size_t kMostBudget = size_t{1} << 30;
// A conversion holds its text and a page a little larger: about 2.1 bytes a byte of text at
// its peak (measured with /usr/bin/time on 200 MB texts). A table of contents is made on the
// whole page, which is then edited: about 4.2 bytes a byte (40 MB texts).
constexpr size_t kHeldPerTenTextBytes = 21;
constexpr size_t kHeldPerTenTextBytesWithContents = 45;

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

size_t shareOf(const std::string& file, const ConversionSettings& settings) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    const size_t perTen =
        settings.toc && !settings.pre ? kHeldPerTenTextBytesWithContents : kHeldPerTenTextBytes;
    return ec ? 0 : static_cast<size_t>(size) / 10 * perTen;
}

// Converts one file within the budget; running out of memory is that file's failure.
PageResult stageWithin(MemoryBudget& budget, size_t inputLimit, const std::string& file,
                       const std::filesystem::path& page, const ConversionSettings& settings,
                       const PageTemplate& pageTemplate, StagedFile& staged) {
    const size_t share = budget.take(shareOf(file, settings));
    PageResult result;
    try {
        result = StageTextFilePage(file, settings, pageTemplate, staged, inputLimit, page);
    } catch (const std::bad_alloc&) {
        staged.discard();
        result.outcome = PageOutcome::Unreadable;
        result.readError = ENOMEM;
    }
    budget.give(share);
    return result;
}

// What the workers have done, for the main thread to report in order, and the putting in
// place of their pages. Putting a page in place (a link and a rename) locks its folder in the
// kernel, and many workers doing it at once spin on that lock instead of converting. So a
// worker hands its staged page to its folder's queue, and one worker empties the queue: it
// puts the pages in place one after another, syncs the folder, which makes their names
// durable, and goes on while pages keep coming, then returns to its own files. While many
// pages are waiting a second worker joins it (two overlap the parts of their calls that the
// lock does not cover); any other worker goes on to its next file. So no worker waits for
// another (unless many pages are held), one sync serves every page put in before it, and at
// most two pages per folder are between their link and their rename at any moment. The old
// pages put over, and the new pages' descriptors, are let go by the workers coming by later,
// and at the end by those with no file left, so that those putting pages in place spend no
// time freeing them.
class Progress {
public:
    // At most mostHeld pages are held at once, waiting or put in place and not yet let go:
    // each holds two file descriptors.
    Progress(std::vector<PageResult>& results, size_t mostHeld)
        : results_(results), done_(results.size()), mostHeld_(std::max<size_t>(mostHeld, 1)) {}

    // File i's page is staged, and results[i] says it is written: has the page put in place
    // and its folder synced, and then file i done, its result marked failed when a step fails.
    void place(size_t i, StagedFile staged) {
        const std::filesystem::path folder = staged.folder();
        HeldFile old(staged.target(), kMostBytesHeld);
        std::unique_lock lock(mutex_);
        Folder& f = folders_[folder.native()];
        letGoHeld(lock);
        // A worker that finds many pages held waits for fewer, letting go those put in place
        // meanwhile. Whoever makes room wakes one waiting worker, and each woken worker wakes
        // the next while there is room, so that waking them costs the one placing one call.
        if (held_ >= mostHeld_) {
            ++waiting_;
            while (held_ >= mostHeld_) {
                roomy_.wait(lock, [&] { return held_ < mostHeld_ || !letGo_.empty(); });
                letGoHeld(lock);
            }
            --waiting_;
        }
        ++held_;
        f.queue.push_back({i, std::move(staged), std::move(old), {}, {}});
        if (waiting_ > 0 && held_ < mostHeld_) wakeOthers();
        if (f.placers == kMostPlacers || (f.placers > 0 && f.queue.size() < kSecondPlacerAt))
            return;
        ++f.placers;
        std::optional<FolderToSync> synced;  // opened with the first batch
        std::vector<Waiting> batch;
        while (!f.queue.empty()) {
            batch.swap(f.queue);
            lock.unlock();
            bool anyPlaced = false;
            for (Waiting& w : batch) {
                w.placing = w.staged.place(&w.page);
                anyPlaced = anyPlaced || w.placing.ok();
            }
            if (anyPlaced && !synced) synced.emplace(folder);
            const WriteResult sync = anyPlaced ? synced->sync() : WriteResult{};
            for (const Waiting& w : batch)
                markFailed(results_[w.file], w.placing.ok() ? sync : w.placing);
            // The pages to let go first, so that they are there when the last file is done.
            lock.lock();
            for (Waiting& w : batch) letGo_.push_back({std::move(w.old), std::move(w.page)});
            if (waiting_ > 0 || helping_ > 0) wakeOthers();
            lock.unlock();
            for (const Waiting& w : batch) finish(w.file);
            batch.clear();
            lock.lock();
        }
        --f.placers;
    }

    // File i is done: its result is final.
    void finish(size_t i) {
        done_[i].store(true, std::memory_order_release);
        done_[i].notify_one();
        if (finished_.fetch_add(1) + 1 == results_.size()) {
            std::lock_guard lock(mutex_);
            roomy_.notify_all();
        }
    }

    // For a worker with no file left: lets go, with the other such workers, the pages put in
    // place until every file is done, so that letting them go does not wait for the end.
    void helpLetGo() {
        std::unique_lock lock(mutex_);
        ++helping_;
        for (;;) {
            roomy_.wait(lock, [&] { return !letGo_.empty() || finished_ == results_.size(); });
            if (letGo_.empty()) break;
            // A few at a time, so that the others take their share.
            letGoHeld(lock, kLetGoAtOnce);
            if (waiting_ > 0) wakeOthers();
        }
        --helping_;
    }

    // Waits until file i is done; before runs first when there is waiting to do.
    template <class Before>
    void await(size_t i, Before&& before) {
        if (done_[i].load(std::memory_order_acquire)) return;
        before();
        done_[i].wait(false, std::memory_order_acquire);
    }

    // Marks a page that was to be written as failed when a step of its writing failed.
    static void markFailed(PageResult& r, WriteResult step) {
        if (step.ok()) return;
        r.outcome = PageOutcome::WriteFailed;
        r.writeError = step.error;
    }

private:
    // Old pages larger than this are freed as they are replaced, so that holding them does
    // not keep much storage from a file system that may be short of it.
    static constexpr size_t kMostBytesHeld = size_t{256} << 10;
    // Workers putting one folder's pages in place at once at most, and the pages waiting for
    // a second one to join the first.
    static constexpr size_t kMostPlacers = 2;
    static constexpr size_t kSecondPlacerAt = 8;
    static constexpr size_t kLetGoAtOnce = 16;

    struct Waiting {
        size_t file;
        StagedFile staged;
        HeldFile old;   // the page it replaces
        HeldFile page;  // the page, once in place
        WriteResult placing;
    };
    struct Placed {
        HeldFile old, page;
    };
    struct Folder {
        std::vector<Waiting> queue;  // staged pages to put in place
        size_t placers = 0;          // workers emptying the queue
    };

    // Wakes a worker waiting for fewer pages held, or all the waiting ones when some of them
    // have no file left: the two kinds wait alike, and waking one of the wrong kind would
    // leave the other asleep.
    void wakeOthers() {
        if (helping_ > 0)
            roomy_.notify_all();
        else
            roomy_.notify_one();
    }

    // Lets go of up to most of the pages put in place, outside the lock; any left wake
    // another worker to let go of them. They count as held until their descriptors are closed.
    void letGoHeld(std::unique_lock<std::mutex>& lock, size_t most = SIZE_MAX) {
        if (letGo_.empty()) return;
        const size_t n = std::min(letGo_.size(), most);
        std::vector<Placed> placed(std::make_move_iterator(letGo_.end() - n),
                                   std::make_move_iterator(letGo_.end()));
        letGo_.resize(letGo_.size() - n);
        if (!letGo_.empty()) wakeOthers();
        lock.unlock();
        placed.clear();
        lock.lock();
        held_ -= n;
    }

    std::vector<PageResult>& results_;
    std::vector<std::atomic<bool>> done_;
    const size_t mostHeld_;
    std::mutex mutex_;
    std::condition_variable roomy_;          // fewer pages are held, some may be let go, or
                                             // every file is done
    size_t held_ = 0;                        // pages waiting, being put in place or in letGo_
    size_t waiting_ = 0;                     // workers waiting for fewer
    size_t helping_ = 0;                     // workers with no file left, letting go
    std::atomic<size_t> finished_{0};        // files done
    std::vector<Placed> letGo_;              // old pages put over and pages put in place
    std::map<std::string, Folder> folders_;  // by path
};

// The folders of a folder of pages, made as the pages need them: each once, by one worker
// while the others needing it wait, so that no page is put into a folder whose own name is
// not durable yet.
class PageFolders {
public:
    // 0 when folder is there, made now or before; otherwise the cause, said for each page.
    int make(const std::filesystem::path& folder) {
        std::lock_guard lock(mutex_);
        const auto [at, isNew] = made_.try_emplace(folder.native(), 0);
        if (isNew) at->second = MakeFolders(folder);
        return at->second;
    }

private:
    std::mutex mutex_;
    std::map<std::string, int> made_;  // by path: what making it gave
};

// One file of a batch on a worker: converted within the budget into its staged page (page,
// or beside the file when empty), which is synced and handed over to be put in place; file i
// is done when it is. The page's folder is made first, when folders is given and the file is
// there to be read.
void convertOne(MemoryBudget& budget, size_t inputLimit, Progress& progress, size_t i,
                const std::string& file, const std::filesystem::path& page, PageFolders* folders,
                const ConversionSettings& settings, const PageTemplate& pageTemplate,
                PageResult& r) {
    if (folders && IsExistingFile(file)) {
        if (const int error = folders->make(page.parent_path())) {
            r.outcome = PageOutcome::WriteFailed;
            r.page = page;
            r.writeError = error;
            return progress.finish(i);
        }
    }
    StagedFile staged;
    r = stageWithin(budget, inputLimit, file, page, settings, pageTemplate, staged);
    if (staged.staged()) {
        Progress::markFailed(r, staged.sync());
        if (r.outcome == PageOutcome::Written) return progress.place(i, std::move(staged));
    }
    progress.finish(i);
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
                lines_ += Shown(file);
                lines_ += " -> ";
                lines_ += Shown(r.page.string());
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
                SayError(PageNotWrittenMessage(Shown(r.page.string()), r.writeError));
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
    // A file or folder named that could not be looked at, said already.
    void addFailed() { ++failed_; }
    size_t written() const { return written_; }
    size_t refused() const { return refused_; }
    size_t failed() const { return failed_; }

private:
    static constexpr size_t kBuffer = 64 * 1024;
    std::string lines_;
    size_t written_ = 0, refused_ = 0, failed_ = 0;
};

// What a batch converts: the texts, in the order of the report, and their pages.
struct Texts {
    std::vector<std::string> files;
    std::vector<std::filesystem::path> pages;  // empty ones beside their texts
    size_t unlisted = 0;                       // folders that could not be read, said

    void add(std::string file, std::filesystem::path page) {
        files.push_back(std::move(file));
        pages.push_back(std::move(page));
    }
};

// "story.txt", "STORY.TXT": a text a folder given with -r stands for.
bool isTextName(const std::string& name) {
    constexpr std::string_view kExtension = ".txt";
    if (name.size() <= kExtension.size()) return false;
    const std::string_view end = std::string_view(name).substr(name.size() - kExtension.size());
    return std::equal(end.begin(), end.end(), kExtension.begin(), [](char c, char want) {
        return (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == want;
    });
}

// Adds the texts in folder and the folders in it, in the order of their names, with their
// pages at their path below the folder given (below) in outputDir, when that is given. A
// link to a folder is not followed, so the walk never loops; a link to a text counts.
void addTextsUnder(const std::filesystem::path& folder, const std::filesystem::path& below,
                   const std::filesystem::path& outputDir, Texts& texts) {
    std::error_code ec;
    std::vector<std::filesystem::directory_entry> entries;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        entries.push_back(*it);
    if (ec) {
        SayError("Не удалось прочитать папку " + Shown(folder.string()) + ": " +
                 ReadErrorCause(ec.value()));
        ++texts.unlisted;
        return;
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.path().filename().native() < b.path().filename().native();
    });
    for (const std::filesystem::directory_entry& entry : entries) {
        const std::filesystem::path name = entry.path().filename();
        std::error_code kind;
        if (entry.is_directory(kind) && !entry.is_symlink(kind)) {
            addTextsUnder(entry.path(), below / name, outputDir, texts);
        } else if (!entry.is_directory(kind) && isTextName(name.string())) {
            texts.add(entry.path().string(),
                      outputDir.empty() ? std::filesystem::path()
                                        : outputDir / PageFileNameFor((below / name).string()));
        }
    }
}

// The texts of the names given: a file as it is, with its page under its own name in
// outputDir when that is given; with recursive, a folder for its texts.
Texts textsOf(const std::vector<std::string>& names, bool recursive, const std::string& outputDir) {
    Texts texts;
    for (const std::string& name : names) {
        std::error_code ec;
        if (recursive && std::filesystem::is_directory(name, ec)) {
            addTextsUnder(name, {}, outputDir, texts);
            continue;
        }
        texts.add(name, outputDir.empty()
                            ? std::filesystem::path()
                            : std::filesystem::path(outputDir) /
                                  PageFileNameFor(std::filesystem::path(name).filename().string()));
    }
    return texts;
}

int run(const Arguments& args) {
    ConversionOptions conversion;
    std::optional<unsigned> jobs;
    std::string outputDir;
    bool recursive = false;
    for (const Arguments::Given& given : args.options) {
        const std::string_view name = given.option->name;
        std::optional<int> status;
        if (name == kJobsOption.name)
            status = TakeJobs(given, jobs);
        else if (name == "output-dir")
            outputDir = given.value;
        else if (name == "recursive")
            recursive = true;
        else
            status = conversion.take(given);
        if (status) return *status;
    }
    const unsigned workers = jobs ? *jobs : UsableCpus();
    if (args.operands.empty()) {
        SayError("Не заданы файлы: команде batch нужен хотя бы один");
        return kFailed;
    }
    const Texts texts = textsOf(args.operands, recursive, outputDir);
    const std::vector<std::string>& files = texts.files;
    const std::vector<std::filesystem::path>& pages = texts.pages;
    std::optional<PageFolders> pageFolders;
    if (!outputDir.empty()) pageFolders.emplace();

    const std::optional<ConversionSettings> named = conversion.settings();
    if (!named) return kFailed;
    const ConversionSettings& settings = *named;
    const PageTemplate pageTemplate = BuildPageTemplate();
    // The descriptors the batch holds: three at most on each worker (a text or its page, the
    // page it replaces, a folder being synced) and two for each page held between the
    // workers; the table is grown for them before any thread starts.
    const size_t ownDescriptors = kReservedDescriptors + 3 * size_t{workers};
    const size_t limit = DescriptorLimit();
    const size_t pagesHeld =
        std::min(kMostPagesHeld, limit > ownDescriptors ? (limit - ownDescriptors) / 2 : 0);
    ReserveDescriptors(ownDescriptors + 2 * pagesHeld);
    MemoryBudget budget(std::clamp(AvailableMemory() / 4, kLeastBudget, kMostBudget));
    // What one file may hold, as a read of one file alone allows it now.
    const size_t inputLimit = MemoryForInput();
    // A page that would replace one of the inputs, or that two inputs would write, is not
    // written at all: the file is reported and the rest of the batch goes on. So the workers
    // first look at every file (this thread too), this thread works out the refusals, and
    // then the workers convert. Each takes the next file and sees it through, page put in
    // place; the files share no page, so the order the pages are put in does not matter.
    // This thread reports each file in turn once its worker is done with it.
    BatchRefusals refusals(files.size());
    std::vector<int> refusedPages;
    std::atomic<size_t> nextLook{0}, looked{0};
    std::atomic<bool> lookFailed{false};
    enum Phase : int { kLooking, kConverting, kGivenUp };
    std::atomic<int> phase{kLooking};
    const auto look = [&] {
        for (size_t i; (i = nextLook.fetch_add(1)) < files.size();) {
            try {
                refusals.lookAt(i, files[i], pages[i]);
            } catch (const std::bad_alloc&) {
                lookFailed = true;
            }
            if (looked.fetch_add(1) + 1 == files.size()) looked.notify_all();
        }
    };
    std::vector<PageResult> results(files.size());
    Progress progress(results, pagesHeld);
    std::atomic<size_t> next{0};
    const auto convert = [&] {
        for (size_t i; (i = next.fetch_add(1)) < files.size();) {
            PageResult& r = results[i];
            if (refusedPages[i] != 0) {
                r.outcome = PageOutcome::WriteFailed;
                r.page = pages[i];
                if (r.page.empty()) r.page = PageFileNameFor(files[i]);
                r.writeError = refusedPages[i];
                progress.finish(i);
            } else {
                convertOne(budget, inputLimit, progress, i, files[i], pages[i],
                           pageFolders ? &*pageFolders : nullptr, settings, pageTemplate, r);
            }
        }
    };
    const auto work = [&] {
        look();
        phase.wait(kLooking);
        if (phase.load() != kConverting) return;
        convert();
        progress.helpLetGo();
    };
    Report report;
    {
        // The files go to the workers that could be started, or to this thread when none.
        const Threads pool = StartThreads(std::min<size_t>(workers, files.size()), work);
        look();
        for (size_t n; (n = looked.load()) < files.size();) looked.wait(n);
        try {
            if (lookFailed) throw std::bad_alloc();
            refusedPages = refusals.refusals();
        } catch (...) {
            phase = kGivenUp;
            phase.notify_all();
            throw;
        }
        phase = kConverting;
        phase.notify_all();
        if (pool.empty()) convert();
        for (size_t i = 0; i < files.size(); ++i) {
            // The lines so far go out while the next file is still under way.
            progress.await(i, [&report] { report.flush(); });
            report.add(files[i], results[i]);
        }
    }
    report.flush();
    for (size_t i = 0; i < texts.unlisted; ++i) report.addFailed();
    const size_t written = report.written(), refused = report.refused(), failed = report.failed();
    // A report that cannot be written (a full disk, a closed pipe) fails the run: RunProgram
    // looks at standard output last.
    std::printf("Страниц записано: %zu, отказано: %zu, ошибок: %zu\n", written, refused, failed);
    if (failed > 0) return kFailed;
    return refused > 0 ? kRefused : kDone;
}

const Subcommand kBatch(
    "batch", "[ПАРАМЕТР]... ФАЙЛ...", "страница для каждого из текстов",
    "Записывает страницу каждого ФАЙЛА рядом с ним (story.txt даёт story.htm, к имени "
    "без точки добавляется .htm) или в ПАПКУ -d в N потоков, печатает по строке на файл в "
    "заданном порядке и итог. С -r папка среди ФАЙЛОВ означает все её тексты *.txt, и во "
    "вложенных папках, а с -d их страницы ложатся в ПАПКУ под теми же путями "
    "(texts/a/b.txt из папки texts даёт ПАПКА/a/b.htm). Страница не пишется поверх одного из "
    "ФАЙЛОВ, ни одна на два файла, ни для текста, от которого преобразование отказалось.\n"
    "Код выхода: 0 — все страницы записаны, 1 — от некоторых текстов отказано, 2 — "
    "некоторых файлов нет, их не удалось прочитать, это папки или страницы не "
    "записаны.",
    kOptions, run);

}  // namespace
}  // namespace vantorel::cli
