// vantorel-convert batch: text files converted into pages beside them, on several threads.
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli.h"
#include "convert/page_template.h"
#include "convert/text_files.h"
#include "convert/text_to_html.h"

namespace vantorel::cli {
namespace {

constexpr const char* kUsage = "batch [--settings FILE] [-j N] FILE...";
constexpr unsigned kMaxWorkers = 256;

// Files whose pages have the same name ("a.txt" and "a.text") go to one job, converted in
// the order given, so the last one wins as it would one file at a time.
struct Job {
    std::vector<size_t> files;
};

std::vector<Job> jobsFor(const std::vector<std::string>& files) {
    std::vector<Job> jobs;
    std::map<std::string, size_t> jobOfPage;
    for (size_t i = 0; i < files.size(); ++i) {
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

// Results arrive from the workers in any order and are printed in the order of the files.
class OrderedResults {
public:
    explicit OrderedResults(size_t n) : results_(n), done_(n, false) {}
    void put(size_t i, PageResult r) {
        {
            std::lock_guard lock(mutex_);
            results_[i] = std::move(r);
            done_[i] = true;
        }
        ready_.notify_one();
    }
    const PageResult& wait(size_t i) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return done_[i]; });
        return results_[i];
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<PageResult> results_;
    std::vector<bool> done_;
};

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
    const std::vector<Job> jobs = jobsFor(files);
    OrderedResults results(files.size());
    std::atomic<size_t> nextJob{0};
    auto work = [&] {
        for (size_t j; (j = nextJob.fetch_add(1)) < jobs.size();)
            for (const size_t i : jobs[j].files)
                results.put(i, ConvertTextFileToPage(files[i], settings, pageTemplate));
    };
    std::vector<std::jthread> pool;
    const size_t threads = std::min<size_t>(workers, jobs.size());
    pool.reserve(threads);
    for (size_t t = 0; t < threads; ++t) pool.emplace_back(work);

    size_t written = 0, refused = 0, failed = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const PageResult& r = results.wait(i);
        const std::string line = lineFor(files[i], r);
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
        std::fprintf(r.outcome == PageOutcome::Written ? stdout : stderr, "%s\n", line.c_str());
    }
    pool.clear();
    std::fprintf(stdout, "Страниц записано: %zu, отказано: %zu, ошибок: %zu\n", written, refused,
                 failed);
    std::fflush(stdout);
    if (failed > 0) return kFailed;
    return refused > 0 ? kRefused : kDone;
}

const Subcommand kBatch("batch", kUsage, run);

}  // namespace
}  // namespace vantorel::cli
