// SPDX-License-Identifier: GPL-2.0-or-later
// Times the recognition of a text's paragraph layout against the conversion of the same text,
// on a text file in three shapes: as it stands (paragraphs begun by an indent, as
// make_russian_text.py writes them), a paragraph a line between empty lines, and a paragraph
// a line; each whole and cut to its first 256 KB and 20 KB.
//
// usage: paragraph_layout_bench FILE [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "convert/page_template.h"
#include "convert/paragraph_layout.h"
#include "convert/text_to_html.h"
#include "core/files.h"

namespace {

using Clock = std::chrono::steady_clock;

// Best time of one call over rounds rounds, each as many calls as fill a few milliseconds.
double bestCall(int rounds, const std::function<void()>& work) {
    int calls = 1;
    for (;;) {
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i) work();
        if (Clock::now() - start > std::chrono::milliseconds(5) || calls >= (1 << 20)) break;
        calls *= 2;
    }
    double fastest = 1e100;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i) work();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        fastest = std::min(fastest, seconds / calls);
    }
    return fastest;
}

// The paragraphs of an indented text (CR LF), each made one line: a paragraph begins at a
// line begun by a blank or after an empty line. between goes after each paragraph's line.
std::string reshaped(std::string_view text, std::string_view between) {
    std::string out;
    bool open = false;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 2;
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string_view::npos || first > 0) {
            if (open) out.append("\r\n").append(between);
            open = false;
            if (first == std::string_view::npos) continue;
        }
        line.remove_prefix(first);
        if (open) out += ' ';
        out.append(line);
        open = true;
    }
    if (open) out.append("\r\n");
    return out;
}

// The first bytes of text, up to the end of the line they end in.
std::string_view cut(std::string_view text, size_t bytes) {
    if (bytes >= text.size()) return text;
    const size_t end = text.find("\r\n", bytes);
    return end == std::string_view::npos ? text : text.substr(0, end + 2);
}

const char* nameOf(vantorel::ParagraphLayout layout) {
    constexpr const char* kNames[] = {"Indent", "Blank", "Lines"};
    return kNames[static_cast<int>(layout)];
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
    const std::string indented = JoinLinesCrLf(raw.bytes);
    const struct {
        const char* name;
        std::string text;
    } shapes[] = {
        {"indented", indented},
        {"empty lines between", reshaped(indented, "\r\n")},
        {"a paragraph a line", reshaped(indented, "")},
    };
    const PageTemplate t = BuildPageTemplate();
    const ConversionSettings s = DefaultSettings();
    std::printf("%-20s %9s %-7s %11s %12s %13s %7s\n", "text", "KB", "layout", "recognise",
                "MB/s of 256K", "convert", "share");
    for (const auto& shape : shapes)
        for (const size_t size : {size_t{20} << 10, kLayoutWindow, shape.text.size()}) {
            const std::string_view text = cut(shape.text, size);
            ParagraphLayout layout{};
            const double recognise =
                bestCall(rounds, [&] { layout = RecogniseParagraphLayout(text); });
            std::string page;
            const double convert = bestCall(rounds, [&] { TextToHtmlPage(text, s, t, page); });
            const double window = static_cast<double>(std::min(text.size(), kLayoutWindow));
            std::printf("%-20s %9zu %-7s %8.2f us %12.0f %10.2f us %6.2f%%\n", shape.name,
                        text.size() >> 10, nameOf(layout), recognise * 1e6,
                        window / (1 << 20) / recognise, convert * 1e6, 100 * recognise / convert);
        }
    return 0;
}
