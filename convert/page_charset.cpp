// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/page_charset.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "convert/html_to_text.h"
#include "convert/recode.h"
#include "core/cp1251.h"
#include "core/threads.h"

namespace vantorel {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The names of each charset that pages use, as browsers know them.
constexpr std::string_view kUtf8Labels[] = {"utf-8",         "utf8",          "unicode-1-1-utf-8",
                                            "unicode11utf8", "unicode20utf8", "x-unicode20utf8"};
constexpr std::string_view kWindows1251Labels[] = {"windows-1251", "cp1251", "x-cp1251"};

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool sameAsciiLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

template <size_t N>
bool isOneOf(std::string_view name, const std::string_view (&labels)[N]) {
    return std::any_of(std::begin(labels), std::end(labels),
                       [name](std::string_view l) { return sameAsciiLetters(name, l); });
}

bool namesCharset(std::string_view name, PageCharset charset) {
    return charset == PageCharset::Utf8 ? isOneOf(name, kUtf8Labels)
                                        : isOneOf(name, kWindows1251Labels);
}

// The name a declaration gets for charset: capitalised as the name it replaces was.
std::string_view declaredName(PageCharset charset, std::string_view replaced) {
    const bool capital = !replaced.empty() && replaced[0] >= 'A' && replaced[0] <= 'Z';
    if (charset == PageCharset::Utf8) return capital ? "UTF-8" : "utf-8";
    return capital ? "Windows-1251" : "windows-1251";
}

// Blanks as HTML counts them in tags.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// ---------------------------------------------------------------------------------------
// META tags.

enum class Decided { Yes, No, NeedMore };

// Whether the "<" at data[at] opens a META tag: "<meta", any letter case, then a blank, "/"
// or ">"; NeedMore when data ends before that is known.
Decided metaStartAt(std::string_view data, size_t at) {
    constexpr std::string_view kName = "meta";
    for (size_t k = 0; k < kName.size(); ++k) {
        if (at + 1 + k >= data.size()) return Decided::NeedMore;
        if (lowerAscii(data[at + 1 + k]) != kName[k]) return Decided::No;
    }
    const size_t after = at + 1 + kName.size();
    if (after >= data.size()) return Decided::NeedMore;
    const char c = data[after];
    return isBlank(c) || c == '/' || c == '>' ? Decided::Yes : Decided::No;
}

// The first "<" at or after from that may open a META tag: one followed by an "m" of either
// case, or one too near the end of data to tell; npos when there is none. Most "<" of a page
// open other tags, so the scan looks for the "m" 64 bytes at a time and stops only there.
size_t nextPossibleMeta(std::string_view data, size_t from) {
    const size_t size = data.size();
    const size_t tail = size > 5 ? size - 5 : 0;  // from here on metaStartAt may need more
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    size_t q = from + 1;  // where the "m" may stand
    const auto at = [&](size_t m) { return m - 1 < tail && bytes[m - 1] == '<'; };
    using Block = unsigned char __attribute__((vector_size(16)));
    const auto hits = [bytes](size_t p) {
        Block block;
        std::memcpy(&block, bytes + p, sizeof block);
        return (block | 0x20) == 'm';
    };
    const auto any = [](auto found) {
        std::uint64_t halves[2];
        std::memcpy(halves, &found, sizeof halves);
        return (halves[0] | halves[1]) != 0;
    };
    while (q + 64 <= size) {
        if (any(hits(q) | hits(q + 16) | hits(q + 32) | hits(q + 48))) {
            for (size_t m = q; m < q + 64; ++m)
                if ((bytes[m] | 0x20) == 'm' && at(m)) return m - 1;
        }
        q += 64;
    }
    for (; q < size; ++q)
        if ((bytes[q] | 0x20) == 'm' && at(q)) return q - 1;
    const size_t lt = data.find('<', std::max(from, tail));
    return lt;
}

// Where a tag ends, as a scan that may stop at the end of one piece and go on in the next:
// a ">" outside a quoted value, a value being quoted when its quote follows "=" (blanks
// between allowed).
struct TagScan {
    char quote = 0;
    bool afterEquals = false;

