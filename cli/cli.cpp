#include "cli/cli.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "cli/input.h"
#include "core/files.h"
#include "core/locations.h"

namespace vantorel::cli {
namespace {

std::vector<const Subcommand*>& registry() {
    static std::vector<const Subcommand*> all;
    return all;
}

}  // namespace

Subcommand::Subcommand(const char* n, const char* u, Run r) : name(n), usage(u), run(r) {
    registry().push_back(this);
}

void Say(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
}

void SayError(std::string_view message) { Say("vantorel-convert: " + std::string(message)); }

namespace {

bool isStandard(std::string_view file) { return file.empty() || file == "-"; }

}  // namespace

std::string NotReadMessage(std::string_view file, int error) {
    if (isStandard(file)) return "Не удалось прочитать стандартный ввод: " + ReadErrorCause(error);
    return CannotReadMessage(file, error);
}

std::string NotWrittenMessage(std::string_view file, int error) {
    if (isStandard(file)) return "Не удалось записать стандартный вывод: " + WriteErrorCause(error);
    return CannotWriteMessage(file, error);
}

void SayNotRead(std::string_view file, int error) { SayError(NotReadMessage(file, error)); }

void SayNotWritten(std::string_view file, int error) { SayError(NotWrittenMessage(file, error)); }

void SayRefused(std::string_view file, std::string_view why) {
    SayError(isStandard(file) ? std::string(why) : std::string(file) + ": " + std::string(why));
}

bool WriteOutput(std::string_view file, std::string_view bytes) {
    // A device or a pipe named as the output (-o /dev/null, a FIFO) is written into.
    int error = 0;
    if (isStandard(file)) {
        if (!WriteAll(1, bytes)) error = errno ? errno : EIO;
    } else {
        error = WriteFile(std::string(file), bytes, NonRegularTarget::WriteInto).error;
    }
    if (error != 0) SayNotWritten(file, error);
    return error == 0;
}

namespace {

// Where the gathered pieces go: a descriptor, or a staged file. After a failed write it takes
// nothing more; error() is its cause.
class OutputTarget {
public:
    explicit OutputTarget(int fd) : fd_(fd) {}
    explicit OutputTarget(StagedFile& file) : file_(&file) {}
    void write(std::string_view bytes) {
        if (error_ != 0 || bytes.empty()) return;
        if (file_ != nullptr) {
            error_ = file_->append(bytes).error;
            return;
        }
        errno = 0;  // a descriptor that takes nothing more sets none
        if (!WriteAll(fd_, bytes)) error_ = errno ? errno : EIO;
    }
    int error() const { return error_; }

private:
    int fd_ = -1;
    StagedFile* file_ = nullptr;
    int error_ = 0;
};

// Gathers small pieces into writes of up to kPageStreamBuffer bytes; a piece of kDirectPiece
// bytes or more, such as an engine's own full buffer, goes straight through uncopied.
class GatheringSink final : public PageSink {
public:
    static constexpr size_t kDirectPiece = size_t{64} << 10;

    explicit GatheringSink(OutputTarget& target)
        : target_(target), buffer_(std::make_unique_for_overwrite<char[]>(kPageStreamBuffer)) {}
    void write(std::string_view piece) override {
        if (piece.size() >= kDirectPiece) {
            flush();
            target_.write(piece);
            return;
        }
        if (piece.size() > kPageStreamBuffer - used_) flush();
        std::char_traits<char>::copy(buffer_.get() + used_, piece.data(), piece.size());
        used_ += piece.size();
    }
    void flush() {
        target_.write({buffer_.get(), used_});
        used_ = 0;
    }

private:
    OutputTarget& target_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
};

int streamTo(OutputTarget& target, const std::function<void(PageSink&)>& produce) {
    GatheringSink sink(target);
    produce(sink);
    sink.flush();
    return target.error();
}

}  // namespace

int StreamOutput(const std::string& output, const std::function<void(PageSink&)>& produce) {
    if (isStandard(output)) {
        OutputTarget out(1);
        return streamTo(out, produce);
    }
    StagedFile staged;
    WriteResult result = staged.stage(output, {});
    if (result.error == kNotRegularFile) {
        const int fd = ::open(output.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return errno;
        OutputTarget out(fd);
        int error = streamTo(out, produce);
        if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
        return error;
    }
    if (!result.ok()) return result.error;
    // A mapped input that shrinks meanwhile ends the program: the file goes with it.
    DiscardOnLostInput(&staged);
    OutputTarget out(staged);
    result = {streamTo(out, produce)};
    DiscardOnLostInput(nullptr);
    if (result.ok()) result = staged.sync();
    if (result.ok()) result = staged.place();
    if (result.ok()) result = SyncFolder(staged.folder());
    return result.error;
}

std::optional<ConversionSettings> SettingsFor(std::string_view settingsFile) {
    if (!settingsFile.empty()) {
        const ReadResult read = ReadFileBytes(std::string(settingsFile));
        if (!read.ok()) {
            SayNotRead(settingsFile, read.error);
            return std::nullopt;
        }
        return SettingsFromFileText(read.bytes);
    }
    // Only read: the user's folders are not made for it.
    const auto file = Locations::ForRunningProgram().settingsFile;
    return file.empty() ? DefaultSettings() : LoadSettings(file);
}

bool TextOptionFlags::take(std::string_view argument) {
    bool* const flag = argument == "--blank-lines"  ? &blankLines
                       : argument == "--typography" ? &typography
                       : argument == "--escape"     ? &escape
                                                    : nullptr;
    if (flag) *flag = true;
    return flag != nullptr;
}

void TextOptionFlags::applyTo(ConversionSettings& s) const {
    s.blanklines = s.blanklines || blankLines;
    s.typography = s.typography || typography;
    s.escape = s.escape || escape;
}

void PrintUsage(std::FILE* out) {
    std::fputs("Usage:\n", out);
    for (const Subcommand* c : registry()) std::fprintf(out, "  vantorel-convert %s\n", c->usage);
    std::fputs("  vantorel-convert --help\n", out);
}

const Subcommand* FindSubcommand(std::string_view name) {
    for (const Subcommand* c : registry())
        if (name == c->name) return c;
    return nullptr;
}

}  // namespace vantorel::cli
