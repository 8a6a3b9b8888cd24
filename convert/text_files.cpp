// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/text_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "convert/links.h"
#include "convert/page_charset.h"
#include "convert/recode.h"
#include "convert/text_to_html.h"
#include "core/big_buffer.h"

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

std::string TextFromFileBytes(std::string bytes, bool recognise, unsigned threads) {
    DecodeTextBytes(bytes, recognise, threads);
    // Joining a text whose lines are joined already would only copy it.
    if (IsJoinedCrLf(bytes)) return bytes;
    return JoinLinesCrLf(bytes);
}

ReadResult ReadTextFileAsText(const std::filesystem::path& file, bool recognise) {
    return ReadFileBytesThen(file, [recognise](std::string& bytes) {
        bytes = TextFromFileBytes(std::move(bytes), recognise, DecodingThreads());
    });
}

void MarkUpPageLinks(std::string& page, const PageTemplate& pageTemplate) {
    MarkUpLinksInPlace(page, BodyTagPosition(pageTemplate, page));
}

namespace {

// Sets the outcome for a file that could not be read; false when it was read.
bool recordRead(PageResult& result, ReadStatus status, int error) {
    result.readError = error;
    switch (status) {
        case ReadStatus::Missing:
        case ReadStatus::IsDirectory:
            result.outcome = PageOutcome::Missing;
            return true;
        case ReadStatus::Unreadable:
            result.outcome = PageOutcome::Unreadable;
            return true;
        case ReadStatus::Ok:
            break;
    }
    return false;
}

// Reads file and converts it into its page; result says what became of it when there is no
// page.
std::optional<std::string> pageFor(const std::filesystem::path& file,
                                   const ConversionSettings& settings,
                                   const PageTemplate& pageTemplate, PageResult& result) {
    result.page = PageFileNameFor(file.string());
    const ReadResult read = ReadTextFileAsText(file, settings.check1);
    if (recordRead(result, read.status, read.error)) return std::nullopt;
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

// A text file's bytes as the batch reads them.
struct BatchRead {
    ReadStatus status = ReadStatus::Ok;
    int error = 0;
    ByteBuffer bytes;
};

// Reads a file as ReadFileBytes does, with limit for MemoryForInput() (looked up once for a
// whole batch rather than for each file) and into a buffer that is not filled with zeros
// first.
BatchRead readForBatch(const std::filesystem::path& file, size_t limit) {
    BatchRead read;
    const FileToRead opened = OpenFileToRead(file);
    if (opened.fd < 0) {
        read.status = opened.status;
        read.error = opened.error;
        return read;
    }
    read.error = ReadAllInto(opened.fd, opened.size, limit, read.bytes);
    ::close(opened.fd);
    if (read.error != 0) {
        read.status = ReadStatus::Unreadable;
        read.bytes = ByteBuffer();
    }
    return read;
}

// Writes a streamed page into a staged file, staged with the first piece; after a failed
// write it takes nothing more.
class StagedPage final : public PageSink {
public:
    StagedPage(StagedFile& file, const std::filesystem::path& page) : file_(file), page_(page) {}
    void write(std::string_view piece) override {
        if (!begun_) {
            begun_ = true;
            written_ = file_.stage(page_, piece);
        } else if (written_.ok()) {
            written_ = file_.append(piece);
        }
    }
    WriteResult written() const { return written_; }

private:
    StagedFile& file_;
    const std::filesystem::path& page_;
    bool begun_ = false;
    WriteResult written_;
};

}  // namespace

PageResult StageTextFilePage(const std::filesystem::path& file, const ConversionSettings& settings,
                             const PageTemplate& pageTemplate, StagedFile& staged,
                             size_t inputLimit, const std::filesystem::path& pageFile) {
    staged.discard();
    PageResult result;
    result.page =
        pageFile.empty() ? std::filesystem::path(PageFileNameFor(file.string())) : pageFile;
    BatchRead read = readForBatch(file, inputLimit);
    if (recordRead(result, read.status, read.error)) return result;
    // The engine reads the bytes as a text file is read (UTF-8 decoded as it is converted).
    const std::string_view text = read.bytes.view();
    // Only an empty text has no line break once its lines are joined; a byte-order mark alone
    // reads as one.
    if (Utf8TextBody(text).empty()) {
        result.outcome = PageOutcome::Refused;
        return result;
    }
    // A small page goes into the file in one write.
    StagedPage sink(staged, result.page);
    GatheringSink gathered(sink, GatheringSink::kDirectPiece);
    CharsetWriter page(gathered, settings.charset);
    result.textBytes = StreamTextFilePage(text, settings, pageTemplate, page, kPageStreamBuffer, {},
                                          TextCoding::TextFile)
                           .value_or(0);
    page.finish();
    gathered.flush();
    recordWrite(result, sink.written());
    return result;
}

PageResult ConvertTextFileToPage(const std::filesystem::path& file,
                                 const ConversionSettings& settings,
                                 const PageTemplate& pageTemplate) {
    PageResult result;
    if (const auto page = pageFor(file, settings, pageTemplate, result))
        recordWrite(result,
                    WriteDocumentFile(result.page, *page, settings.charset, DocumentKind::Page));
    return result;
}

namespace {

std::string inodeText(const struct stat& st) {
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// What makes two names one file: the device and inode of a file that is there (its status in
// st), otherwise those of the folder it would be in and its own name, or, when there is no
// such folder either, the full path the name would have.
std::string identityOf(const std::filesystem::path& name, struct stat& st) {
    if (::stat(name.c_str(), &st) == 0) return "i" + inodeText(st);
    st = {};
    struct stat folder {};
    const std::filesystem::path parent = name.parent_path();
    if (::stat(parent.empty() ? "." : parent.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode))
        return "f" + inodeText(folder) + "/" + name.filename().string();
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::weakly_canonical(name, ec);
    return "p" + (ec ? std::filesystem::absolute(name, ec) : full).string();
}

}  // namespace

void BatchRefusals::lookAt(size_t i, const std::filesystem::path& file,
                           const std::filesystem::path& pageGiven) {
    Seen& f = seen_[i];
    struct stat st {};
    f.input = identityOf(file, st);
    const std::filesystem::path page =
        pageGiven.empty() ? std::filesystem::path(PageFileNameFor(file.string())) : pageGiven;
    f.page = identityOf(page, st);
    // Looked at further only when the page is there, which in a fresh batch it is not.
    f.pageProtected = S_ISREG(st.st_mode) && IsWriteProtected(page);
}

std::vector<int> BatchRefusals::refusals() const {
    std::unordered_set<std::string_view> inputs;
    std::unordered_map<std::string_view, int> writers;
    inputs.reserve(seen_.size());
    writers.reserve(seen_.size());
    for (const Seen& f : seen_) {
        inputs.insert(f.input);
        ++writers[f.page];
    }
    std::vector<int> refused(seen_.size(), 0);
    for (size_t i = 0; i < seen_.size(); ++i) {
        if (inputs.contains(seen_[i].page))
            refused[i] = kPageIsInput;
        else if (writers[seen_[i].page] > 1)
            refused[i] = kPageShared;
        else if (seen_[i].pageProtected)
            refused[i] = EACCES;
    }
    return refused;
}

std::vector<int> PagesRefusedInBatch(const std::vector<std::filesystem::path>& files) {
    BatchRefusals refusals(files.size());
    for (size_t i = 0; i < files.size(); ++i) refusals.lookAt(i, files[i]);
    return refusals.refusals();
}

std::string PageNotWrittenMessage(std::string_view page, int error) {
    if (error == kPageIsInput) return CannotWriteMessage(page) + ": это один из входных файлов";
    if (error == kPageShared)
        return CannotWriteMessage(page) + ": в этот файл пишется и страница другого файла";
    return CannotWriteMessage(page, error);
}

}  // namespace vantorel