    // The index of the ">" that ends the tag in data from i on; npos when data ends first.
    size_t end(std::string_view data, size_t i) {
        for (; i < data.size(); ++i) {
            const char c = data[i];
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '>') {
                return i;
            } else if (c == '=') {
                afterEquals = true;
            } else if ((c == '"' || c == '\'') && afterEquals) {
                quote = c;
                afterEquals = false;
            } else if (!isBlank(c)) {
                afterEquals = false;
            }
        }
        return std::string_view::npos;
    }
};

struct Span {
    size_t at = 0, size = 0;
};

Span trimmed(std::string_view text, Span s) {
    while (s.size > 0 && isBlank(text[s.at])) ++s.at, --s.size;
    while (s.size > 0 && isBlank(text[s.at + s.size - 1])) --s.size;
    return s;
}

// The charset named in the content of a Content-Type META ("text/html; charset=X"), as
// HTML finds it: "charset", blanks, "=", blanks, then a quoted name or one up to a blank or
// ";". Relative to content.
std::optional<Span> charsetInContent(std::string_view content) {
    for (size_t from = 0;;) {
        size_t i = std::string_view::npos;
        for (size_t k = from; k + 7 <= content.size(); ++k)
            if (sameAsciiLetters(content.substr(k, 7), "charset")) {
                i = k;
                break;
            }
        if (i == std::string_view::npos) return std::nullopt;
        i += 7;
        while (i < content.size() && isBlank(content[i])) ++i;
        if (i >= content.size() || content[i] != '=') {
            from = i;
            continue;
        }
        ++i;
        while (i < content.size() && isBlank(content[i])) ++i;
        if (i >= content.size()) return std::nullopt;
        if (content[i] == '"' || content[i] == '\'') {
            const size_t close = content.find(content[i], i + 1);
            if (close == std::string_view::npos) return std::nullopt;
            return Span{i + 1, close - i - 1};
        }
        size_t end = i;
        while (end < content.size() && !isBlank(content[end]) && content[end] != ';') ++end;
        return Span{i, end - i};
    }
}

// The declarations of a whole META tag ("<meta" to its ">"): the value of its charset
// attribute, and the charset in its content when its http-equiv is Content-Type. An
// attribute counts the first time it stands in the tag, as in HTML.
struct MetaDeclarations {
    std::optional<Span> attribute, content;
};

MetaDeclarations declarationsOf(std::string_view tag) {
    std::optional<Span> charset, httpEquiv, content;
    size_t i = 5;  // after "<meta"
    while (i < tag.size()) {
        while (i < tag.size() && (isBlank(tag[i]) || tag[i] == '/')) ++i;
        if (i >= tag.size() || tag[i] == '>') break;
        const size_t nameStart = i++;
        while (i < tag.size() && !isBlank(tag[i]) && tag[i] != '/' && tag[i] != '>' &&
               tag[i] != '=')
            ++i;
        const std::string_view name = tag.substr(nameStart, i - nameStart);
        size_t j = i;
        while (j < tag.size() && isBlank(tag[j])) ++j;
        Span value{j, 0};
        if (j < tag.size() && tag[j] == '=') {
            ++j;
            while (j < tag.size() && isBlank(tag[j])) ++j;
            if (j < tag.size() && (tag[j] == '"' || tag[j] == '\'')) {
                size_t close = tag.find(tag[j], j + 1);
                if (close == std::string_view::npos) close = tag.size() - 1;
                value = {j + 1, close - j - 1};
                i = close + 1;
            } else {
                size_t end = j;
                while (end < tag.size() && !isBlank(tag[end]) && tag[end] != '>') ++end;
                value = {j, end - j};
                i = end;
            }
        }
        if (sameAsciiLetters(name, "charset") && !charset)
            charset = value;
        else if (sameAsciiLetters(name, "http-equiv") && !httpEquiv)
            httpEquiv = value;
        else if (sameAsciiLetters(name, "content") && !content)
            content = value;
    }
    MetaDeclarations found;
    if (charset) found.attribute = trimmed(tag, *charset);
    if (httpEquiv && content) {
        const Span h = trimmed(tag, *httpEquiv);
        if (sameAsciiLetters(tag.substr(h.at, h.size), "content-type"))
            if (const auto in = charsetInContent(tag.substr(content->at, content->size)))
                found.content = trimmed(tag, Span{content->at + in->at, in->size});
    }
    if (found.attribute && found.attribute->size == 0) found.attribute.reset();
    if (found.content && found.content->size == 0) found.content.reset();
    return found;
}

