// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/recode.h"

#include <enca.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "commands/conversion_commands.h"
#include "commands/program_state.h"
#include "core/code_pages.h"
#include "core/cp1251.h"
#include "core/text_buffer.h"
#include "tests/support/fake_ui.h"
#include "tests/support/test_support.h"

namespace vantorel {

// How a failed expectation shows what was recognised.
void PrintTo(const TextEncoding& e, std::ostream* os) {
    static constexpr const char* kKinds[] = {"Unknown", "Ascii", "Windows1251", "Utf8"};
    if (e.kind == TextEncoding::CyrillicPage)
        *os << CodePageInfoFor(e.page).shownName;
    else
        *os << kKinds[e.kind];
}

namespace {

// glibc's iconv is the reference for every code page.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // The converted bytes, or nothing when iconv refuses the input.
    std::optional<std::string> operator()(std::string_view in) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out(in.size() * 4 + 16, '\0');
        char* ip = const_cast<char*>(in.data());
        size_t il = in.size();
        char* op = out.data();
        size_t ol = out.size();
        if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return std::nullopt;
        out.resize(out.size() - ol);
        return out;
    }

private:
    iconv_t cd_;
};

struct Page {
    CodePage page;
    const char* iconvName;
};
// The Mac row is Windows 10007, glibc's CP10007; glibc's MAC-CYRILLIC differs from it in one
// byte, 0xA2, which it reads as "Ґ" instead of "¢".
constexpr Page kPages[] = {
    {CodePage::Dos, "CP866"},
    {CodePage::Koi, "KOI8-R"},
    {CodePage::Mac, "CP10007"},
    {CodePage::Iso, "ISO-8859-5"},
};

const std::string kLettersUtf8 = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя";

// "&#N;", as the UTF-8 reading writes a character Windows-1251 lacks.
std::string reference(char32_t ch) { return "&#" + std::to_string(ch) + ";"; }

// What iconv makes of one byte of a code page in Windows-1251: the byte of the same
// character, or the character's reference when Windows-1251 lacks it; the byte itself when the
// code page leaves it unassigned.
class IconvRecoding {
public:
    explicit IconvRecoding(const char* page)
        : toUnicode_("UTF-32LE", page), toWindows_("CP1251", "UTF-32LE") {}
    bool ok() const { return toUnicode_.ok() && toWindows_.ok(); }
    std::string operator()(unsigned char byte) {
        const auto unicode = toUnicode_(std::string(1, static_cast<char>(byte)));
        if (!unicode || unicode->size() != 4) return std::string(1, static_cast<char>(byte));
        char32_t ch = 0;
        for (int k = 3; k >= 0; --k) ch = (ch << 8) | static_cast<unsigned char>((*unicode)[k]);
        // The program's Windows-1251 keeps U+0098 at its unassigned code 0x98 so that every
        // byte survives a round trip through Unicode; iconv's has no U+0098.
        if (ch == 0x98) return "\x98";
        return toWindows_(*unicode).value_or(reference(ch));
    }

private:
    Iconv toUnicode_;
    Iconv toWindows_;
};

// Every byte of every code page, one at a time and all together, against iconv: the upper half
// gives the Windows-1251 byte of each character, or its reference; the lower half stays.
TEST(Recode, EveryByteBecomesWhatIconvReadsItAs) {
    for (const auto& p : kPages) {
        IconvRecoding expected(p.iconvName);
        ASSERT_TRUE(expected.ok()) << p.iconvName;
        std::string all, allExpected;
        for (int b = 0; b < 256; ++b) {
            const auto byte = static_cast<unsigned char>(b);
            const std::string one(1, static_cast<char>(byte));
            const std::string want = b < 0x80 ? one : expected(byte);
            EXPECT_EQ(RecodedToWindows1251(one, p.page), want) << p.iconvName << " byte " << b;
            all += one;
            allExpected += want;
        }
        EXPECT_EQ(RecodedToWindows1251(all, p.page), allExpected) << p.iconvName;
        std::string inPlace = all;
        RecodeToWindows1251(inPlace, p.page);
        EXPECT_EQ(inPlace, allExpected) << p.iconvName;
        // Through iconv: the letters of the source code page come out as Windows-1251.
        Iconv toPage(p.iconvName, "UTF-8");
        EXPECT_EQ(RecodedToWindows1251(*toPage(kLettersUtf8), p.page), test::W(kLettersUtf8))
            << p.iconvName;
    }
}

