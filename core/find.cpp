// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/find.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/cp1251.h"

namespace vantorel {
namespace {

bool equalFolded(const char* a, std::string_view needleFolded) {
    for (size_t k = 0; k < needleFolded.size(); ++k)
        if (FoldCase(static_cast<unsigned char>(a[k])) !=
            static_cast<unsigned char>(needleFolded[k]))
            return false;
    return true;
}

// A needle folded once, with the range of its starts in hay clamped to where it fits; empty()
// when no start is left.
struct FoldedNeedle {
    FoldedNeedle(std::string_view hay, std::string_view needle, Pos fromStart, Pos toStart)
        : from(std::max<Pos>(fromStart, 0)) {
        if (needle.empty() || needle.size() > hay.size()) return;
        to = std::min(toStart, static_cast<Pos>(hay.size() - needle.size()));
        if (from > to) return;
        char* out = buffer;
        if (needle.size() > sizeof buffer) {
            spill.resize(needle.size());
            out = spill.data();
        }
        for (size_t k = 0; k < needle.size(); ++k)
            out[k] = static_cast<char>(FoldCase(static_cast<unsigned char>(needle[k])));
        folded = {out, needle.size()};
        first = static_cast<unsigned char>(folded[0]);
        // Most tags start with "<", which has no other case.
        for (int b = 0; b < 256; ++b)
            if (b != first && FoldCase(static_cast<unsigned char>(b)) == first) other = b;
    }
    FoldedNeedle(const FoldedNeedle&) = delete;
    FoldedNeedle& operator=(const FoldedNeedle&) = delete;

    bool empty() const { return folded.empty(); }
    bool at(const char* p) const { return equalFolded(p, folded); }
    // The needle stands at p, its first byte looked at first.
    bool startsAt(const char* p) const {
        const auto c = static_cast<unsigned char>(*p);
        return (c == first || c == other) && at(p);
    }

    Pos from, to = -1;
    unsigned char first = 0;
    int other = -1;  // the byte other than first that folds to it
    std::string_view folded;
    char buffer[64];
    std::string spill;
};

}  // namespace

Pos FindIgnoreCase(std::string_view hay, std::string_view needle, Pos from, Pos to) {
    const FoldedNeedle nf(hay, needle, from, to);
    if (nf.empty()) return -1;
    const char* base = hay.data();
    if (nf.other < 0) {
        const char* p = base + nf.from;
        const char* end = base + nf.to + 1;
        while (p < end) {
            p = static_cast<const char*>(std::memchr(p, nf.first, static_cast<size_t>(end - p)));
            if (!p) return -1;
            if (nf.at(p)) return p - base;
            ++p;
        }
        return -1;
    }
    for (Pos i = nf.from; i <= nf.to; ++i)
        if (nf.startsAt(base + i)) return i;
    return -1;
}

Pos FindLastIgnoreCase(std::string_view hay, std::string_view needle, Pos from, Pos to) {
    const FoldedNeedle nf(hay, needle, from, to);
    if (nf.empty()) return -1;
    const char* base = hay.data();
    if (nf.other < 0) {
        // Backwards from the last start: memrchr over [start, end).
        const size_t start = static_cast<size_t>(nf.from);
        size_t end = static_cast<size_t>(nf.to) + 1;
        while (end > start) {
            const void* hit = ::memrchr(base + start, nf.first, end - start);
            if (!hit) return -1;
            const char* p = static_cast<const char*>(hit);
            if (nf.at(p)) return p - base;
            end = static_cast<size_t>(p - base);
        }
        return -1;
    }
    for (Pos i = nf.to; i >= nf.from; --i)
        if (nf.startsAt(base + i)) return i;
    return -1;
}

}  // namespace vantorel
