// vantorel-convert html: a text file made into a page, as the batch conversion makes one, in
// one pass over the text as it is read and streamed to the output.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "cli/cli.h"
#include "cli/input.h"
#include "convert/page_template.h"
#include "convert/recode.h"
#include "convert/text_to_html.h"
#include "core/files.h"

namespace vantorel::cli {
namespace {

constexpr const char* kUsage = "html [--settings FILE] [INPUT|-] [-o OUTPUT]";

struct Options {
    std::string settingsFile;  // empty: the desktop program's settings file or the defaults
    std::string input;         // empty or "-": standard input
    std::string output;        // empty: standard output
};

int usageError(std::string_view why) {
    std::fprintf(stderr, "vantorel-convert html: %.*s\nUsage: vantorel-convert %s\n",
                 static_cast<int>(why.size()), why.data(), kUsage);
    return kFailed;
}

// Reads the arguments; returns an exit code when they do not make a conversion.
std::optional<int> parse(std::span<char*> args, Options& o) {
    bool haveInput = false;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        const bool takesValue = !optionsEnded && (a == "--settings" || a == "-o");
        if (takesValue) {
            if (i + 1 >= args.size()) return usageError(std::string(a) + " needs a file name");
            std::string& target = a == "-o" ? o.output : o.settingsFile;
            target = args[++i];
            if (target.empty()) return usageError(std::string(a) + " needs a file name");
        } else if (!optionsEnded && (a == "--help" || a == "-h")) {
            std::printf(
                "Usage: vantorel-convert %s\n"
                "Converts a Russian text (Windows-1251) into an HTML page with the settings of\n"
                "the desktop program (or of FILE, or the built-in ones when there are none),\n"
                "making addresses into links when the settings ask for it. Without INPUT, or\n"
                "with -, the text comes from standard input; without -o the page goes to\n"
                "standard output. The settings file is only read.\n",
                kUsage);
            return kDone;
        } else if (!optionsEnded && a == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && a.size() > 1 && a[0] == '-') {
            return usageError("unknown option " + std::string(a));
        } else if (haveInput) {
            return usageError("only one input file can be given");
        } else {
            o.input = a;
            haveInput = true;
        }
    }
    return std::nullopt;
}

// Writes a streamed page to a file descriptor; after a failed write it takes nothing more.
class DescriptorSink final : public PageSink {
public:
    explicit DescriptorSink(int fd) : fd_(fd) {}
    void write(std::string_view piece) override {
        if (error_ != 0) return;
        errno = 0;  // a descriptor that takes nothing more sets none
        if (!WriteAll(fd_, piece)) error_ = errno ? errno : EIO;
    }
    int error() const { return error_; }

private:
    int fd_;
    int error_ = 0;
};

// Writes a streamed page into a staged file; after a failed write it takes nothing more.
class StagedSink final : public PageSink {
public:
    explicit StagedSink(StagedFile& file) : file_(file) {}
    void write(std::string_view piece) override {
        if (error_ == 0) error_ = file_.append(piece).error;
    }
    int error() const { return error_; }

private:
    StagedFile& file_;
    int error_ = 0;
};

// Streams the page of text to output as WriteOutput writes a file: to standard output, into a
// device or a pipe named as the output, or atomically into a file, which is replaced only
// once the whole page is written and synced. Returns 0 or the cause of the failure.
int streamPage(std::string_view text, const ConversionSettings& s, const std::string& output) {
    const PageTemplate t = BuildPageTemplate();
    if (output.empty() || output == "-") {
        DescriptorSink out(1);
        StreamTextFilePage(text, s, t, out);
        return out.error();
    }
    StagedFile staged;
    WriteResult result = staged.stage(output, {});
    if (result.error == kNotRegularFile) {
        const int fd = ::open(output.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return errno;
        DescriptorSink out(fd);
        StreamTextFilePage(text, s, t, out);
        int error = out.error();
        if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
        return error;
    }
    if (!result.ok()) return result.error;
    // A mapped input that shrinks meanwhile ends the program: the file goes with it.
    DiscardOnLostInput(&staged);
    StagedSink out(staged);
    StreamTextFilePage(text, s, t, out);
    DiscardOnLostInput(nullptr);
    result = {out.error()};
    if (result.ok()) result = staged.sync();
    if (result.ok()) result = staged.place();
    if (result.ok()) result = SyncFolder(staged.folder());
    return result.error;
}

int runHtml(std::span<char*> args) {
    Options o;
    if (const auto code = parse(args, o)) return *code;
    const auto settings = SettingsFor(o.settingsFile);
    if (!settings) return kFailed;

    auto input = Input::Open(o.input);
    if (!input) return kFailed;
    // UTF-8 is read as Windows-1251, and the code page is recognised when check1 is on. The
    // text is converted as it stands, whatever its line ends: the engine joins the lines as
    // it goes.
    std::optional<std::string> decoded = DecodedTextBytes(input->bytes(), settings->check1);
    if (decoded) input->release();
    const std::string_view text = decoded ? std::string_view(*decoded) : input->bytes();
    // Only an empty text has no line break once its lines are joined.
    if (text.empty()) {
        SayRefused(o.input, kNotConvertibleMessage);
        return kRefused;
    }
    if (const int error = streamPage(text, *settings, o.output)) {
        SayNotWritten(o.output, error);
        return kFailed;
    }
    return kDone;
}

const Subcommand kHtml("html", kUsage, runHtml);

}  // namespace
}  // namespace vantorel::cli
