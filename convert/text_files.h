// SPDX-License-Identifier: GPL-2.0-or-later
// Text files: reading them as the program reads text, the page name for a text file, and the
// conversion of a text file into a page beside it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/page_template.h"
#include "core/files.h"
#include "settings/settings.h"

namespace vantorel {

// The .htm name for a text file name (a UTF-8 path): everything after the last "." of the
// file's own name is replaced by "htm" ("story.txt" gives "story.htm", "report.final.text"
// gives "report.final.htm"); a name whose own part holds no "." gets ".htm" appended. The
// page is always in the text file's folder.
std::string PageFileNameFor(std::string_view name);

// A text file's bytes as the document text: UTF-8 with multi-byte characters converted to
// Windows-1251 whatever recognise says, otherwise the code page recognised and converted
// when recognise is on (the check1 setting); then lines joined with CR LF, the last one
// included. Zero bytes are kept. A long text's UTF-8 is decoded by up to threads threads.
std::string TextFromFileBytes(std::string bytes, bool recognise, unsigned threads = 1);

// Reads a text file with ReadFileBytes into its document text as TextFromFileBytes makes it:
// a FIFO or a device is unreadable (kNotRegularFile), and no memory for the text is ENOMEM.
ReadResult ReadTextFileAsText(const std::filesystem::path& file, bool recognise);

// Marks up the addresses of a page converted with pageTemplate as the batch does: one
// MarkUpLinksInPlace from the page's own body tag on.
void MarkUpPageLinks(std::string& page, const PageTemplate& pageTemplate);

// What became of one file of a batch.
enum class PageOutcome {
    Written,      // the page is written next to the text file
    Missing,      // no file (or a folder) at that path: skipped
    Unreadable,   // the file exists but cannot be read
    Refused,      // the conversion refused the text (it holds no line break): no page written
    WriteFailed,  // the page could not be written; an old page stays as it was
};

struct PageResult {
    PageOutcome outcome = PageOutcome::Missing;
    std::filesystem::path page;  // where the page goes
    size_t textBytes = 0;        // the length of the document text read
    int readError = 0;           // for Missing and Unreadable: why (ReadResult::error)
    int writeError = 0;          // for WriteFailed: why (WriteResult::error, or a kPage cause)
};

// Why a batch does not write a page, besides the errors of WriteFile: the page is one of the
// files being converted, or another file of the batch has the same page.
inline constexpr int kPageIsInput = -2;
inline constexpr int kPageShared = -3;

// The pages a batch of files must not write, one entry per file: 0 when its page may be
// written; kPageIsInput when the page is one of the files themselves ("batch page.htm",
// "batch x.txt x.htm"); kPageShared when two files of the batch would write one page
// ("x.txt" and "x.text"), for each of them; EACCES when the page exists and is write-protected
// (IsWriteProtected), which even root does not replace. Files are the same when they are one
// file on disk, links followed; names of files not there yet are the same when they are one
// name in one folder.
std::vector<int> PagesRefusedInBatch(const std::vector<std::filesystem::path>& files);

// PagesRefusedInBatch in two steps, for a batch that shares out the looking at its files
// among its threads: each file is looked at once, on any thread, and then refusals() gives
// what PagesRefusedInBatch would.
class BatchRefusals {
public:
    explicit BatchRefusals(size_t files) : seen_(files) {}

    // Looks at file, the i-th of the batch, and at its page: PageFileNameFor(file), or page
    // when one is given (a page written into another folder).
    void lookAt(size_t i, const std::filesystem::path& file,
                const std::filesystem::path& page = {});
    // Once every file has been looked at.
    std::vector<int> refusals() const;

private:
    struct Seen {
        std::string input, page;  // what makes two names one file
        bool pageProtected = false;
    };
    std::vector<Seen> seen_;
};

// The message for a page that was not written: "Не удалось записать файл " + page + ": " + the
// cause, which for the two causes above is "это один из входных файлов" and "в этот файл
// пишется и страница другого файла".
std::string PageNotWrittenMessage(std::string_view page, int error);

// Converts one text file into its page, with links when settings.check2 is on, and writes
// the page in settings.charset (WriteDocumentFile) to PageFileNameFor(file), refusing a name
// that is no regular file.
// Touches no program state, so files can be converted on several threads at once.
PageResult ConvertTextFileToPage(const std::filesystem::path& file,
                                 const ConversionSettings& settings,
                                 const PageTemplate& pageTemplate);

// The same, leaving the page staged (StagedFile::stage) for the caller to sync and place:
// the outcome is Written when staged holds the page, WriteFailed when it could not be staged.
// The page goes to pageFile when one is given, rather than beside the text.
// The text is not joined first: its page is streamed into the staged file as it is made, in
// settings.charset. A
// file of inputLimit bytes or more is refused as ReadFileBytes refuses one larger than
// MemoryForInput(), which a batch looks up once for all its files.
PageResult StageTextFilePage(const std::filesystem::path& file, const ConversionSettings& settings,
                             const PageTemplate& pageTemplate, StagedFile& staged,
                             size_t inputLimit, const std::filesystem::path& pageFile = {});

}  // namespace vantorel
