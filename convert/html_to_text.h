// HTML to text: keeps what stands between the tags of a page's body.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace vantorel {

struct ProgramState;

inline constexpr std::string_view kNotHtmlMessage = "Этот текст не является текстом HTML!";

// Where the text is taken from: document from its first "<body" after the first character
// (letter case ignored), or the whole document when there is none.
std::string_view HtmlTextSource(std::string_view document);

// The runs of text between the tags of source, a tag being from "<" to the next ">": calls
// sink(std::string_view) with each in order, every run a non-empty part of source itself.
// Text after the last tag and a "<" without a later ">" are kept.
template <class Sink>
void ForEachRunBetweenTags(std::string_view source, Sink&& sink) {
    const char* p = source.data();
    const char* const end = p + source.size();
    while (p < end) {
        const auto* open =
            static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
        if (!open) break;
        const auto* close = static_cast<const char*>(
            std::memchr(open + 1, '>', static_cast<size_t>(end - open - 1)));
        // A "<" that no ">" follows does not open a tag: it and all after it are text.
        if (!close) break;
        if (open > p) sink(std::string_view(p, static_cast<size_t>(open - p)));
        p = close + 1;
    }
    if (p < end) sink(std::string_view(p, static_cast<size_t>(end - p)));  // after the last tag
}

// The engine, as the runs of text it keeps: those of HtmlTextSource(document). A caller can
// so write the text out without building it.
template <class Sink>
void ForEachTextSpan(std::string_view document, Sink&& sink) {
    ForEachRunBetweenTags(HtmlTextSource(document), sink);
}

// The engine's whole text: the runs of ForEachTextSpan joined.
std::string HtmlToText(std::string_view document);

// Replaces the editor's page by its text.
void ConvertHtmlToText(ProgramState& state);

// The "Html-->Text" button and its hidden menu item: snapshot and convert when the document
// is HTML, otherwise the message.
void HtmlToTextCommand(ProgramState& state);

}  // namespace vantorel
