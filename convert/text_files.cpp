#include "convert/text_files.h"

#include <optional>
#include <system_error>

#include "convert/links.h"
#include "convert/recode.h"
#include "convert/text_to_html.h"

namespace vantorel {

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

namespace {

// Reads file and converts it into its page; result says what became of it when there is no
// page.
std::optional<std::string> pageFor(const std::filesystem::path& file,
                                   const ConversionSettings& settings,
                                   const PageTemplate& pageTemplate, PageResult& result) {
    result.page = PageFileNameFor(file.string());
    ReadResult read = ReadTextFileAsText(file, settings.check1);
    switch (read.status) {
        case ReadStatus::Missing:
        case ReadStatus::IsDirectory:
            result.outcome = PageOutcome::Missing;
            return std::nullopt;
        case ReadStatus::Unreadable:
            result.outcome = PageOutcome::Unreadable;
            return std::nullopt;
        case ReadStatus::Ok:
            break;
    }
    result.textBytes = read.bytes.size();
    std::optional<std::string> page = TextFileToPage(read.bytes, settings, pageTemplate);
    if (!page) result.outcome = PageOutcome::Refused;
    return page;
}

// Sets the outcome for a page written, or not, as written says.
void recordWrite(PageResult& result, WriteResult written) {
    result.outcome = written.ok() ? PageOutcome::Written : PageOutcome::WriteFailed;
    result.writeError = written.error;
}

}  // namespace

PageResult StageTextFilePage(const std::filesystem::path& file, const ConversionSettings& settings,
                             const PageTemplate& pageTemplate, StagedFile& staged) {
    staged.discard();
    PageResult result;
    if (const auto page = pageFor(file, settings, pageTemplate, result))
        recordWrite(result, staged.stage(result.page, *page));
    return result;
}

PageResult ConvertTextFileToPage(const std::filesystem::path& file,
                                 const ConversionSettings& settings,
                                 const PageTemplate& pageTemplate) {
    PageResult result;
    if (const auto page = pageFor(file, settings, pageTemplate, result))
        recordWrite(result, WriteFile(result.page, *page));
    return result;
}

}  // namespace vantorel
