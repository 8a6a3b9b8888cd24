// SPDX-License-Identifier: GPL-2.0-or-later
// The table of contents of any page: its edits stand in order within the page and do not
// overlap, every heading id is unique, and a page made so, made again, stays as it is. The
// first byte chooses the body tag's place (its low six bits, 64 for none) and the container's
// element (its top bit); the rest is the page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "convert/table_of_contents.h"
#include "core/find.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorel;
    if (size == 0) return 0;
    const bool modern = (data[0] & 0x80) != 0;
    const std::string_view page(reinterpret_cast<const char*>(data + 1), size - 1);
    const Pos body = FindIgnoreCase(page, "<body", 0, static_cast<Pos>(page.size()) - 1);
    const TableOfContents toc = MakeTableOfContents(page, body, modern);
    Pos end = 0;
    for (const PageEdit& e : toc.edits) {
        check(e.start >= end && e.length >= 0);
        check(e.start + e.length <= static_cast<Pos>(page.size()));
        end = e.start + e.length;
    }
    check(toc.edits.empty() || toc.headings > 0);
    std::string made(page);
    ApplyPageEdits(made, toc.edits);
    if (toc.edits.empty()) return 0;
    // Made again from the page it made, the table is the same and no heading changes.
    const TableOfContents again = MakeTableOfContents(made, body, modern);
    std::string remade = made;
    ApplyPageEdits(remade, again.edits);
    check(remade == made);
    std::set<std::string> ids;
    for (const PageEdit& e : toc.edits)
        if (e.text.starts_with(" id=\"")) check(ids.insert(e.text).second);
    return 0;
}
