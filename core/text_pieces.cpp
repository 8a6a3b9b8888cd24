// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/text_pieces.h"

#include <algorithm>

#include "core/find.h"

namespace vantorel {
namespace {

// Reads and searches a text held in two runs as if the runs were joined. A find covers up to three
// separate ranges of starting positions, in the order of its direction: wholly in the first run,
// across the seam, wholly in the second. Only the seam needs a copy, the few bytes SeamOf joins;
// each range goes to the same one-run finder, and the result is shifted back to a joined position.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The part of the joined text around the seam where a needle of n bytes (n > 0) could lie
// across it: n - 1 bytes on either side, and the joined position of its first byte.
struct TextSeam {
    std::string bytes;
    Pos start = 0;
};

// For n = 3, "abcd" and "efgh" give "cdef" with start 2. With at most n - 1 bytes from a side, no
// match can lie wholly in one run. An n of 0 would make n - 1 wrap around.
TextSeam SeamOf(const TextPieces& t, size_t n) {
    TextSeam s;
    const size_t before = std::min(n - 1, t.first.size());
    const size_t after = std::min(n - 1, t.second.size());
    s.start = static_cast<Pos>(t.first.size() - before);
    s.bytes.reserve(before + after);
    s.bytes.append(t.first.substr(t.first.size() - before));
    s.bytes.append(t.second.substr(0, after));
    return s;
}

}  // namespace

char TextPieces::at(Pos p) const {
    if (p < 0) return '\0';
    const auto i = static_cast<size_t>(p);
    if (i < first.size()) return first[i];
    if (i - first.size() < second.size()) return second[i - first.size()];
    return '\0';
}

void TextPieces::appendRange(Pos start, Pos length, std::string& out) const {
    // The end is reckoned before start is clamped, so bytes asked for ahead of the text use up
    // length: start -2 with length 5 gives the first 3 bytes.
    const Pos end = std::clamp<Pos>(start + std::max<Pos>(length, 0), 0, size());
    start = std::clamp<Pos>(start, 0, end);
    const Pos split = static_cast<Pos>(first.size());
    if (start < split)
        out.append(first.substr(static_cast<size_t>(start),
                                static_cast<size_t>(std::min(end, split) - start)));
    // With split 4, start 2 and length 5, the first run gives its bytes 2 and 3 and the second its
    // first 3.
    if (end > split) {
        const Pos from = std::max(start, split) - split;
        out.append(
            second.substr(static_cast<size_t>(from), static_cast<size_t>(end - split - from)));
    }
}

std::string TextPieces::range(Pos start, Pos length) const {
    std::string out;
    appendRange(start, length, out);
    return out;
}

bool TextPieces::startsWithAt(Pos pos, std::string_view prefix) const {
    if (pos < 0 || pos + static_cast<Pos>(prefix.size()) > size()) return false;
    for (size_t k = 0; k < prefix.size(); ++k)
        if (lowerAscii(at(pos + static_cast<Pos>(k))) != lowerAscii(prefix[k])) return false;
    return true;
}

Pos TextPieces::find(std::string_view t, Pos from, Pos to) const {
    return findWith(FindIgnoreCase, t, from, to);
}

Pos TextPieces::findLast(std::string_view t, Pos from, Pos to) const {
    return findLastWith(FindLastIgnoreCase, t, from, to);
}

Pos TextPieces::findWith(RunFinder inRun, std::string_view t, Pos from, Pos to) const {
    if (second.empty()) return inRun(first, t, from, to);
    if (t.empty()) return -1;
    if (from < 0) from = 0;
    const Pos split = static_cast<Pos>(first.size());
    const Pos n = static_cast<Pos>(t.size());
    // Wholly in the first run, then across the seam, then wholly in the second run.
    if (from < split) {
        const Pos r = inRun(first, t, from, to);
        if (r >= 0) return r;
    }
    if (n > 1 && to >= split - n + 1 && from < split) {
        const TextSeam s = SeamOf(*this, t.size());
        // A match across the seam starts between split - n + 1 and split - 1: for split 4 and n 3
        // that is 2 to 3, or 0 to 1 within the seam's bytes.
        const Pos r = inRun(s.bytes, t, std::max(from, split - n + 1) - s.start,
                            std::min(to, split - 1) - s.start);
        if (r >= 0) return r + s.start;
    }
    if (to < split) return -1;
    const Pos r = inRun(second, t, std::max<Pos>(from - split, 0), to - split);
    return r < 0 ? -1 : r + split;
}

Pos TextPieces::findLastWith(RunFinder inRun, std::string_view t, Pos from, Pos to) const {
    if (second.empty()) return inRun(first, t, from, to);
    if (t.empty()) return -1;
    if (from < 0) from = 0;
    const Pos split = static_cast<Pos>(first.size());
    const Pos n = static_cast<Pos>(t.size());
    // The ranges are tried from the back, so the first hit is the last match in the text.
    if (to >= split) {
        const Pos r = inRun(second, t, std::max<Pos>(from - split, 0), to - split);
        if (r >= 0) return r + split;
    }
    if (n > 1 && to >= split - n + 1 && from < split) {
        const TextSeam s = SeamOf(*this, t.size());
        const Pos r = inRun(s.bytes, t, std::max(from, split - n + 1) - s.start,
                            std::min(to, split - 1) - s.start);
        if (r >= 0) return r + s.start;
    }
    if (from >= split) return -1;
    return inRun(first, t, from, std::min(to, split - 1));
}

}  // namespace vantorel