// The tag with every declaration that does not name charset made to name it; the tag as
// it is when all do.
std::string declaringIn(std::string_view tag, PageCharset charset) {
    const MetaDeclarations d = declarationsOf(tag);
    std::optional<Span> spans[2] = {d.attribute, d.content};
    if (spans[0] && spans[1] && spans[1]->at < spans[0]->at) std::swap(spans[0], spans[1]);
    std::string out;
    size_t from = 0;
    for (const std::optional<Span>& s : spans) {
        if (!s) continue;
        const std::string_view old = tag.substr(s->at, s->size);
        if (namesCharset(old, charset)) continue;
        out.append(tag.substr(from, s->at - from));
        out.append(declaredName(charset, old));
        from = s->at + s->size;
    }
    if (from == 0) return std::string(tag);
    out.append(tag.substr(from));
    return out;
}

// ---------------------------------------------------------------------------------------
// Windows-1251 to UTF-8.

struct Utf8Bytes {
    unsigned char size = 0;
    std::array<char, 3> bytes{};
};

constexpr std::array<Utf8Bytes, 256> kUtf8Of = [] {
    std::array<Utf8Bytes, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const char32_t ch = Cp1251ToUnicode(static_cast<unsigned char>(b));
        Utf8Bytes& u = table[static_cast<size_t>(b)];
        if (ch < 0x80) {
            u.bytes[u.size++] = static_cast<char>(ch);
        } else if (ch < 0x800) {
            u.bytes[u.size++] = static_cast<char>(0xC0 | (ch >> 6));
            u.bytes[u.size++] = static_cast<char>(0x80 | (ch & 0x3F));
        } else {
            u.bytes[u.size++] = static_cast<char>(0xE0 | (ch >> 12));
            u.bytes[u.size++] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            u.bytes[u.size++] = static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return table;
}();

// "&#1114111;", the longest reference written as a character.
constexpr size_t kLongestReference = 10;

// A character that a reference stands for and UTF-8 writes as itself: one Windows-1251
// lacks (so that reading it back gives the reference again), above the codes 128 to 159.
// U+FEFF stays a reference: at the start of a page it would be read as a byte-order mark.
bool writtenAsCharacter(char32_t ch) {
    return ch >= 0xA0 && ch <= 0x10FFFF && (ch < 0xD800 || ch > 0xDFFF) && ch != 0xFEFF &&
           UnicodeToCp1251(ch) < 0;
}

// For the "&" at data[i]: the length of the reference there that UTF-8 writes as its
// character ch, 0 when there is none, nothing when data ends before that is known.
std::optional<size_t> referenceAt(std::string_view data, size_t i, char32_t& ch) {
    size_t j = i + 1;
    if (j >= data.size()) return std::nullopt;
    if (data[j] != '#') return 0;
    const size_t digits = ++j;
    ch = 0;
    for (; j < data.size() && j - digits < 7 && data[j] >= '0' && data[j] <= '9'; ++j)
        ch = ch * 10 + static_cast<char32_t>(data[j] - '0');
    if (j >= data.size()) return std::nullopt;
    if (j == digits || data[j] != ';' || data[digits] == '0' || !writtenAsCharacter(ch)) return 0;
    return j + 1 - i;
}

}  // namespace

// Windows-1251 bytes to UTF-8, references as the header says, through a buffer.
class CharsetWriter::Encoder final : public PageSink {
public:
    Encoder(PageSink& out, size_t capacity)
        : out_(out), capacity_(std::max<size_t>(capacity, 64)), buffer_(new char[capacity_]) {}

    void write(std::string_view s) override {
        if (!held_.empty()) s.remove_prefix(completeHeld(s));
        const char* const p = s.data();
        const size_t n = s.size();
        size_t i = 0;
        while (i < n) {
            // Room for the longest step, a character of four bytes, at every byte, and three
            // for each byte encoded at once.
            if (capacity_ - used_ < 4) flush();
            const size_t most = std::min(n - i, (capacity_ - used_) / 3);
            if (most > 0) {
                size_t written = 0;
                i += EncodeCp1251Until(s.substr(i, most), '&', buffer_.get() + used_, written);
                used_ += written;
            }
            if (i == n || p[i] != '&') continue;
            if (capacity_ - used_ < 4) flush();
            char32_t ch = 0;
            const std::optional<size_t> length = referenceAt(s, i, ch);
            if (!length) {
                held_.assign(s.substr(i));
                return;
            }
            if (*length != 0) {
                putCharacter(ch);
                i += *length;
            } else {
                buffer_[used_++] = '&';
                ++i;
            }
        }
    }

