// SPDX-License-Identifier: GPL-2.0-or-later
// Text to HTML on any bytes. The first byte chooses the options and the size of the streaming
// buffers, the second (when the input is longer than two bytes) the options for texts of
// today and whether the text is also made, repeated, by threads; the rest is the text. Checks
// the frame of every page, that a refused text is exactly one without CR LF, and that the page
// streamed from the text as a file holds it is the page of the text with its lines joined;
// made by threads, from the text or from its UTF-8, and written in UTF-8, it is that page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "convert/page_charset.h"
#include "convert/page_template.h"
#include "convert/text_options.h"
#include "convert/text_to_html.h"
#include "core/cp1251.h"
#include "core/files.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

class Collector final : public vantorel::PageSink {
public:
    void write(std::string_view piece) override {
        check(!piece.empty());
        page.append(piece);
    }
    std::string page;
};

// The streamed page of text, as a file holds it, is the page of its joined lines.
void checkStreamed(std::string_view text, const vantorel::ConversionSettings& s,
                   const vantorel::PageTemplate& t, size_t buffer) {
    const std::string joined = vantorel::JoinLinesCrLf(text);
    const auto expected = vantorel::TextFileToPage(joined, s, t);
    Collector sink;
    const auto length = vantorel::StreamTextFilePage(text, s, t, sink, buffer);
    check(length.has_value() == expected.has_value());
    if (!expected) {
        check(sink.page.empty());
        return;
    }
    check(*length == joined.size());
    check(sink.page == *expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorel;
    if (size == 0) return 0;
    static const PageTemplate t = BuildPageTemplate();
    ConversionSettings s = DefaultSettings();
    s.pre = data[0] & 1;
    s.check4 = data[0] & 2;
    s.check5 = data[0] & 4;
    s.check2 = data[0] & 8;
    if (data[0] & 16) s.bgimage = "/p/bg.gif";
    size_t skip = 1;
    if (size > 2) {
        s.paragraphs = static_cast<ParagraphConvention>((data[1] & 1) + (data[1] >> 7));
        s.typography = data[1] & 2;
        s.escape = data[1] & 4;
        skip = 2;
    }
    const std::string_view text(reinterpret_cast<const char*>(data + skip), size - skip);
    constexpr size_t kBuffers[] = {1, 2, 3, 5, 8, 64, 4096, kPageStreamBuffer};
    checkStreamed(text, s, t, kBuffers[data[0] >> 5]);
    if (size > 2 && (data[1] & 8) && !text.empty()) {
        // Repeated into a text of many pieces, made by threads a piece or two at a time: the
        // page one thread makes.
        std::string many;
        while (many.size() < 40000) many.append(text);
        Collector one, threads;
        const auto length = StreamTextFilePage(many, s, t, one, kBuffers[data[0] >> 5]);
        const StreamThreads shared{3, 1 + size_t{data[1]} / 16 * 1000};
        check(StreamTextFilePage(many, s, t, threads, kBuffers[data[0] >> 5], shared) == length);
        check(threads.page == one.page);
        // Its UTF-8 read as a text file, decoded a chunk at a time; and the page written in
        // UTF-8, which the threads encode.
        Collector fromUtf8;
        check(StreamTextFilePage(Cp1251ToUtf8(many), s, t, fromUtf8, kBuffers[data[0] >> 5], shared,
                                 TextCoding::TextFile) == length);
        check(fromUtf8.page == one.page);
        Collector inUtf8;
        CharsetWriter writer(inUtf8, PageCharset::Utf8);
        StreamTextFilePage(many, s, t, writer, kBuffers[data[0] >> 5], shared);
        writer.finish();
        check(inUtf8.page == DocumentInCharset(one.page, PageCharset::Utf8));
    }

    std::string page;
    int last = -1;
    const bool converted = TextToHtmlPage(text, s, t, page, [&last](int percent) {
        check(percent >= 0 && percent < 100 && percent != last);
        last = percent;
    });
    check(converted == (text.find("\r\n") != std::string_view::npos));
    const auto file = TextFileToPage(text, s, t);
    check(file.has_value() == converted);
    if (!converted) return 0;

    check(page.compare(0, t.PageHeadStart.size(), t.PageHeadStart) == 0);
    check(endsWith(page, s.pre ? "</pre>\r\n" + t.PageEnd : "</p>" + t.PageEnd));
    const Pos body = BodyTagPosition(t, page);
    check(body > 0);
    // The preformatted page holds the text unchanged, or escaped: with no "<" left.
    if (s.pre && !s.escape) check(page.find(text) != std::string::npos);
    // Escaped, the body holds no "<" or ">" but those of the tags the conversion writes, and
    // every "&" starts a reference.
    if (s.escape && !s.check2) {
        const size_t bodyAt = page.find('\n', static_cast<size_t>(body)) + 1;
        std::string rest = page.substr(bodyAt, page.size() - t.PageEnd.size() - bodyAt);
        for (const char* tag :
             {"</pre>", "<pre>", "</h2>", "<h2>", "</p>", "<p>", "<p style=\"text-align:center\">"})
            for (size_t at; (at = rest.find(tag)) != std::string::npos;)
                rest.erase(at, std::strlen(tag));
        check(rest.find_first_of("<>") == std::string::npos);
        for (size_t at = rest.find('&'); at != std::string::npos; at = rest.find('&', at + 1))
            check(StartsReference(rest, at));
    }
    if (!s.check2) check(*file == page);
    return 0;
}
