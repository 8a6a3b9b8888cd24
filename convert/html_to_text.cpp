#include "convert/html_to_text.h"

#include <cstring>

#include "core/big_buffer.h"
#include "core/find.h"
#include "core/program_state.h"

namespace vantorel {
namespace {

// Where the text is taken from: the first "<body" that starts after the first character.
// A page without one is taken whole, so that only the document's own text is ever kept.
std::string_view bodyOnwards(std::string_view document) {
    const Pos b = FindIgnoreCase(document, "<body", 1, static_cast<Pos>(document.size()) - 1);
    return b < 0 ? document : document.substr(static_cast<size_t>(b));
}

const char* findByte(const char* from, const char* end, char c) {
    return static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(end - from)));
}

}  // namespace

std::string HtmlToText(std::string_view document) {
    const std::string_view rest = bodyOnwards(document);
    std::string out;
    out.reserve(rest.size());  // the text never outgrows its page
    AdviseHugePages(out);
    const char* p = rest.data();
    const char* const end = p + rest.size();
    while (p < end) {
        const char* open = findByte(p, end, '<');
        if (!open) break;
        const char* close = findByte(open + 1, end, '>');
        // A "<" that no ">" follows does not open a tag: it and all after it are text.
        if (!close) break;
        out.append(p, static_cast<size_t>(open - p));
        p = close + 1;
    }
    out.append(p, static_cast<size_t>(end - p));  // the text after the last tag
    return out;
}

void ConvertHtmlToText(ProgramState& state) {
    std::string text = HtmlToText(state.editor.textView());
    state.editor.setText(text);
}

void HtmlToTextCommand(ProgramState& state) {
    if (!IsHtmlDocument(state)) {
        state.ui.showNotice(kNotHtmlMessage);
        return;
    }
    TakeUndoSnapshot(state);
    ConvertHtmlToText(state);
}

}  // namespace vantorel
