#include "convert/background.h"

#include <filesystem>

#include "core/files.h"
#include "core/program_state.h"
#include "core/text.h"

namespace vantorel {
namespace {

std::string bgColorAttribute(std::string_view color) {
    std::string a = "bgcolor=\"";
    a += color;
    a += '"';
    return a;
}

// The position of "</style>" that closes the stylesheet, or -1: the background rule is looked
// for only before it, so that a "body {" in the page's own text is never taken for the rule.
Pos styleEnd(const Editor& editor) { return editor.find("</style>", 1, editor.textLength() - 1); }

// Puts rule in place of the stylesheet's background rule, or just before its end when it has
// none. Returns without a change when the page has no stylesheet end, or when the old rule is
// never closed by "}" inside the stylesheet.
void placeBackgroundRule(Editor& editor, std::string_view rule) {
    const Pos end = styleEnd(editor);
    if (end < 1) return;
    const Pos open = editor.find("<style", 1, end - 1);
    const Pos b = editor.find("body {", open >= 1 ? open : 1, end - 1);
    if (b < 1) {
        editor.setSelectionStart(end);
        editor.replaceSelection(rule);
        return;
    }
    const Pos close = editor.find("}", b, end - 1);
    if (close < 0) return;
    editor.setSelectionStart(b);
    editor.setSelectionLength(close - b + 1);
    editor.replaceSelection(rule);
}

}  // namespace

std::string BodyTagWithBgColor(std::string_view tag, std::string_view color) {
    const std::string attribute = bgColorAttribute(color);
    std::string out;
    if (const Pos q = TextPos(tag, "bgcolor"); q > 0) {
        out = LeftPart(tag, q - 1);
        out += attribute;
        const Pos blank = CharPos(TailFrom(tag, q), ' ');
        if (blank > 0)
            out += TailFrom(tag, q + blank - 1);
        else
            out += '>';
    } else if (const Pos blank = CharPos(tag, ' '); blank > 0) {
        out = LeftPart(tag, blank);
        out += attribute;
        out += TailFrom(tag, blank);
    } else {
        out = "<body ";
        out += attribute;
        out += '>';
    }
    return out;
}

void SetBodyBgColor(ProgramState& state, std::string_view color) {
    Editor& editor = state.editor;
    const Pos last = editor.textLength() - 1;
    const Pos b = editor.find("<body", 1, last);
    if (b <= 0) return;
    // An unclosed tag has no end to replace up to; the rest of the text is not the tag's.
    const Pos d = editor.find(">", b, last);
    if (d < 0) return;
    TakeUndoSnapshot(state);
    editor.setSelectionStart(b);
    editor.setSelectionLength(d - b + 1);
    const std::string tag = editor.selectedText();
    editor.replaceSelection(BodyTagWithBgColor(tag, color));
}

void ChooseBodyBgColor(ProgramState& state) {
    state.settings.bgcolor = state.ui.chooseColorCode();
    SetBodyBgColor(state, state.settings.bgcolor);
}

void SetBackgroundPicture(ProgramState& state) {
    const FileDialogResult chosen =
        state.ui.runFileDialog(FileDialogMode::Open, kPictureFileFilter);
    if (!chosen.confirmed) return;
    // Several files come back as a folder and names joined by CR, which is no picture path.
    if (chosen.text.empty() || chosen.text.find('\r') != std::string::npos) return;
    TakeUndoSnapshot(state);
    state.settings.bgimage = PathToCp1251(std::filesystem::path(chosen.text));
    std::string rule = "body {background-image:url(";
    rule += state.settings.bgimage;
    rule += ")}";
    rule += LineBreak;
    placeBackgroundRule(state.editor, rule);
}

}  // namespace vantorel