    void finish() {
        if (!held_.empty()) put(held_);
        held_.clear();
        flush();
    }

    // Whether nothing is held back.
    bool idle() const { return held_.empty(); }
    // Writes bytes already in UTF-8 after those before.
    void writeUtf8(std::string_view utf8) {
        flush();
        if (!utf8.empty()) out_.write(utf8);
    }

private:
    // Decides the reference held back with the first bytes of s; returns how many of them
    // it took.
    size_t completeHeld(std::string_view s) {
        const size_t had = held_.size();
        held_.append(s.substr(0, std::min(s.size(), kLongestReference)));
        char32_t ch = 0;
        const std::optional<size_t> length = referenceAt(held_, 0, ch);
        if (!length) return s.size();  // still undecided: all of s is held
        size_t used = 1;
        if (*length != 0) {
            if (capacity_ - used_ < 4) flush();
            putCharacter(ch);
            used = *length;
        } else {
            put("&");
        }
        // What was held after the "&" is "#" and digits, which stay as they are.
        if (used < had) put(std::string_view(held_).substr(used, had - used));
        held_.clear();
        return used > had ? used - had : 0;
    }

    void putCharacter(char32_t ch) {
        std::string utf8;
        AppendUtf8(utf8, ch);
        std::memcpy(buffer_.get() + used_, utf8.data(), utf8.size());
        used_ += utf8.size();
    }

    // ASCII bytes as they are.
    void put(std::string_view ascii) {
        while (!ascii.empty()) {
            if (used_ == capacity_) flush();
            const size_t n = std::min(ascii.size(), capacity_ - used_);
            std::memcpy(buffer_.get() + used_, ascii.data(), n);
            used_ += n;
            ascii.remove_prefix(n);
        }
    }

    void flush() {
        if (used_ > 0) out_.write(std::string_view(buffer_.get(), used_));
        used_ = 0;
    }

    PageSink& out_;
    const size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    std::string held_;  // an "&" at the end of a piece, with the "#" and digits after it
};

// Sets the declarations of the META tags in the bytes going through to charset; every other
// byte passes as it is.
class CharsetWriter::Declarations final : public PageSink {
public:
    Declarations(PageSink& next, PageCharset charset) : next_(next), charset_(charset) {}

    void write(std::string_view s) override {
        size_t i = 0;
        while (i < s.size()) {
            if (mode_ == Mode::Tag) {
                const size_t end = scan_.end(s, i);
                if (end == std::string_view::npos) {
                    held_.append(s.substr(i));
                    return;
                }
                held_.append(s.substr(i, end + 1 - i));
                i = end + 1;
                next_.write(declaringIn(held_, charset_));
                held_.clear();
                mode_ = Mode::Text;
                continue;
            }
            if (mode_ == Mode::Start) {
                // held_ is "<" and the letters of "meta" that the last piece ended with.
                std::string probe = held_;
                probe.append(s.substr(i, 5));
                const Decided meta = metaStartAt(probe, 0);
                if (meta == Decided::NeedMore) {
                    held_.append(s.substr(i));
                    return;
                }
                if (meta == Decided::Yes) {
                    startTag();
                } else {
                    next_.write(held_);
                    held_.clear();
                    mode_ = Mode::Text;
                }
                continue;
            }
            const size_t run = i;
            for (size_t from = i;;) {
                const size_t lt = nextPossibleMeta(s, from);
                if (lt == std::string_view::npos) {
                    next_.write(s.substr(run));
                    return;
                }
                const Decided meta = metaStartAt(s, lt);
                if (meta == Decided::No) {
                    from = lt + 1;
                    continue;
                }
                if (lt > run) next_.write(s.substr(run, lt - run));
                if (meta == Decided::NeedMore) {
                    held_.assign(s.substr(lt));
                    mode_ = Mode::Start;
                    return;
                }
                startTag();
                i = lt;
                break;
            }
        }
    }

    // A piece without a META tag of its own goes on unread, unless the last piece ended in
    // what may start one.
    void pass(std::string_view s) {
        if (mode_ == Mode::Text)
            next_.write(s);
        else
            write(s);
    }

