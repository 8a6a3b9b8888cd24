// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes are a document: the reader never crashes, never reads out of range, and what it
// gives back keeps its promises (valid UTF-8, no empty runs, neighbouring runs differ).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/rtf_reader.h"
#include "core/web_addresses.h"

namespace {

bool isValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const size_t len = b < 0x80             ? 1
                           : (b & 0xE0) == 0xC0 ? 2
                           : (b & 0xF0) == 0xE0 ? 3
                           : (b & 0xF8) == 0xF0 ? 4
                                                : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto doc = vantorel::ReadRtf(bytes);
    size_t total = 0;
    for (const auto& paragraph : doc.paragraphs) {
        for (size_t i = 0; i < paragraph.runs.size(); ++i) {
            const auto& run = paragraph.runs[i];
            check(!run.text.empty());
            check(isValidUtf8(run.text));
            if (i > 0) check(!(paragraph.runs[i - 1].format == run.format));
            total += run.text.size();
        }
        const std::string text = paragraph.text();
        size_t last = 0;
        for (const auto& r : vantorel::FindWebAddresses(text)) {
            check(r.begin >= last && r.begin < r.end && r.end <= text.size());
            last = r.end;
        }
    }
    // A byte gives at most one character of at most four UTF-8 bytes.
    check(total <= 4 * size);
    check(doc.paragraphs.size() <= size + 1);
    return 0;
}
