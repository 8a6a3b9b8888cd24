// SPDX-License-Identifier: GPL-2.0-or-later
// Times the stages of a text-to-HTML conversion on one text file held in memory: reading
// the lines, the conversion in both modes, the automatic links, and the streaming engine
// on the file's bytes as they stand.
//
// usage: text_to_html_bench FILE [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "convert/links.h"
#include "convert/page_template.h"
#include "convert/text_to_html.h"
#include "core/files.h"

namespace {

using Clock = std::chrono::steady_clock;

// Best wall time of rounds runs, in seconds.
double best(int rounds, const std::function<void()>& work) {
    double fastest = 1e100;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        work();
        fastest = std::min(fastest, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return fastest;
}

// Takes a streamed page and keeps only its length.
class CountingSink final : public vantorel::PageSink {
public:
    void write(std::string_view piece) override { bytes += piece.size(); }
    size_t bytes = 0;
};

void report(const char* stage, double seconds, size_t bytes) {
    std::printf("%-28s %8.2f ms %9.0f MB/s\n", stage, seconds * 1e3,
                static_cast<double>(bytes) / (1 << 20) / seconds);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vantorel;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [ROUNDS]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const ReadResult raw = ReadFileBytes(argv[1]);
    if (!raw.ok()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const size_t n = raw.bytes.size();
    std::string text;
    report("JoinLinesCrLf", best(rounds, [&] { text = JoinLinesCrLf(raw.bytes); }), n);

    const PageTemplate t = BuildPageTemplate();
    ConversionSettings s = DefaultSettings();
    std::string page;
    report("TextToHtmlPage paragraphs", best(rounds, [&] { TextToHtmlPage(text, s, t, page); }), n);
    int calls = 0;
    const std::function<void(int)> progress = [&calls](int) { ++calls; };
    report("  with progress", best(rounds, [&] { TextToHtmlPage(text, s, t, page, progress); }), n);
    std::string linked;
    report("MarkUpLinks",
           best(rounds,
                [&] {
                    linked = page;
                    MarkUpLinksInPlace(linked, 0);
                }),
           page.size());
    CountingSink sink;
    report("StreamTextFilePage", best(rounds, [&] { StreamTextFilePage(raw.bytes, s, t, sink); }),
           n);
    s.check2 = true;
    report("  with links", best(rounds, [&] { StreamTextFilePage(raw.bytes, s, t, sink); }), n);
    s.check2 = false;
    s.pre = true;
    report("TextToHtmlPage preformatted", best(rounds, [&] { TextToHtmlPage(text, s, t, page); }),
           n);
    report("StreamTextFilePage preformatted",
           best(rounds, [&] { StreamTextFilePage(raw.bytes, s, t, sink); }), n);
    return 0;
}