    void finish() {
        // A tag the page ends inside is no tag: it goes out as it is.
        if (!held_.empty()) next_.write(held_);
        held_.clear();
        mode_ = Mode::Text;
    }

    // Whether no tag is under way.
    bool idle() const { return mode_ == Mode::Text; }

private:
    enum class Mode { Text, Start, Tag };

    void startTag() {
        mode_ = Mode::Tag;
        scan_ = {};
    }

    PageSink& next_;
    const PageCharset charset_;
    Mode mode_ = Mode::Text;
    std::string held_;  // the start of a tag, or of "<meta", that the last piece ended in
    TagScan scan_;
};

CharsetWriter::CharsetWriter(PageSink& out, PageCharset charset, DocumentKind kind, size_t buffer)
    : first_(&out), charset_(charset) {
    if (charset == PageCharset::Utf8) {
        encoder_ = std::make_unique<Encoder>(out, buffer);
        first_ = encoder_.get();
    }
    if (kind == DocumentKind::Page) {
        declarations_ = std::make_unique<Declarations>(*first_, charset);
        first_ = declarations_.get();
    }
}

CharsetWriter::~CharsetWriter() = default;

void CharsetWriter::write(std::string_view piece) { first_->write(piece); }

bool MayHoldMetaTag(std::string_view bytes) {
    return nextPossibleMeta(bytes, 0) != std::string_view::npos;
}

size_t LastPossibleMetaTag(std::string_view bytes) {
    size_t last = std::string_view::npos;
    for (size_t at = 0;;) {
        const size_t lt = nextPossibleMeta(bytes, at);
        if (lt == std::string_view::npos) return last;
        last = lt;
        at = lt + 1;
    }
}

void CharsetWriter::writeWithoutMeta(std::string_view piece) {
    if (declarations_)
        declarations_->pass(piece);
    else
        first_->write(piece);
}

void CharsetWriter::writeEncoded(std::string_view piece, std::string_view encoded,
                                 bool withoutMeta) {
    if (encoder_ && withoutMeta && encoder_->idle() && (!declarations_ || declarations_->idle())) {
        encoder_->writeUtf8(encoded);
        return;
    }
    if (withoutMeta)
        writeWithoutMeta(piece);
    else
        write(piece);
}

void CharsetWriter::finish() {
    if (declarations_) declarations_->finish();
    if (encoder_) encoder_->finish();
}

size_t EncodeUtf8Piece(std::string_view piece, char* out, size_t& written) {
    const size_t n = piece.size();
    char* o = out;
    size_t i = 0;
    while (i < n) {
        size_t run = 0;
        i += EncodeCp1251Until(piece.substr(i), '&', o, run);
        o += run;
        if (i == n) break;
        char32_t ch = 0;
        const std::optional<size_t> length = referenceAt(piece, i, ch);
        if (!length) break;  // the writer would hold it back
        if (*length == 0) {
            *o++ = '&';
            ++i;
            continue;
        }
        // A reference written as its character is never longer than the reference.
        std::string utf8;
        AppendUtf8(utf8, ch);
        std::memcpy(o, utf8.data(), utf8.size());
        o += utf8.size();
        i += *length;
    }
    written = static_cast<size_t>(o - out);
    return i;
}

namespace {

// Writes into a staged file; after a failed write it takes nothing more.
class StagedSink final : public PageSink {
public:
    explicit StagedSink(StagedFile& file) : file_(file) {}
    void write(std::string_view piece) override {
        if (written_.ok()) written_ = file_.append(piece);
    }
    WriteResult written() const { return written_; }

private:
    StagedFile& file_;
    WriteResult written_;
};

}  // namespace

std::string DocumentInCharset(std::string_view document, PageCharset charset, DocumentKind kind) {
    // Room for the whole at once: the references turned into characters only shorten it,
    // and a declaration grows it by a few bytes.
    size_t room = document.size() + 64;
    if (charset == PageCharset::Utf8)
        for (const char c : document) room += kUtf8Of[static_cast<unsigned char>(c)].size - 1u;
    std::string out;
    out.reserve(room);
    AppendingSink sink(out);
    CharsetWriter writer(sink, charset, kind, std::min(kPageStreamBuffer, document.size() + 64));
    writer.write(document);
    writer.finish();
    return out;
}

