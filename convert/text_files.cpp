#include "convert/text_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <new>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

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
    ReadResult read = ReadFileBytes(file);
    if (!read.ok()) return read;
    try {
        read.bytes = TextFromFileBytes(std::move(read.bytes), recognise);
    } catch (const std::bad_alloc&) {
        read.bytes = std::string();
        read.status = ReadStatus::Unreadable;
        read.error = ENOMEM;
    }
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
    result.readError = read.error;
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

namespace {

// What makes two names one file: the device and inode of a file that is there, otherwise the
// full path the name would have.
std::string identityOf(const std::filesystem::path& name) {
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0)
        return "i" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::weakly_canonical(name, ec);
    return "p" + (ec ? std::filesystem::absolute(name, ec) : full).string();
}

bool isWritableByNoOne(const std::filesystem::path& page) {
    struct stat st {};
    return ::stat(page.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

}  // namespace

std::vector<int> PagesRefusedInBatch(const std::vector<std::filesystem::path>& files) {
    std::unordered_set<std::string> inputs;
    for (const auto& file : files) inputs.insert(identityOf(file));
    std::vector<std::string> pages;
    pages.reserve(files.size());
    std::unordered_map<std::string, int> writers;
    for (const auto& file : files) {
        pages.push_back(identityOf(PageFileNameFor(file.string())));
        ++writers[pages.back()];
    }
    std::vector<int> refused(files.size(), 0);
    for (size_t i = 0; i < files.size(); ++i) {
        if (inputs.contains(pages[i]))
            refused[i] = kPageIsInput;
        else if (writers[pages[i]] > 1)
            refused[i] = kPageShared;
        else if (isWritableByNoOne(PageFileNameFor(files[i].string())))
            refused[i] = EACCES;
    }
    return refused;
}

std::string PageNotWrittenMessage(std::string_view page, int error) {
    if (error == kPageIsInput) return CannotWriteMessage(page) + ": это один из входных файлов";
    if (error == kPageShared)
        return CannotWriteMessage(page) + ": в этот файл пишется и страница другого файла";
    return CannotWriteMessage(page, error);
}

}  // namespace vantorel