TEST(Recode, RecodingReadableTexts) {
    struct Row {
        const char* page;
        CodePage source;
        std::string text;      // UTF-8, encoded into page by iconv
        std::string expected;  // UTF-8 with references, made Windows-1251
    };
    const Row rows[] = {
        {"KOI8-R", CodePage::Koi, "Ёлка и ёж", "Ёлка и ёж"},
        {"CP866", CodePage::Dos, "Ёлка и ёж", "Ёлка и ёж"},
        {"ISO-8859-5", CodePage::Iso, "Ёлка и ёж", "Ёлка и ёж"},
        {"CP10007", CodePage::Mac, "Ёлка и ёж", "Ёлка и ёж"},
        {"CP866", CodePage::Dos, "╔═╗", "&#9556;&#9552;&#9559;"},
        {"CP866", CodePage::Dos, "Ёё░│█▀A\r\n", "Ёё&#9617;&#9474;&#9608;&#9600;A\r\n"},
        {"CP866", CodePage::Dos, "№ 5, 20°, Її Єє Ўў\u00A0√", "№ 5, 20°, Її Єє Ўў\u00A0&#8730;"},
        {"KOI8-R", CodePage::Koi, "© 2≤3≥1 ⌠x⌡ ÷ ≈",
         "© 2&#8804;3&#8805;1 &#8992;x&#8993; &#247; &#8776;"},
        {"CP10007", CodePage::Mac, "«Ёлка» № 5 — «ёж» – § ©", "«Ёлка» № 5 — «ёж» – § ©"},
        {"CP10007", CodePage::Mac, "ґ Її Єє Іі Ўў Ђђ Љљ Њњ Ћћ Џџ Ѓѓ Ќќ Јј Ѕѕ",
         "ґ Її Єє Іі Ўў Ђђ Љљ Њњ Ћћ Џџ Ѓѓ Ќќ Јј Ѕѕ"},
        {"CP10007", CodePage::Mac, "1∞ ≠ 2 ƒ ∆", "1&#8734; &#8800; 2 &#402; &#8710;"},
        {"ISO-8859-5", CodePage::Iso, "№ 7 § Її Єє Ђђ Ўў", "№ 7 § Її Єє Ђђ Ўў"},
        {"ISO-8859-5", CodePage::Iso, "A\u0080B", "A&#128;B"},
        {"ISO-8859-5", CodePage::Iso, "A\u0098B", "A\u0098B"},  // kept at 0x98
    };
    for (const auto& r : rows) {
        Iconv encode(r.page, "UTF-8");
        const auto bytes = encode(r.text);
        ASSERT_TRUE(bytes) << r.page << ": " << r.text;
        EXPECT_EQ(RecodedToWindows1251(*bytes, r.source), test::W(r.expected))
            << r.page << ": " << r.text;
    }
}

// A byte the code page leaves unassigned stays as it is, like the bytes below 0x80; the longest
// reference a char16_t needs fits.
TEST(Recode, UnassignedBytesAreKept) {
    UpperHalf half{};
    half[0] = 0x0401;  // Ё
    half[1] = 0x2554;  // ╔
    half[2] = 0xFFFD;
    const RecodeTable table = RecodeTableOf(half);
    EXPECT_EQ(table[0x80].view(), "\xA8");
    EXPECT_EQ(table[0x81].view(), "&#9556;");
    EXPECT_EQ(table[0x82].view(), "&#65533;");
    for (int b = 0; b < 256; ++b) {
        if (b >= 0x80 && b <= 0x82) continue;
        EXPECT_EQ(table[b].view(), std::string(1, static_cast<char>(b))) << "byte " << b;
    }
}

// Recognition asks Enca for each row by its name; a name Enca does not know would never match.
TEST(Recode, EncaKnowsTheNameOfEveryRow) {
    std::set<int> charsets;
    for (const CodePageInfo& row : CyrillicCodePages()) {
        const int charset = enca_parse_encoding_name(row.encaName).charset;
        EXPECT_NE(charset, ENCA_CS_UNKNOWN) << row.encaName;
        EXPECT_TRUE(charsets.insert(charset).second) << row.encaName;
    }
}

TEST(Recode, KoiTwiceScramblesTheLetters) {
    Iconv toKoi("KOI8-R", "UTF-8");
    std::string text = *toKoi("Привет, мир");
    RecodeToWindows1251(text, CodePage::Koi);
    EXPECT_EQ(text, test::W("Привет, мир"));
    RecodeToWindows1251(text, CodePage::Koi);
    EXPECT_NE(text, test::W("Привет, мир"));
}

TEST(Recode, RecodeCommandSnapshotsAndConvertsTheEditor) {
    test::TempDir dir;
    TextBuffer editor;
    test::FakeUi ui;
    ProgramState state(editor, ui, Locations::ForProgramDir(dir.path()));
    Iconv toDos("CP866", "UTF-8");
    const std::string dos = *toDos("Текст\r\n╔═╗ в DOS: ёж №1");
    editor.setText(dos);
    state.DocumentText = "stale";
    RecodeCommand(state, CodePage::Dos);
    EXPECT_EQ(UndoSnapshotText(state).value_or(""), dos);
    EXPECT_EQ(editor.text(), test::W("Текст\r\n&#9556;&#9552;&#9559; в DOS: ёж №1"));
    EXPECT_EQ(state.DocumentText, editor.text());
    EXPECT_TRUE(ui.notices.empty());
}