WriteResult WriteDocumentFile(const std::filesystem::path& file, std::string_view document,
                              PageCharset charset, DocumentKind kind, NewFileMode mode) {
    if (charset == PageCharset::Windows1251 && kind == DocumentKind::Text)
        return WriteFile(file, document, NonRegularTarget::Refuse, mode);
    StagedFile staged;
    WriteResult result = staged.stage(file, {}, mode);
    if (!result.ok()) return result;
    StagedSink sink(staged);
    CharsetWriter writer(sink, charset, kind);
    writer.write(document);
    writer.finish();
    result = sink.written();
    return result.ok() ? staged.commit() : result;
}

namespace {

// What a look for a page's first declaration found: the charset it names; none, as there is
// none; or nothing yet, as it did not look beyond where it was told to stop.
struct FirstDeclaration {
    bool decided = true;
    std::optional<std::string_view> charset;
};

// The page's first declaration, looked for in the META tags that start before limit.
FirstDeclaration firstDeclaration(std::string_view page, size_t limit) {
    for (size_t from = 0;;) {
        const size_t lt = nextPossibleMeta(page, from);
        if (lt == std::string_view::npos) return {};
        if (lt >= limit) return {false, std::nullopt};
        from = lt + 1;
        if (metaStartAt(page, lt) != Decided::Yes) continue;
        TagScan scan;
        const size_t end = scan.end(page, lt);
        if (end == std::string_view::npos) return {};
        const std::string_view tag = page.substr(lt, end + 1 - lt);
        const MetaDeclarations d = declarationsOf(tag);
        if (const auto& s = d.attribute ? d.attribute : d.content)
            return {true, tag.substr(s->at, s->size)};
        from = end + 1;
    }
}

}  // namespace

std::optional<std::string_view> DeclaredCharset(std::string_view page) {
    return firstDeclaration(page, std::string_view::npos).charset;
}

namespace {

// Where META tags start in bytes (metaStartAt), in order, looked for by up to threads threads
// a part of the bytes at a time. Given survey, the parts are surveyed as UTF-8 as well, each
// beginning where a character does, and the look ends at a byte that is no UTF-8.
std::vector<size_t> metaTagsIn(std::string_view bytes, unsigned threads,
                               Utf8Survey* survey = nullptr) {
    constexpr size_t kPart = size_t{4} << 20;
    std::vector<size_t> starts{0};
    for (size_t at = kPart; at < bytes.size(); at += kPart) {
        while (at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80) ++at;
        if (at < bytes.size()) starts.push_back(at);
    }
    starts.push_back(bytes.size());
    const size_t parts = starts.size() - 1;
    std::vector<std::vector<size_t>> found(parts);
    std::vector<Utf8Survey> surveys(parts);
    std::vector<size_t> ends(parts);
    std::atomic<bool> invalid{false};
    std::atomic<size_t> next{0};
    const auto look = [&] {
        for (size_t k; (k = next.fetch_add(1)) < parts && !invalid.load();) {
            const size_t from = starts[k], to = starts[k + 1];
            // A quarter of a megabyte at a time, surveyed and then looked through while its
            // bytes are still in the processor's cache.
            constexpr size_t kStep = size_t{256} << 10;
            size_t surveyed = from;
            for (size_t stepFrom = from; stepFrom < to; stepFrom += kStep) {
                const size_t stepTo = std::min(to, stepFrom + kStep);
                if (survey && surveyed < stepTo) {
                    surveyed = SurveyUtf8Range(bytes, surveyed, stepTo, surveys[k]);
                    if (!surveys[k].valid) {
                        invalid.store(true);
                        return;
                    }
                }
                // The step and the bytes a tag's name may need after it.
                const std::string_view data = bytes.substr(0, std::min(bytes.size(), stepTo + 5));
                for (size_t at = stepFrom;;) {
                    const size_t lt = nextPossibleMeta(data, at);
                    if (lt == std::string_view::npos || lt >= stepTo) break;
                    if (metaStartAt(bytes, lt) == Decided::Yes) found[k].push_back(lt);
                    at = lt + 1;
                }
            }
            ends[k] = surveyed;
        }
    };
    {
        const Threads pool = StartThreads(std::min<size_t>(std::max(threads, 1u), parts) - 1, look);
        look();
    }
    if (survey) {
        *survey = {};
        survey->valid = !invalid.load();
        for (size_t k = 0; k < parts && survey->valid; ++k) {
            // Bytes between two parts that go on no character are no UTF-8.
            survey->valid = ends[k] == starts[k + 1];
            survey->multiByte |= surveys[k].multiByte;
        }
    }
    std::vector<size_t> all;
    for (const std::vector<size_t>& f : found) all.insert(all.end(), f.begin(), f.end());
    return all;
}

// What a look through a page's bytes found: whether the page is UTF-8 (IsUtf8Page), and when
// asked for, where its META tags start in the bytes after its byte-order mark.
struct PageLook {
    bool utf8 = false;
    std::vector<size_t> metaTags;
};

// Looks through a page's bytes once where it can: a page whose first declaration names UTF-8
// is not surveyed, and the survey looks for the META tags as it goes.
PageLook lookThroughPage(std::string_view bytes, unsigned threads, bool tags) {
    const std::string_view body =
        bytes.starts_with(kByteOrderMark) ? bytes.substr(kByteOrderMark.size()) : bytes;
    const auto utf8 = [](const std::optional<std::string_view>& charset) {
        return charset && namesCharset(*charset, PageCharset::Utf8);
    };
    // A page's declarations stand in its head, as a rule: one found there that names UTF-8
    // spares the survey of the whole page.
    constexpr size_t kHead = size_t{64} << 10;
    const FirstDeclaration early = firstDeclaration(bytes, kHead);
    PageLook look;
    if (body.size() < bytes.size() || (early.decided && utf8(early.charset))) {
        look.utf8 = true;
    } else {
        Utf8Survey survey;
        if (tags)
            look.metaTags = metaTagsIn(bytes, threads, &survey);
        else
            survey = SurveyUtf8(bytes, threads);
        look.utf8 = (survey.valid && survey.multiByte) ||
                    utf8(early.decided ? early.charset : DeclaredCharset(bytes));
        if (survey.valid) return look;
    }
    if (look.utf8 && tags) look.metaTags = metaTagsIn(body, threads);
    return look;
}

}  // namespace

