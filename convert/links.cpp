#include "convert/links.h"

#include <cstring>
#include <utility>
#include <vector>

#include "core/find.h"
#include "core/program_state.h"

namespace vantorel {
namespace {

constexpr std::string_view kLinkOpen = "<a href=\"";
constexpr std::string_view kLinkMiddle = "\">";
constexpr std::string_view kLinkClose = "</a>";
constexpr size_t kLinkExtra = kLinkOpen.size() + kLinkMiddle.size() + kLinkClose.size();

// The end of an address is looked for from this many characters after its start, so a blank
// or "<" among its first characters does not end it.
constexpr size_t kAddressEndSearchOffset = 9;

// 0-based index just after the address that starts at a: the first blank or "<" from
// a + 9 on, or the end of the text. One scan finds the nearer of the two.
size_t addressEnd(std::string_view text, size_t a) {
    for (size_t i = a + kAddressEndSearchOffset; i < text.size(); ++i)
        if (text[i] == ' ' || text[i] == '<') return i;
    return text.size();
}

// The addresses to link, as half-open [begin, end) byte ranges in the text as it stands.
// Each search after the first begins where the address before it ended, which is right
// after its link in the rewritten text.
std::vector<std::pair<size_t, size_t>> findAddresses(std::string_view text, std::string_view prefix,
                                                     Pos start) {
    std::vector<std::pair<size_t, size_t>> found;
    const Pos last = static_cast<Pos>(text.size()) - 1;
    for (Pos from = start;;) {
        const Pos a = FindIgnoreCase(text, prefix, from, last);
        if (a <= 0) break;  // none, or at the very first character, which is never linked
        const size_t end = addressEnd(text, static_cast<size_t>(a));
        found.emplace_back(static_cast<size_t>(a), end);
        from = static_cast<Pos>(end);
    }
    return found;
}

// Links every address in place; returns the position just after the last link made, 0 when
// there was none.
size_t linkAddresses(std::string& text, std::string_view prefix, Pos start) {
    const auto found = findAddresses(text, prefix, start);
    if (found.empty()) return 0;
    size_t grown = text.size();
    for (const auto& [begin, end] : found) grown += (end - begin) + kLinkExtra;

    // Rewrite from the back: every piece moves up by the growth of the links before it, so
    // nothing is overwritten before it has been moved.
    size_t src = text.size();
    const size_t growth = grown - src;
    text.resize(grown);
    char* const d = text.data();
    size_t dst = grown;
    const auto put = [&](const char* from, size_t n) {
        dst -= n;
        std::memmove(d + dst, from, n);
    };
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        const auto [begin, end] = *it;
        put(d + end, src - end);
        put(kLinkClose.data(), kLinkClose.size());
        put(d + begin, end - begin);
        put(kLinkMiddle.data(), kLinkMiddle.size());
        put(d + begin, end - begin);
        put(kLinkOpen.data(), kLinkOpen.size());
        src = begin;
    }
    return found.back().second + growth;
}

}  // namespace

std::string LinkFor(std::string_view address) {
    std::string link;
    link.reserve(2 * address.size() + kLinkExtra);
    link.append(kLinkOpen);
    link.append(address);
    link.append(kLinkMiddle);
    link.append(address);
    link.append(kLinkClose);
    return link;
}

bool MarkUpLinksInPlace(std::string& text, std::string_view prefix, Pos start) {
    return linkAddresses(text, prefix, start) != 0;
}

std::string MarkUpLinksInText(std::string_view text, std::string_view prefix, Pos start) {
    std::string out(text);
    MarkUpLinksInPlace(out, prefix, start);
    return out;
}

void MarkUpLinks(Editor& editor, std::string_view prefix, Pos start) {
    std::string text = editor.text();
    const size_t caret = linkAddresses(text, prefix, start);
    if (caret == 0) return;
    editor.setText(text);
    // As after replacing each address in turn: the caret stands after the last link.
    editor.setSelectionStart(static_cast<Pos>(caret));
}

void MakeLinkFromSelection(ProgramState& state, std::string_view message) {
    const std::string selected = state.editor.selectedText();
    if (selected.empty()) {
        state.ui.showNotice(message);
        return;
    }
    TakeUndoSnapshot(state);
    state.editor.replaceSelection(LinkFor(selected));
}

}  // namespace vantorel
