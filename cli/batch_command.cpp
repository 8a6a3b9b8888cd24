// vantorel-convert batch: text files converted into pages beside them, on several threads.
#include <atomic>
#include <charconv>
#include <cstdio>
#include <map>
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

// Files whose pages have the same name ("a.txt" and "a.text") go to one job, converted in
// the order given, so the last one wins as it would one file at a time.
struct Job {
    std::vector<size_t> files;
};

std::vector<Job> jobsFor(const std::vector<std::string>& files, size_t begin, size_t end) {
    std::vector<Job> jobs;
    std::map<std::string, size_t> jobOfPage;
    for (size_t i = begin; i < end; ++i) {
        const auto [it, fresh] = jobOfPage.emplace(PageFileNameFor(files[i]), jobs.size());
        if (fresh) jobs.emplace_back();
        jobs[it->second].files.push_back(i);
    }
    return jobs;
}

// The line printed for one file.
std::string lineFor(const std::string& file, const PageResult& r) {
    switch (r.outcome) {
        case PageOutcome::Written:
            return file + " -> " + r.page.string();
        case PageOutcome::Missing:
            return "Файл не найден: " + file;
        case PageOutcome::Unreadable:
            return CannotReadMessage(file);
        case PageOutcome::Refused:
            return file + ": " + std::string(kNotConvertibleMessage);
        case PageOutcome::WriteFailed:
            return CannotWriteMessage(r.page.string());
    }
    return file;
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
    std::vector<std::optional<StagedFile>> staged(files.size());
    size_t written = 0, refused = 0, failed = 0;
    // The files go in windows: the workers convert a window's files and stage their pages,
    // then the pages are synced and put in place one after another, in the order given.
    // Syncing a run of pages costs about as much as syncing one, where syncing each right
    // after its write would make every worker wait for the disk.
    for (size_t begin = 0; begin < files.size(); begin += kWindow) {
        const size_t end = std::min(files.size(), begin + kWindow);
        const std::vector<Job> jobs = jobsFor(files, begin, end);
        // Each file of a window is staged, and then synced, by whichever worker is free.
        std::atomic<size_t> nextJob{0}, nextSync{0};
        auto stage = [&] {
            for (size_t j; (j = nextJob.fetch_add(1)) < jobs.size();)
                for (const size_t i : jobs[j].files)
                    results[i] = StageTextFilePage(files[i], settings, pageTemplate, staged[i]);
        };
        auto sync = [&] {
            for (size_t i; (i = begin + nextSync.fetch_add(1)) < end;)
                if (staged[i] && !SyncStagedFile(*staged[i])) staged[i].reset();
        };
        runOnWorkers(std::min<size_t>(workers, jobs.size()), stage);
        runOnWorkers(std::min<size_t>(workers, end - begin), sync);
        for (size_t i = begin; i < end; ++i) {
            PageResult& r = results[i];
            if (r.outcome == PageOutcome::Written && !(staged[i] && PlaceStagedFile(*staged[i])))
                r.outcome = PageOutcome::WriteFailed;
            staged[i].reset();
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
