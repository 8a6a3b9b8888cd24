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
    const unsigned char first = nf.first;
    const int other = nf.other;
    from = nf.from;
    to = nf.to;

    const char* base = hay.data();
    if (other < 0) {
        const char* p = base + from;
        const char* end = base + to + 1;
        while (p < end) {
            p = static_cast<const char*>(std::memchr(p, first, static_cast<size_t>(end - p)));
            if (!p) return -1;
            if (nf.at(p)) return p - base;
            ++p;
        }
        return -1;
    }
    for (Pos i = from; i <= to; ++i) {
        const auto c = static_cast<unsigned char>(base[i]);
        if ((c == first || c == other) && nf.at(base + i)) return i;
    }
    return -1;
}

Pos FindLastIgnoreCase(std::string_view hay, std::string_view needle, Pos from, Pos to) {
    const FoldedNeedle nf(hay, needle, from, to);
    if (nf.empty()) return -1;
    const unsigned char first = nf.first;
    const int other = nf.other;
    from = nf.from;
    to = nf.to;

    const char* base = hay.data();
    if (other < 0) {
        // Backwards from to: memrchr over [from, end).
        size_t end = static_cast<size_t>(to) + 1;
        while (end > static_cast<size_t>(from)) {
            const void* hit = ::memrchr(base + from, first, end - static_cast<size_t>(from));
            if (!hit) return -1;
            const char* p = static_cast<const char*>(hit);
            if (nf.at(p)) return p - base;
            end = static_cast<size_t>(p - base);
        }
        return -1;
    }
    for (Pos i = to; i >= from; --i) {
        const auto c = static_cast<unsigned char>(base[i]);
        if ((c == first || c == other) && nf.at(base + i)) return i;
    }
    return -1;
}

}  // namespace vantorel
