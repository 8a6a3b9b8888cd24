#include "markup/paragraph_structure.h"

#include <filesystem>
#include <optional>

#include "convert/background.h"
#include "core/files.h"
#include "core/program_state.h"
#include "core/text.h"
#include "markup/element_location.h"

namespace vantorel {
namespace {

constexpr std::string_view kParagraphClose = "</p>";
constexpr std::string_view kPreOpen = "<pre>";
constexpr std::string_view kPreClose = "</pre>";

// Appends s to out with every occurrence of t left out, the text around each kept. One
// forward pass: text that comes together where t was is not searched again.
void appendWithout(std::string& out, std::string_view s, std::string_view t) {
    for (size_t i = s.find(t); i != std::string_view::npos; i = s.find(t)) {
        out.append(s.substr(0, i));
        s.remove_prefix(i + t.size());
    }
    out.append(s);
}

// Appends s with its paragraph tags dropped but the first, which stays as it is in paragraph
// mode and becomes "<pre>" in author format mode, so that text before it (a body tag, a
// heading) stays outside the block. Every tag that begins with "<p" counts, "<pre>"
// included. A "<p" with no ">" after it ends the pass, and the text from it on is carried
// over as it stands. Returns the number of tags met.
int dropParagraphTags(std::string& out, std::string_view s, JoinMode mode) {
    int tags = 0;
    for (;;) {
        const Pos k = TextPos(s, "<p");
        if (k < 0) break;
        out.append(LeftPart(s, k - 1));
        s = TailFrom(s, k);
        const Pos g = CharPos(s, '>');
        if (g < 0) break;
        if (tags == 0) out.append(mode == JoinMode::Paragraph ? LeftPart(s, g) : kPreOpen);
        s = TailFrom(s, g + 1);
        ++tags;
    }
    out.append(s);
    return tags;
}

}  // namespace

JoinedStretch JoinStretch(std::string_view stretch, JoinMode mode, bool closedAfter) {
    JoinedStretch result;
    std::string tagged;  // the stretch with its paragraph tags dropped
    tagged.reserve(stretch.size() + kPreOpen.size());
    if (mode == JoinMode::AuthorFormat) {
        std::string withoutPre;
        appendWithout(withoutPre, stretch, kPreClose);
        result.paragraphTags = dropParagraphTags(tagged, withoutPre, mode);
    } else {
        result.paragraphTags = dropParagraphTags(tagged, stretch, mode);
    }
    if (result.paragraphTags < 2) return result;

    const std::string_view closing = mode == JoinMode::AuthorFormat ? kPreClose : kParagraphClose;
    std::string_view body = tagged;
    std::string_view rest;  // after the "</p>" that becomes the block's closing tag
    if (!closedAfter) {
        const size_t last = body.rfind(kParagraphClose);
        if (last != std::string_view::npos) {
            rest = body.substr(last + kParagraphClose.size());
            body = body.substr(0, last);
        }
    }
    result.text.reserve(tagged.size() + closing.size());
    appendWithout(result.text, body, kParagraphClose);
    if (closedAfter) {
        // The "</p>" after the stretch closes a joined paragraph; a preformatted block gets
        // its own closing tag in that "</p>"'s place.
        if (mode == JoinMode::AuthorFormat) result.text.append(closing);
    } else if (body.size() != tagged.size()) {
        result.text.append(closing).append(rest);
    }
    return result;
}

void JoinParagraphs(ProgramState& state, JoinMode mode) {
    Editor& editor = state.editor;
    const Pos selectionLength = editor.selectionLength();
    if (selectionLength == 0) {
        state.ui.showNotice(kNothingToJoinMessage);
        return;
    }
    TakeUndoSnapshot(state);
    const Pos selectionEnd = editor.selectionStart() + selectionLength;
    // With no paragraph or body tag before the cursor there is no stretch to join.
    const std::optional<Stretch> stretch =
        JoinedParagraphsStretch(editor, editor.selectionStart(), selectionEnd);
    if (!stretch || stretch->start < state.BodyStart) return;
    // A stretch that stops before the end of the text stops at a "</p>".
    const bool closedAfter = stretch->end() < editor.textLength();
    const JoinedStretch joined = JoinStretch(SelectStretch(editor, *stretch), mode, closedAfter);
    if (joined.paragraphTags < 2) {
        state.ui.showNotice(kTooFewParagraphsMessage);
        return;
    }
    if (mode == JoinMode::AuthorFormat && closedAfter)
        editor.setSelectionLength(stretch->length + static_cast<Pos>(kParagraphClose.size()));
    editor.replaceSelection(joined.text);
}

void SplitParagraph(ProgramState& state) {
    Editor& editor = state.editor;
    const Pos cursor = editor.selectionStart();
    if (cursor < state.BodyStart + 5) {
        state.ui.showNotice(kSplitPlaceMessage);
        return;
    }
    TakeUndoSnapshot(state);
    editor.setSelectionStart(cursor);
    editor.replaceSelection("</p><p>");
}

std::string PictureBlock(std::string_view wrapper, std::string_view pathCp1251) {
    std::string out;
    out.reserve(wrapper.size() + pathCp1251.size() + 32);
    out.append(wrapper).append("<img src=\"");
    for (const char c : pathCp1251) {
        if (c == '"')
            out.append("&quot;");
        else
            out.push_back(c);
    }
    out.append("\"></div>").append(LineBreak);
    return out;
}

void InsertPicture(ProgramState& state, std::string_view wrapper) {
    Editor& editor = state.editor;
    const Pos cursor = editor.selectionStart();
    // The block goes before the paragraph (or body) tag before the cursor; with neither
    // there is no place for it.
    const Pos place = FindLastTagBefore(editor, "<p", cursor);
    if (cursor < state.BodyStart + 5 || place < 0) {
        state.ui.showNotice(kPicturePlaceMessage);
        return;
    }
    TakeUndoSnapshot(state);
    const FileDialogResult chosen =
        state.ui.runFileDialog(FileDialogMode::Open, kPictureFileFilter);
    // The block holds one picture: a choice of several files (folder and names separated
    // by CR) inserts nothing.
    if (!chosen.confirmed || chosen.text.empty() || chosen.text.find('\r') != std::string::npos)
        return;
    const std::string path = PathToCp1251(std::filesystem::path(chosen.text));
    editor.setSelectionStart(place);
    editor.replaceSelection(PictureBlock(wrapper, path));
}

}  // namespace vantorel
