// SPDX-License-Identifier: GPL-2.0-or-later
// Link markup on any bytes, against a plain rendering of the rule on the editor: find the
// prefix, find the nearer blank or "<" from 9 characters on (or take the end of the text),
// and the nearer "&lt;" or "&gt;" before it from 9 characters on; drop the sentence
// punctuation and closing quotes at the end (a ")" only without a "(" before it), never the
// prefix; replace the selection by the link, and search on right after it; an address at the
// first character is left as it is and the search goes on after it. The first byte picks
// the prefix and the start position.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "convert/links.h"
#include "core/text_buffer.h"

namespace {

std::string reference(std::string_view text, std::string_view prefix, vantorel::Pos start) {
    using vantorel::Pos;
    vantorel::TextBuffer e{std::string(text)};
    for (Pos from = start;;) {
        const Pos a = e.find(prefix, from, e.textLength() - 1);
        if (a == -1) break;
        const Pos s = e.find(" ", a + 9, e.textLength() - 1);
        const Pos t = e.find("<", a + 9, e.textLength() - 1);
        Pos end = e.textLength();
        if (s >= 0 && t >= 0)
            end = std::min(s, t);
        else if (s >= 0)
            end = s;
        else if (t >= 0)
            end = t;
        const std::string all = e.text();
        for (const char* reference : {"&lt;", "&gt;"}) {  // as written: letter case counts
            const size_t r = all.find(reference, static_cast<size_t>(a) + 9);
            if (r != std::string::npos && static_cast<Pos>(r) < end) end = static_cast<Pos>(r);
        }
        const auto dropped = [&](Pos at) {
            const std::string_view ends = ".,;:!?\"'\xBB\x93\x94\x92";
            const char c = all[static_cast<size_t>(at)];
            if (ends.find(c) != std::string_view::npos) return true;
            return c == ')' &&
                   all.substr(static_cast<size_t>(a), static_cast<size_t>(at - a)).find('(') ==
                       std::string::npos;
        };
        while (end - a > static_cast<Pos>(prefix.size()) && dropped(end - 1)) --end;
        if (a == 0) {  // never linked; the search goes on after it
            from = end;
            continue;
        }
        e.setSelectionStart(a);
        e.setSelectionLength(end - a);
        const std::string link = vantorel::LinkFor(e.selectedText());
        e.replaceSelection(link);
        from = a + static_cast<Pos>(link.size());
    }
    return e.text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorel;
    if (size == 0) return 0;
    const std::string_view prefix = kLinkPrefixes[data[0] % 3];
    const Pos start = static_cast<Pos>(data[0] / 3) - 2;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (MarkUpLinksInText(text, prefix, start) != reference(text, prefix, start)) std::abort();
    return 0;
}