TEST(Recode, DecodingTextBytes) {
    struct Row {
        std::string in;
        bool recognise;
        std::string out;
    };
    const Row rows[] = {
        // UTF-8 is converted whatever the setting, the byte-order mark dropped, characters
        // outside Windows-1251 as references.
        {"Привет ≈ мир", false, test::W("Привет ") + "&#8776;" + test::W(" мир")},
        {"\xEF\xBB\xBFДа\r\n", false, test::W("Да\r\n")},
        {"\xEF\xBB\xBFДа\r\n", true, test::W("Да\r\n")},
        // Not UTF-8 and not asked to recognise: the bytes as they are.
        {std::string("\xCF\xF0\xE8\0\xE2\xE5\xF2", 7), false,
         std::string("\xCF\xF0\xE8\0\xE2\xE5\xF2", 7)},
        // Plain Latin is never changed.
        {"Plain Latin text, digits 0123456789.\r\n", true,
         "Plain Latin text, digits 0123456789.\r\n"},
        {"", true, ""},
        // A mark alone, or before ASCII, is UTF-8; before bytes that are no UTF-8 it is not.
        {"\xEF\xBB\xBF", false, ""},
        {"\xEF\xBB\xBF"
         "abc",
         false, "abc"},
        {"\xEF\xBB\xBF\xE0\xE1", false, "\xEF\xBB\xBF\xE0\xE1"},
    };
    for (const auto& r : rows) {
        std::string bytes = r.in;
        DecodeTextBytes(bytes, r.recognise);
        EXPECT_EQ(bytes, r.out) << r.in;
        EXPECT_EQ(DecodedTextBytes(r.in, r.recognise).value_or(r.in), r.out) << r.in;
        EXPECT_EQ(IsUtf8Text(r.in), DecodedTextBytes(r.in, false).has_value()) << r.in;
    }
}

TEST(Recode, TextNotUtf8WhereverItsByteIsReadsAsItStands) {
    // A byte that is no UTF-8 makes the whole text Windows-1251, however late it comes: in the
    // first part, in the last, at the very end, and cut off in the middle of a letter; the
    // threads that look through the parts find it as one does.
    std::string utf8;
    while (utf8.size() < (9u << 20)) utf8 += "Строка по-русски, с буквой ё.\r\n";
    const std::string late[] = {utf8 + "\xE0", utf8 + "\xD0", "\xFF" + utf8,
                                utf8.substr(0, 4 << 20) + "\x80" + utf8, utf8 + "\xED\xA0\x80"};
    for (const unsigned threads : {1u, 8u}) {
        for (const std::string& text : late) {
            EXPECT_FALSE(IsUtf8Text(text, threads));
            EXPECT_FALSE(DecodedTextBytes(text, false, threads).has_value());
        }
        EXPECT_TRUE(IsUtf8Text(utf8, threads));
        EXPECT_EQ(DecodedTextBytes(utf8, false, threads), Utf8ToCp1251(utf8));
    }
}

TEST(Recode, ZeroBytesAreKeptAndIgnoredByRecognition) {
    Iconv toKoi("KOI8-R", "UTF-8");
    const std::string text =
        "Съешь же этих мягких французских булок, да выпей чаю. Широкая электрификация "
        "южных губерний даст мощный толчок подъему сельского хозяйства.\r\n";
    std::string koi = *toKoi(text);
    koi.insert(10, 1, '\0');
    koi.insert(40, 1, '\0');
    std::string expected = test::W(text);
    expected.insert(10, 1, '\0');
    expected.insert(40, 1, '\0');
    EXPECT_EQ(AutoRecode(koi), CodePage::Koi);
    EXPECT_EQ(koi, expected);
}

TEST(Recode, TextsWithGuillemetsNumberSignsAndYoAreRecognised) {
    // Ten or more "«", "»", "№" or "ё" once made Windows-1251 texts pass for DOS or ISO,
    // and KOI8-R texts with "ё" for DOS.
    std::string utf8;
    for (int i = 0; i < 12; ++i)
        utf8 += "«Ёлка» №" + std::to_string(i) + " — ещё одна её зелёная ёлочка, пришёл ёж.\r\n";
    struct Row {
        const char* page;
        TextEncoding expected;
    };
    const Row rows[] = {
        {"CP1251", TextEncoding::Windows1251}, {"KOI8-R", CodePage::Koi}, {"CP866", CodePage::Dos}};
    for (const auto& r : rows) {
        Iconv encode(std::string(r.page).append("//TRANSLIT").c_str(), "UTF-8");
        const auto bytes = encode(utf8);
        ASSERT_TRUE(bytes) << r.page;
        std::string text = *bytes;
        EXPECT_EQ(AutoRecode(text), r.expected) << r.page;
        // Every character the code page has, "ё" among them, comes out as in Windows-1251.
        Iconv decode("UTF-8", r.page);
        EXPECT_EQ(text, test::W(*decode(*bytes))) << r.page;
    }
}