bool IsUtf8Page(std::string_view bytes, unsigned threads) {
    return lookThroughPage(bytes, threads, false).utf8;
}

void DeclareCharset(std::string& page, PageCharset charset, unsigned threads) {
    // The META tags are looked for first, a long page's on threads; the tags that change are
    // then replaced in one pass over the page in place, from the back when the page grows:
    // replacing each tag as it is found would move the rest of the page each time.
    std::vector<size_t> starts;
    if (threads > 1) {
        starts = metaTagsIn(page, threads);
    } else {
        for (size_t from = 0;;) {
            const size_t lt = nextPossibleMeta(page, from);
            if (lt == std::string::npos) break;
            from = lt + 1;
            if (metaStartAt(page, lt) == Decided::Yes) starts.push_back(lt);
        }
    }
    struct Change {
        size_t at, length;
        std::string with;
    };
    std::vector<Change> changes;
    std::ptrdiff_t growth = 0;
    size_t from = 0;  // a tag is read on after the one before, as the reader of a page does
    for (const size_t lt : starts) {
        if (lt < from) continue;
        TagScan scan;
        const size_t end = scan.end(page, lt);
        if (end == std::string::npos) break;
        const std::string_view tag = std::string_view(page).substr(lt, end + 1 - lt);
        std::string declared = declaringIn(tag, charset);
        if (declared != tag) {
            growth += static_cast<std::ptrdiff_t>(declared.size()) -
                      static_cast<std::ptrdiff_t>(tag.size());
            changes.push_back({lt, tag.size(), std::move(declared)});
        }
        from = end + 1;
    }
    if (changes.empty()) return;
    // In place, a piece of the page moves by the growth of the tags before it: from the back
    // when no piece moves down, from the front when none moves up. Tags that both grow and
    // shrink make the page again in a copy.
    bool up = false, down = false;
    std::ptrdiff_t before = 0;
    for (const Change& c : changes) {
        before +=
            static_cast<std::ptrdiff_t>(c.with.size()) - static_cast<std::ptrdiff_t>(c.length);
        up |= before > 0;
        down |= before < 0;
    }
    const size_t size = page.size();
    if (up && down) {
        std::string out;
        out.reserve(static_cast<size_t>(static_cast<std::ptrdiff_t>(size) + growth));
        size_t copied = 0;
        for (const Change& c : changes) {
            out.append(page, copied, c.at - copied);
            out.append(c.with);
            copied = c.at + c.length;
        }
        out.append(page, copied);
        page = std::move(out);
        return;
    }
    if (up) page.resize(size + static_cast<size_t>(growth));
    char* const d = page.data();
    if (up) {
        size_t src = size, dst = page.size();
        for (auto c = changes.rbegin(); c != changes.rend(); ++c) {
            const size_t tail = src - (c->at + c->length);
            dst -= tail;
            std::memmove(d + dst, d + c->at + c->length, tail);
            dst -= c->with.size();
            std::memcpy(d + dst, c->with.data(), c->with.size());
            src = c->at;
        }
    } else {
        size_t dst = changes.front().at;
        for (size_t k = 0; k < changes.size(); ++k) {
            const Change& c = changes[k];
            std::memcpy(d + dst, c.with.data(), c.with.size());
            dst += c.with.size();
            const size_t src = c.at + c.length;
            const size_t next = k + 1 < changes.size() ? changes[k + 1].at : size;
            std::memmove(d + dst, d + src, next - src);
            dst += next - src;
        }
        page.resize(dst);
    }
}

