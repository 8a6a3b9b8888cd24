// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/find.h"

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

// The needle folded, in buffer when it fits there.
std::string_view foldNeedle(std::string_view needle, char (&buffer)[64], std::string& spill) {
    char* out = buffer;
    if (needle.size() > sizeof buffer) {
        spill.resize(needle.size());
        out = spill.data();
    }
    for (size_t k = 0; k < needle.size(); ++k)
        out[k] = static_cast<char>(FoldCase(static_cast<unsigned char>(needle[k])));
    return {out, needle.size()};
}

// The byte other than first that folds to it, or -1; most tags start with "<", which has none.
int otherCaseOf(unsigned char first) {
    int other = -1;
    for (int b = 0; b < 256; ++b)
        if (b != first && FoldCase(static_cast<unsigned char>(b)) == first) other = b;
    return other;
}

}  // namespace

Pos FindIgnoreCase(std::string_view hay, std::string_view needle, Pos from, Pos to) {
    if (needle.empty() || needle.size() > hay.size()) return -1;
    if (from < 0) from = 0;
    const Pos lastStart = static_cast<Pos>(hay.size() - needle.size());
    if (to > lastStart) to = lastStart;
    if (from > to) return -1;

    char folded[64];
    std::string spill;
    const std::string_view nf = foldNeedle(needle, folded, spill);
    const unsigned char first = static_cast<unsigned char>(nf[0]);
    const int other = otherCaseOf(first);

    const char* base = hay.data();
    if (other < 0) {
        const char* p = base + from;
        const char* end = base + to + 1;
        while (p < end) {
            p = static_cast<const char*>(std::memchr(p, first, static_cast<size_t>(end - p)));
            if (!p) return -1;
            if (equalFolded(p, nf)) return p - base;
            ++p;
        }
        return -1;
    }
    for (Pos i = from; i <= to; ++i) {
        const auto c = static_cast<unsigned char>(base[i]);
        if ((c == first || c == other) && equalFolded(base + i, nf)) return i;
    }
    return -1;
}

Pos FindLastIgnoreCase(std::string_view hay, std::string_view needle, Pos from, Pos to) {
    if (needle.empty() || needle.size() > hay.size()) return -1;
    if (from < 0) from = 0;
    const Pos lastStart = static_cast<Pos>(hay.size() - needle.size());
    if (to > lastStart) to = lastStart;
    if (from > to) return -1;

    char folded[64];
    std::string spill;
    const std::string_view nf = foldNeedle(needle, folded, spill);
    const unsigned char first = static_cast<unsigned char>(nf[0]);
    const int other = otherCaseOf(first);

    const char* base = hay.data();
    if (other < 0) {
        // Backwards from to: memrchr over [from, end).
        size_t end = static_cast<size_t>(to) + 1;
        while (end > static_cast<size_t>(from)) {
            const void* hit = ::memrchr(base + from, first, end - static_cast<size_t>(from));
            if (!hit) return -1;
            const char* p = static_cast<const char*>(hit);
            if (equalFolded(p, nf)) return p - base;
            end = static_cast<size_t>(p - base);
        }
        return -1;
    }
    for (Pos i = to; i >= from; --i) {
        const auto c = static_cast<unsigned char>(base[i]);
        if ((c == first || c == other) && equalFolded(base + i, nf)) return i;
    }
    return -1;
}

}  // namespace vantorel
