// SPDX-License-Identifier: GPL-2.0-or-later
// The preview pane's marked page on any bytes: the page with only insertions, the marks and
// the quotes put around stylesheet addresses; the marks in order, inside the page, one
// reference of the mark's character each.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "commands/document_commands.h"

namespace {

size_t occurrences(std::string_view text, std::string_view what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    using namespace vantorel;
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    const size_t spacing = size > 0 ? data[0] % 8 : 0;
    const MarkedPreviewPage marked = MarkPreviewPage(page, spacing);
    const std::string_view out = marked.page;
    for (size_t i = 0; i < marked.marks.size(); ++i)
        if (marked.marks[i] >= page.size() || (i > 0 && marked.marks[i] <= marked.marks[i - 1]))
            std::abort();
    // Nothing of the page is lost or changed: it is what is left of the output.
    size_t matched = 0;
    for (size_t at = 0; at < out.size() && matched < page.size(); ++at)
        if (out[at] == page[matched]) ++matched;
    if (matched != page.size()) std::abort();
    const size_t markBytes = marked.marks.size() * kPreviewMark.size();
    if (out.size() < page.size() + markBytes) std::abort();
    const size_t quotes = out.size() - page.size() - markBytes;
    if (quotes % 2 != 0 || occurrences(out, "\"") != occurrences(page, "\"") + quotes) std::abort();
    if (occurrences(out, kPreviewMark) != occurrences(page, kPreviewMark) + marked.marks.size())
        std::abort();
    return 0;
}
