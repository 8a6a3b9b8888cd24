#include "convert/text_files.h"

#include <optional>
#include <system_error>

#include "convert/codepages.h"
#include "convert/links.h"
#include "convert/text_to_html.h"
#include "core/program_state.h"

namespace vantorel {
namespace {

constexpr std::string_view kProcessingFile = "Обработка файла ";

// One name of the dialog's list: its status texts, its reading and its page.
void convertOneOfMany(ProgramState& state, const std::filesystem::path& file, bool last) {
    const std::string shown = file.string();
    if (!last) state.ui.setStatusText(std::string(kProcessingFile) + shown);
    ReadResult read = ReadTextFileAsText(file, state.settings.check1);
    if (read.status == ReadStatus::Missing || read.status == ReadStatus::IsDirectory) return;
    if (read.status == ReadStatus::Unreadable) {
        state.ui.showNotice(CannotReadMessage(shown));
        return;
    }
    state.DocumentText = std::move(read.bytes);
    state.ui.setStatusText(std::string(kProcessingFile) + shown + " размером " +
                           std::to_string(state.DocumentText.size()) + " байт");
    // A refused text (an empty file) gets no page: an empty file written over the name
    // could replace a page the user already has. The conversion has shown its message.
    if (!ConvertTextToHtml(state)) return;
    if (state.settings.check2) MarkUpPageLinks(state.DocumentText, state.pageTemplate);
    // The page also stays in the undo snapshot, so Undo can bring it into the editor.
    state.UndoBuffer.setText(state.DocumentText);
    const std::string page = PageFileNameFor(shown);
    if (!WriteFileAtomic(page, state.DocumentText)) state.ui.showNotice(CannotWriteMessage(page));
}

void openOne(ProgramState& state, const std::string& path) {
    state.CurrentFileName = PageFileNameFor(path);
    ReadResult read = ReadTextFileAsText(path, state.settings.check1);
    if (read.status == ReadStatus::Missing || read.status == ReadStatus::IsDirectory) return;
    if (read.status == ReadStatus::Unreadable) {
        // The editor keeps its text: emptying it would lose the user's work for nothing.
        state.ui.showNotice(CannotReadMessage(path));
        return;
    }
    state.DocumentText = std::move(read.bytes);
    state.editor.setText(state.DocumentText);
}

// The dialog's list: the folder, then the names, separated by CR.
void convertMany(ProgramState& state, std::string_view list) {
    const size_t firstCr = list.find('\r');
    const std::filesystem::path folder(std::string(list.substr(0, firstCr)));
    std::string_view names = list.substr(firstCr + 1);
    for (;;) {
        const size_t cr = names.find('\r');
        const std::string_view name = names.substr(0, cr);
        // The list is used up name by name; the name last taken stays behind.
        state.SourceFileName = std::string(name);
        convertOneOfMany(state, folder / std::string(name), cr == std::string_view::npos);
        if (cr == std::string_view::npos) break;
        names.remove_prefix(cr + 1);
    }
    state.ui.setStatusText(" ");
    state.ui.showNotice(kBatchDoneMessage);
}

}  // namespace

std::string PageFileNameFor(std::string_view name) {
    const size_t slash = name.rfind('/');
    const size_t ownStart = slash == std::string_view::npos ? 0 : slash + 1;
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot < ownStart) return std::string(name) + ".htm";
    std::string page;
    page.reserve(dot + 4);
    page.append(name.substr(0, dot + 1));
    page += "htm";
    return page;
}

std::string TextFromFileBytes(std::string bytes, bool recognise) {
    DecodeTextBytes(bytes, recognise);
    return JoinLinesCrLf(bytes);
}

ReadResult ReadTextFileAsText(const std::filesystem::path& file, bool recognise) {
    std::error_code ec;
    const auto st = std::filesystem::status(file, ec);
    if (!ec && std::filesystem::exists(st) && !std::filesystem::is_directory(st) &&
        !std::filesystem::is_regular_file(st)) {
        ReadResult special;
        special.status = ReadStatus::Unreadable;
        return special;
    }
    ReadResult read = ReadFileBytes(file);
    if (read.ok()) read.bytes = TextFromFileBytes(std::move(read.bytes), recognise);
    return read;
}

void MarkUpPageLinks(std::string& page, const PageTemplate& pageTemplate) {
    const Pos body = BodyTagPosition(pageTemplate, page);
    for (const std::string_view prefix : kLinkPrefixes) MarkUpLinksInPlace(page, prefix, body);
}

PageResult StageTextFilePage(const std::filesystem::path& file, const ConversionSettings& settings,
                             const PageTemplate& pageTemplate, std::optional<StagedFile>& staged) {
    staged.reset();
    PageResult result;
    result.page = PageFileNameFor(file.string());
    ReadResult read = ReadTextFileAsText(file, settings.check1);
    switch (read.status) {
        case ReadStatus::Missing:
        case ReadStatus::IsDirectory:
            result.outcome = PageOutcome::Missing;
            return result;
        case ReadStatus::Unreadable:
            result.outcome = PageOutcome::Unreadable;
            return result;
        case ReadStatus::Ok:
            break;
    }
    result.textBytes = read.bytes.size();
    const std::optional<std::string> page = TextFileToPage(read.bytes, settings, pageTemplate);
    if (!page) {
        result.outcome = PageOutcome::Refused;
        return result;
    }
    staged = StageFile(result.page, *page);
    result.outcome = staged ? PageOutcome::Written : PageOutcome::WriteFailed;
    return result;
}

PageResult ConvertTextFileToPage(const std::filesystem::path& file,
                                 const ConversionSettings& settings,
                                 const PageTemplate& pageTemplate) {
    std::optional<StagedFile> staged;
    PageResult result = StageTextFilePage(file, settings, pageTemplate, staged);
    if (staged && !CommitStagedFile(*staged)) result.outcome = PageOutcome::WriteFailed;
    return result;
}

void OpenTextFiles(ProgramState& state) {
    DeletePreviewFile(state.locations);
    const FileDialogResult chosen = state.ui.runFileDialog(FileDialogMode::Open, kTextFileFilter);
    if (!chosen.confirmed) return;
    state.SourceFileName = chosen.text;
    if (chosen.text.find('\r') == std::string::npos)
        openOne(state, chosen.text);
    else
        convertMany(state, chosen.text);
}

}  // namespace vantorel
