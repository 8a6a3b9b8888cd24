// SPDX-License-Identifier: GPL-2.0-or-later
// Paragraph layout recognition on any bytes, against a plain model of the rules that
// convert/paragraph_layout.h states: the lines cut with find_first_of, every line of the
// window read. So the fast line scan and the early end of an indented text are checked
// both. The first byte, when odd, puts the rest of the input after so many lines of filler
// that it meets the window's end, the second byte saying where.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "convert/paragraph_layout.h"

namespace {

using vantorel::kLayoutWindow;
using vantorel::ParagraphLayout;

void check(bool ok) {
    if (!ok) std::abort();
}

constexpr std::string_view kBlanks = " \t";

// The lines that begin in the window, without their breaks.
std::vector<std::string_view> windowLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < text.size() && start < kLayoutWindow;) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    return lines;
}

bool isEmpty(std::string_view line) {
    return line.find_first_not_of(kBlanks) == std::string_view::npos;
}

std::string_view trimmed(std::string_view line) {
    return line.substr(0, line.find_last_not_of(kBlanks) + 1);
}

bool endsSentence(std::string_view line) {
    const std::string_view t = trimmed(line);
    const size_t mark = t.find_last_not_of("\"')]\xBB\x94");
    return mark != std::string_view::npos &&
           std::string_view(".!?\x85").find(t[mark]) != std::string_view::npos;
}

bool isParagraphLine(std::string_view line) {
    const std::string_view t = trimmed(line);
    const std::string_view words = t.substr(t.find_first_not_of(kBlanks));
    return t.size() > 80 ||
           (endsSentence(line) && words.find_first_of(kBlanks) != std::string_view::npos);
}

ParagraphLayout modelLayout(const std::vector<std::string_view>& lines) {
    int blocks = 0, sentenceBlocks = 0, nonEmpty = 0, continuations = 0, indents = 0;
    int paragraphLines = 0;
    bool indented = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (isEmpty(lines[i])) continue;
        const bool lead = kBlanks.find(lines[i][0]) != std::string_view::npos;
        const bool first = i == 0 || isEmpty(lines[i - 1]);
        const bool last = i + 1 == lines.size() || isEmpty(lines[i + 1]);
        ++nonEmpty;
        indented |= lead;
        paragraphLines += isParagraphLine(lines[i]);
        if (!first) {
            ++continuations;
            indents += lead;
        }
        if (last) {
            ++blocks;
            sentenceBlocks += endsSentence(lines[i]);
        }
    }
    if (blocks >= 3 && nonEmpty <= 24 * blocks && 2 * sentenceBlocks >= blocks && indents < 32 &&
        (indents == 0 || 20 * indents < continuations))
        return ParagraphLayout::Blank;
    if (blocks <= 1 && !indented && nonEmpty >= 3 && 2 * paragraphLines > nonEmpty)
        return ParagraphLayout::Lines;
    return ParagraphLayout::Indent;
}

bool modelHasEmptyLineBetween(const std::vector<std::string_view>& lines) {
    bool seen = false, empty = false;
    for (const auto line : lines) {
        if (isEmpty(line)) {
            empty = seen;
        } else {
            if (empty) return true;
            seen = true;
        }
    }
    return false;
}

// Lines of paragraphs that end less than back + 93 bytes before the window's end.
std::string_view filler(size_t back) {
    static const std::string kLine = std::string(90, 'x') + ".\r\n";
    static const std::string kFiller = [] {
        std::string text;
        while (text.size() < kLayoutWindow) text += kLine;
        return text;
    }();
    return std::string_view(kFiller).substr(
        0, (kLayoutWindow - back - 1) / kLine.size() * kLine.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string text;
    if (input.size() >= 2 && (input[0] & 1)) {
        text = std::string(filler(static_cast<unsigned char>(input[1])));
        text.append(input.substr(2));
    } else {
        text = input;
    }
    const auto lines = windowLines(text);
    check(vantorel::RecogniseParagraphLayout(text) == modelLayout(lines));
    const ParagraphLayout insisted =
        vantorel::ParagraphLayoutFor(vantorel::ParagraphConvention::Blank, text);
    check(insisted ==
          (modelHasEmptyLineBetween(lines) ? ParagraphLayout::Blank : ParagraphLayout::Lines));
    check(vantorel::ParagraphLayoutFor(vantorel::ParagraphConvention::Indent, text) ==
          ParagraphLayout::Indent);
    return 0;
}
