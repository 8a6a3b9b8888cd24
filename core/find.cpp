#include "core/find.h"

#include <cstring>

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

}  // namespace

Pos FindIgnoreCase(std::string_view hay, std::string_view needle, Pos from, Pos to) {
    if (needle.empty() || needle.size() > hay.size()) return -1;
    if (from < 0) from = 0;
    const Pos lastStart = static_cast<Pos>(hay.size() - needle.size());
    if (to > lastStart) to = lastStart;
    if (from > to) return -1;

    char folded[64];
    std::string needleFolded;
    std::string_view nf;
    if (needle.size() <= sizeof folded) {
        for (size_t k = 0; k < needle.size(); ++k)
            folded[k] = static_cast<char>(FoldCase(static_cast<unsigned char>(needle[k])));
        nf = std::string_view(folded, needle.size());
    } else {
        needleFolded.resize(needle.size());
        for (size_t k = 0; k < needle.size(); ++k)
            needleFolded[k] = static_cast<char>(FoldCase(static_cast<unsigned char>(needle[k])));
        nf = needleFolded;
    }

    const unsigned char first = static_cast<unsigned char>(nf[0]);
    // The byte that folds to `first` other than itself, if any; most tags start with "<".
    int other = -1;
    for (int b = 0; b < 256; ++b)
        if (b != first && FoldCase(static_cast<unsigned char>(b)) == first) other = b;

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

}  // namespace vantorel