std::optional<std::string> Windows1251PageOf(std::string_view bytes, unsigned threads) {
    if (!IsUtf8Page(bytes, threads)) return std::nullopt;
    const std::string_view utf8 = Utf8TextBody(bytes);
    std::string page =
        DecodeUtf8Parts(utf8, SurveyUtf8Parts(utf8, Utf8Reading::Lenient, threads), threads);
    DeclareCharset(page, PageCharset::Windows1251, threads);
    return page;
}

namespace {

// Whether reading a UTF-8 page into Windows-1251 (DeclareCharset on the decoded page) changes
// a declaration in a META tag that holds a "<" or ">" of its own, which the text of the page
// may show: such a tag ends elsewhere for the text than for the declarations.
bool declarationShowsInText(std::string_view utf8, const std::vector<size_t>& metaTags) {
    size_t from = 0;  // DeclareCharset goes on after each tag it reads
    for (const size_t lt : metaTags) {
        if (lt < from) continue;
        TagScan scan;
        const size_t end = scan.end(utf8, lt);
        if (end == std::string_view::npos) return false;  // nor is any tag after it read
        const std::string_view tag = utf8.substr(lt, end + 1 - lt);
        if (tag.substr(1, tag.size() - 2).find_first_of("<>") != std::string_view::npos) {
            const std::string decoded = Utf8ToCp1251(tag);
            if (declaringIn(decoded, PageCharset::Windows1251) != decoded) return true;
        }
        from = end + 1;
    }
    return false;
}

}  // namespace

PageForText::PageForText(std::string_view bytes, unsigned threads) : page_(bytes) {
    const PageLook look = lookThroughPage(bytes, threads, true);
    if (!look.utf8) return;
    if (declarationShowsInText(Utf8TextBody(bytes), look.metaTags)) {
        whole_ = Windows1251PageOf(bytes, threads);
        page_ = *whole_;
        return;
    }
    page_ = Utf8TextBody(bytes);
    utf8_ = true;
}

bool PageForText::isHtml() const {
    if (!utf8_) return IsHtmlText(page_);
    // The document's second character is where the page's first one ends.
    char32_t ch = 0;
    const size_t first = page_.empty() ? 1 : std::max<size_t>(DecodeUtf8Char(page_, 0, ch), 1);
    return IsHtmlText(page_.substr(first - 1));
}

void PageForText::writeText(PageSink& out, const StreamThreads& threads,
                            PageCharset charset) const {
    WriteTextJoiningLines(page_, out, threads, charset,
                          utf8_ ? PageCoding::Utf8 : PageCoding::Windows1251);
}

ReadResult ReadHtmlFile(const std::filesystem::path& file) {
    return ReadFileBytesThen(file, [](std::string& bytes) {
        if (std::optional<std::string> page = Windows1251PageOf(bytes, DecodingThreads()))
            bytes = std::move(*page);
        if (!IsJoinedCrLf(bytes)) bytes = JoinLinesCrLf(bytes);
    });
}

}  // namespace vantorel