// ---------------------------------------------------------------------------------------
// Recognition on real Russian prose: the texts of the fortunes-ru package, read at test
// time, cut into samples and encoded with iconv.

std::vector<std::string> fortuneTexts() {
    std::vector<std::string> texts;
    const std::filesystem::path dir = "/usr/share/games/fortunes/ru";
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.is_symlink() || !entry.is_regular_file()) continue;
        if (entry.path().extension() == ".dat") continue;
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::string bytes = test::ReadBytes(f);
        if (IsMultiByteUtf8(bytes)) texts.push_back(std::move(bytes));
    }
    return texts;
}

// Splits UTF-8 into characters.
std::vector<std::string_view> characters(std::string_view utf8) {
    std::vector<std::string_view> chars;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        chars.push_back(utf8.substr(i, std::min(len, utf8.size() - i)));
        i += len;
    }
    return chars;
}

// Samples of n characters cut one after another from the texts, at most limit of them.
std::vector<std::string> samples(const std::vector<std::string>& texts, size_t n, size_t limit) {
    std::vector<std::string> out;
    for (const auto& t : texts) {
        const auto chars = characters(t);
        for (size_t from = 0; from + n <= chars.size() && out.size() < limit; from += n) {
            std::string s;
            for (size_t k = from; k < from + n; ++k) s += chars[k];
            out.push_back(std::move(s));
        }
    }
    return out;
}

// A sample in a code page: each character through iconv; those the code page cannot hold
// are left out, as a text written in that code page would not have them.
class Encoder {
public:
    explicit Encoder(const char* page) : iconv_(page, "UTF-8") {}
    bool ok() const { return iconv_.ok(); }
    std::string operator()(std::string_view utf8) {
        std::string out;
        for (const auto ch : characters(utf8)) {
            auto it = cache_.find(std::string(ch));
            if (it == cache_.end())
                it = cache_.emplace(std::string(ch), iconv_(ch).value_or("")).first;
            out += it->second;
        }
        return out;
    }

private:
    Iconv iconv_;
    std::map<std::string, std::string> cache_;
};

TEST(Recode, RecognitionOfRealRussianText) {
    const auto texts = fortuneTexts();
    if (texts.empty()) GTEST_SKIP() << "fortunes-ru is not installed";

    struct Target {
        const char* iconvName;
        TextEncoding expected;
    };
    const Target targets[] = {
        {"CP1251", TextEncoding::Windows1251},
        {"CP866", CodePage::Dos},
        {"KOI8-R", CodePage::Koi},
        {"MAC-CYRILLIC", CodePage::Mac},
        {"ISO-8859-5", CodePage::Iso},
        {"UTF-8", TextEncoding::Utf8},
    };
    for (const size_t length : {size_t{500}, size_t{5000}}) {
        const auto cut = samples(texts, length, length == 500 ? 2000 : 400);
        ASSERT_GT(cut.size(), 100u);
        for (const auto& t : targets) {
            Encoder encode(t.iconvName);
            ASSERT_TRUE(encode.ok()) << t.iconvName;
            size_t right = 0;
            for (const auto& s : cut) {
                const std::string bytes = encode(s);
                // What a reader must get: the Windows-1251 text for the code pages, the
                // reading rule's conversion for UTF-8.
                std::string got = bytes;
                DecodeTextBytes(got, true);
                std::string expected = bytes;
                if (t.expected.kind == TextEncoding::CyrillicPage)
                    RecodeToWindows1251(expected, t.expected.page);
                else if (t.expected.kind == TextEncoding::Utf8)
                    expected = Utf8TextToCp1251(bytes);
                if (got == expected) ++right;
            }
            const double share = static_cast<double>(right) / static_cast<double>(cut.size());
            std::printf("recognition %-12s %4zu chars: %zu of %zu (%.2f%%)\n", t.iconvName, length,
                        right, cut.size(), share * 100.0);
            EXPECT_GE(share, 0.99) << t.iconvName << ", samples of " << length;
        }
    }
}

TEST(Recode, PlainLatinIsNeverChanged) {
    const std::string texts[] = {
        "The quick brown fox jumps over the lazy dog.\r\n",
        "0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\r\n",
        std::string(10000, 'x'),
    };
    for (const auto& t : texts) {
        std::string bytes = t;
        AutoRecode(bytes);
        EXPECT_EQ(bytes, t);
    }
}

}  // namespace
}  // namespace vantorel
