#include "convert/html_to_text.h"

#include "core/big_buffer.h"
#include "core/find.h"
#include "core/program_state.h"

namespace vantorel {

std::string_view HtmlTextSource(std::string_view document) {
    // Only the document's own text is kept: a page without a body is taken whole.
    const Pos b = FindIgnoreCase(document, "<body", 1, static_cast<Pos>(document.size()) - 1);
    return b < 0 ? document : document.substr(static_cast<size_t>(b));
}

std::string HtmlToText(std::string_view document) {
    const std::string_view source = HtmlTextSource(document);
    std::string out;
    out.reserve(source.size());  // the text never outgrows its page
    AdviseHugePages(out);
    ForEachRunBetweenTags(source, [&out](std::string_view run) { out.append(run); });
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
