// SPDX-License-Identifier: GPL-2.0-or-later
// The UTF-8 decoder and surveys against the decoder that reads a character at a time.
#include "core/cp1251.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vantorel {
namespace {

using cp1251_detail::DecodePath;

// The reading the decoder replaces: DecodeUtf8Char at every byte, the byte kept where it
// finds no character, a character the code page lacks as "&#N;".
struct OneAtATime {
    std::string text;   // the Windows-1251 text
    bool valid = true;  // every byte in a character
    bool multiByte = false;
    size_t end = 0;  // where the characters that begin before the end asked for end
};

OneAtATime readOneAtATime(std::string_view utf8, size_t to = std::string_view::npos) {
    OneAtATime r;
    size_t i = 0;
    while (i < std::min(to, utf8.size())) {
        char32_t ch = 0;
        const size_t length = DecodeUtf8Char(utf8, i, ch);
        if (length == 0) {
            r.valid = false;
            r.text += utf8[i++];
            continue;
        }
        r.multiByte |= length > 1;
        const int code = UnicodeToCp1251(ch);
        r.text += code >= 0 ? std::string(1, static_cast<char>(code))
                            : "&#" + std::to_string(static_cast<unsigned long>(ch)) + ";";
        i += length;
    }
    r.end = i;
    return r;
}

std::vector<DecodePath> pathsHere() {
    std::vector<DecodePath> paths;
    for (const DecodePath p : {DecodePath::Portable, DecodePath::Sse2, DecodePath::Shuffle,
                               DecodePath::Wide, DecodePath::Compress})
        if (cp1251_detail::HasDecodePath(p)) paths.push_back(p);
    return paths;
}

std::string decodedOn(DecodePath path, std::string_view utf8, size_t readable = 0) {
    std::string out(4 * utf8.size() + kDecodeSlack, '\0');
    const Utf8Decoding d =
        cp1251_detail::DecodeUtf8On(path, utf8, out.data(), out.size(), readable);
    EXPECT_EQ(d.read, utf8.size());
    out.resize(d.written);
    return out;
}

// Inputs that break a decoder: every kind of character and every kind of byte that is no
// UTF-8, at each place of a block of sixteen and across the end of one.
const std::vector<std::string>& edgeCases() {
    static const std::vector<std::string> cases = [] {
        const std::vector<std::string> pieces = {
            "\xD0",              // the first byte of a letter alone
            "\xD0\xB0\xD1",      // a letter, then one cut off
            "\xE2\x80",          // a character of three bytes cut off
            "\xF0\x9F\x98",      // of four
            "\xC0\x80",          // an overlong NUL
            "\xC1\xBF",          // an overlong ASCII
            "\xE0\x80\xAF",      // an overlong of three bytes
            "\xF0\x80\x80\xAF",  // of four
            "\xED\xA0\x80",      // a surrogate
            "\xED\xBF\xBF",      // the last surrogate
            "\xF4\x90\x80\x80",  // beyond U+10FFFF
            "\xF5\x80\x80\x80",  // a first byte past any character
            "\xFF",
            "\x80",                              // a second byte alone
            "\xBF\xBF",                          // two
            "\xEF\xBB\xBF",                      // a byte-order mark
            "\xD0\x81\xD1\x91",                  // Ё, ё
            "\xD0\x80\xD1\x90\xD0\x8F\xD1\x9F",  // Ѐ ѐ Џ џ: letters beside the block's range
            "\xC2\xA0\xC2\xAB\xC2\x98",          // no-break space, «, and U+0098
            "\xE2\x80\x94\xE2\x80\xA6\xE2\x84\x96",  // —, …, №
            "\xE2\x89\x88",                          // ≈, which the code page lacks
            "\xF0\x9F\x98\x80",                      // 😀
            "\xDF\xBF",                              // U+07FF
        };
        std::vector<std::string> all;
        for (const std::string& p : pieces) {
            for (size_t lead = 0; lead <= 17; ++lead) {
                std::string s;
                for (size_t k = 0; k < lead / 2; ++k) s += "\xD0\xB6";  // ж
                if (lead % 2) s += 'a';
                all.push_back(s + p);                                      // at the very end
                all.push_back(s + p + "\xD1\x8F" + std::string(20, 'x'));  // then more
                all.push_back(p + s + p);
            }
        }
        return all;
    }();
    return cases;
}

// Random texts of Russian words, ASCII, other characters and bytes that are no UTF-8, long
// enough to cross many blocks.
std::vector<std::string> randomTexts(unsigned seed, size_t count, bool onlyUtf8) {
    static const std::vector<std::string> valid = {"\xD0\xBF\xD1\x80\xD0\xB8",
                                                   "\xD0\xB2\xD0\xB5\xD1\x82",
                                                   " ",
                                                   ".",
                                                   ", ",
                                                   "\r\n",
                                                   "\n",
                                                   "\xD0\x81",
                                                   "\xD1\x91",
                                                   "abc",
                                                   "\xC2\xAB",
                                                   "\xC2\xBB",
                                                   "\xE2\x80\x94",
                                                   "\xE2\x80\xA6",
                                                   "\xE2\x89\x88",
                                                   "\xF0\x9F\x98\x80",
                                                   "\xD0\x82",
                                                   "\xD1\x9D",
                                                   "&",
                                                   "<p>"};
    std::vector<std::string> texts;
    std::mt19937 rng(seed);
    for (size_t t = 0; t < count; ++t) {
        std::string s;
        const size_t parts = rng() % 120;
        for (size_t k = 0; k < parts; ++k) {
            if (!onlyUtf8 && rng() % 13 == 0)
                s += static_cast<char>(rng() % 256);
            else
                s += valid[rng() % valid.size()];
        }
        texts.push_back(std::move(s));
    }
    return texts;
}

// Long runs of what the widest paths take whole (ASCII and the Russian letters, Ё and ё
// among them), now and then another character or a byte that is no UTF-8: the runs fill
// blocks of sixty-four bytes.
std::vector<std::string> letterTexts(unsigned seed, size_t count) {
    static const std::vector<std::string> letters = {"\xD0\xBF\xD1\x80\xD0\xB8",
                                                     "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0",
                                                     "\xD1\x91\xD0\xB6",
                                                     " ",
                                                     "\xD0\x90\xD0\xAF\xD1\x8F",
                                                     "\r\n",
                                                     "abc",
                                                     "<p>"};
    static const std::vector<std::string> others = {"\xC2\xAB", "\xE2\x80\x94", "\xF0\x9F\x98\x80",
                                                    "\xD0",     "\x80",         "\xD1\x9D"};
    std::vector<std::string> texts;
    std::mt19937 rng(seed);
    for (size_t t = 0; t < count; ++t) {
        std::string s;
        const size_t parts = 20 + rng() % 400;
        for (size_t k = 0; k < parts; ++k)
            s += rng() % 97 == 0 ? others[rng() % others.size()] : letters[rng() % letters.size()];
        texts.push_back(std::move(s));
    }
    return texts;
}

TEST(Utf8Decoder, EveryPathDecodesAsOneCharacterAtATime) {
    std::vector<std::string> inputs = edgeCases();
    for (const std::string& s : randomTexts(1, 3000, false)) inputs.push_back(s);
    for (const std::string& s : randomTexts(2, 1000, true)) inputs.push_back(s);
    for (const std::string& s : letterTexts(6, 500)) inputs.push_back(s);
    for (const std::string& in : inputs) {
        const OneAtATime expected = readOneAtATime(in);
        ASSERT_EQ(Utf8ToCp1251(in), expected.text) << testing::PrintToString(in);
        EXPECT_EQ(IsMultiByteUtf8(in), expected.valid && expected.multiByte) << in;
        for (const DecodePath path : pathsHere()) {
            ASSERT_EQ(decodedOn(path, in), expected.text)
                << "path " << static_cast<int>(path) << ": " << testing::PrintToString(in);
            // A start of it, with the rest there to be read: the rest changes nothing.
            for (const size_t cut : {in.size() / 3, in.size() / 2, in.size() - in.size() / 5})
                ASSERT_EQ(decodedOn(path, std::string_view(in).substr(0, cut), in.size()),
                          readOneAtATime(in.substr(0, cut)).text)
                    << "path " << static_cast<int>(path) << ", first " << cut
                    << " bytes: " << testing::PrintToString(in);
        }
    }
}

TEST(Utf8Decoder, SurveysCountWhatTheDecoderMakes) {
    std::vector<std::string> inputs = edgeCases();
    for (const std::string& s : randomTexts(3, 2000, false)) inputs.push_back(s);
    for (const std::string& s : randomTexts(4, 1000, true)) inputs.push_back(s);
    for (const std::string& s : letterTexts(7, 500)) inputs.push_back(s);
    std::mt19937 rng(5);
    for (const std::string& in : inputs) {
        // The characters that begin before to, for a to anywhere.
        const size_t to = in.empty() ? 0 : rng() % (in.size() + 1);
        const OneAtATime expected = readOneAtATime(in, to);
        for (const DecodePath path : pathsHere()) {
            Utf8Survey survey;
            const size_t end = cp1251_detail::SurveyUtf8RangeOn(path, in, 0, to, survey);
            ASSERT_EQ(survey.valid, expected.valid) << testing::PrintToString(in) << " to " << to;
            if (!expected.valid) continue;
            EXPECT_EQ(end, expected.end) << testing::PrintToString(in) << " to " << to;
            EXPECT_EQ(survey.decoded, expected.text.size()) << in;
            EXPECT_EQ(survey.multiByte, expected.multiByte) << in;
        }
        if (!expected.valid) continue;
        // By blocks of 16, 32 and 64 bytes: each character counts where it begins.
        for (const unsigned shift : {4u, 5u, 6u}) {
            std::vector<std::uint16_t> counts((in.size() >> shift) + 2), byChar(counts.size());
            for (size_t i = 0; i < expected.end;) {
                char32_t ch = 0;
                const size_t length = std::max<size_t>(DecodeUtf8Char(in, i, ch), 1);
                byChar[i >> shift] +=
                    static_cast<std::uint16_t>(readOneAtATime(in.substr(i, length)).text.size());
                i += length;
            }
            Utf8Survey survey;
            EXPECT_EQ(SurveyUtf8Blocks(in, 0, to, 0, shift, counts.data(), survey), expected.end);
            EXPECT_EQ(counts, byChar) << "blocks of " << (1u << shift) << ": " << in;
        }
    }
}

TEST(Utf8Decoder, PartsOnThreadsGiveTheWholeDecoding) {
    // Parts as small as a block, and a text invalid only at its very end or at its start: a
    // strict survey finds it wherever it is, a lenient one reads it as the byte it is.
    std::vector<std::string> texts = randomTexts(6, 40, true);
    std::string longText;
    for (const std::string& s : randomTexts(7, 400, true)) longText += s;
    texts.push_back(longText);
    texts.push_back(longText + "\xD0");
    texts.push_back("\x80" + longText);
    texts.push_back(longText + "\xE0 \xE1");
    for (const std::string& in : texts) {
        const OneAtATime expected = readOneAtATime(in);
        for (const size_t part : {64, 100, 1000, 4 << 20}) {
            for (const unsigned threads : {1u, 3u, 8u}) {
                const Utf8Parts strict = SurveyUtf8Parts(in, Utf8Reading::Strict, threads, part);
                ASSERT_EQ(strict.survey.valid, expected.valid) << "part " << part;
                EXPECT_EQ(strict.survey.valid && strict.survey.multiByte,
                          expected.valid && expected.multiByte);
                const Utf8Parts lenient = SurveyUtf8Parts(in, Utf8Reading::Lenient, threads, part);
                EXPECT_EQ(lenient.survey.decoded, expected.text.size());
                ASSERT_EQ(DecodeUtf8Parts(in, lenient, threads), expected.text)
                    << "part " << part << ", threads " << threads;
                if (expected.valid) {
                    EXPECT_EQ(DecodeUtf8Parts(in, strict, threads), expected.text);
                }
            }
        }
        EXPECT_EQ(SurveyUtf8(in, 4).valid, expected.valid);
    }
}

TEST(Utf8Decoder, LittleRoomDecodesInSteps) {
    // Room for a step or two at a time: each call goes on where the last stopped.
    for (const std::string& in : randomTexts(8, 200, false)) {
        for (const size_t room : {kDecodeSlack, kDecodeSlack + 1, kDecodeSlack + 17, size_t{100}}) {
            std::string out;
            std::string_view rest = in;
            std::vector<char> buffer(room);
            while (!rest.empty()) {
                const Utf8Decoding d = DecodeUtf8(rest, buffer.data(), buffer.size());
                ASSERT_GT(d.read, 0u) << "room " << room;
                out.append(buffer.data(), d.written);
                rest.remove_prefix(d.read);
            }
            ASSERT_EQ(out, readOneAtATime(in).text) << "room " << room;
        }
        DecodedUtf8 decoded;
        decoded.append(in.substr(0, in.size() / 2));
        decoded.append(in.substr(in.size() / 2));
        // Cut inside a character, each half reads its bytes as no UTF-8.
        EXPECT_EQ(decoded.view(), readOneAtATime(in.substr(0, in.size() / 2)).text +
                                      readOneAtATime(in.substr(in.size() / 2)).text);
    }
    EXPECT_EQ(DecodeUtf8("abc", nullptr, kDecodeSlack - 1).read, 0u);
}

TEST(Utf8Encoder, EncodesAsCp1251ToUtf8UpToTheStop) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::mt19937 rng(9);
    std::vector<std::string> inputs = {all, all + all};
    for (int t = 0; t < 300; ++t) {
        std::string s;
        const size_t n = rng() % 100;
        // Mostly ASCII and the letters, which go sixteen at a time.
        for (size_t k = 0; k < n; ++k)
            s += static_cast<char>(rng() % 4 == 0 ? rng() % 256
                                   : rng() % 2    ? 0xC0 + rng() % 64
                                                  : 'a' + rng() % 26);
        inputs.push_back(s);
    }
    for (const std::string& in : inputs) {
        for (const char stop : {'&', '\0', '\xE0'}) {
            const size_t at = std::min(in.find(stop), in.size());
            std::string out(3 * in.size(), '\0');
            size_t written = 0;
            EXPECT_EQ(EncodeCp1251Until(in, stop, out.data(), written), at);
            out.resize(written);
            EXPECT_EQ(out, Cp1251ToUtf8(in.substr(0, at))) << testing::PrintToString(in);
        }
    }
}

}  // namespace
}  // namespace vantorel
