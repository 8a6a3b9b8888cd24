#include "convert/recode.h"

#include <enca.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "commands/conversion_commands.h"
#include "commands/program_state.h"
#include "core/code_pages.h"
#include "core/cp1251.h"
#include "tests/support/fake_ui.h"
#include "tests/support/test_support.h"

namespace vantorel {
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
constexpr Page kPages[] = {
    {CodePage::Dos, "CP866"},
    {CodePage::Koi, "KOI8-R"},
    {CodePage::Mac, "MAC-CYRILLIC"},
    {CodePage::Iso, "ISO-8859-5"},
};

const std::string kLettersUtf8 = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя";

TEST(Recode, LetterTablesAreTheCodePagesOfIconv) {
    for (const auto& p : kPages) {
        Iconv toPage(p.iconvName, "UTF-8");
        ASSERT_TRUE(toPage.ok()) << p.iconvName;
        const auto bytes = toPage(kLettersUtf8);
        ASSERT_TRUE(bytes && bytes->size() == 64) << p.iconvName;
        const LetterTable& table = LetterTableFor(p.page);
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ(table[i], static_cast<unsigned char>((*bytes)[i]))
                << p.iconvName << " letter " << i;
    }
}

// The tables made from the registry: each of the 64 letters is a byte of the upper half that the
// registry's table reads as that letter, and Windows-1251 keeps the letter at 0xC0 + i.
TEST(Recode, EveryRowsLetterTableLeadsToTheWindows1251Letter) {
    for (const CodePageInfo& row : CyrillicCodePages()) {
        const LetterTable& table = LetterTableFor(row.id);
        for (int i = 0; i < 64; ++i) {
            const unsigned char b = table[i];
            ASSERT_GE(b, 0x80) << row.commandLineWord << " letter " << i;
            const char32_t letter = row.upperHalf[b - 0x80];
            EXPECT_EQ(letter, static_cast<char32_t>(0x0410 + i))
                << row.commandLineWord << " letter " << i;
            EXPECT_EQ(UnicodeToCp1251(letter), 0xC0 + i) << row.commandLineWord << " letter " << i;
            EXPECT_EQ(Cp1251ToUnicode(static_cast<unsigned char>(0xC0 + i)), letter)
                << row.commandLineWord << " letter " << i;
        }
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

TEST(Recode, RecodingConvertsTheLettersAndNothingElse) {
    std::string all(256, '\0');
    for (int b = 0; b < 256; ++b) all[b] = static_cast<char>(b);
    for (const auto& p : kPages) {
        const LetterTable& table = LetterTableFor(p.page);
        std::string text = all;
        RecodeToWindows1251(text, p.page);
        ASSERT_EQ(text.size(), 256u);
        std::array<int, 256> letter;
        letter.fill(-1);
        for (int i = 0; i < 64; ++i) letter[table[i]] = i;
        for (int b = 0; b < 256; ++b) {
            const int expected = letter[b] >= 0 ? 0xC0 + letter[b] : b;
            EXPECT_EQ(static_cast<unsigned char>(text[b]), expected)
                << p.iconvName << " byte " << b;
        }
        // Through iconv: the letters of the source code page come out as Windows-1251.
        Iconv toPage(p.iconvName, "UTF-8");
        std::string letters = *toPage(kLettersUtf8);
        RecodeToWindows1251(letters, p.page);
        EXPECT_EQ(letters, test::W(kLettersUtf8)) << p.iconvName;
    }
}

TEST(Recode, YoAndBoxDrawingPassThroughTheDosConversion) {
    std::string text = "\xF0\xF1\xB0\xB3\xDB\xDF\x41\r\n";
    RecodeToWindows1251(text, CodePage::Dos);
    EXPECT_EQ(text, "\xF0\xF1\xB0\xB3\xDB\xDF\x41\r\n");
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
    Iconv toIso("ISO-8859-5", "UTF-8");
    const std::string iso = *toIso("Текст\r\nв ISO");
    editor.setText(iso);
    state.DocumentText = "stale";
    RecodeCommand(state, CodePage::Iso);
    EXPECT_EQ(state.UndoBuffer.text(), iso);
    EXPECT_EQ(editor.text(), test::W("Текст\r\nв ISO"));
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
    };
    for (const auto& r : rows) {
        std::string bytes = r.in;
        DecodeTextBytes(bytes, r.recognise);
        EXPECT_EQ(bytes, r.out) << r.in;
        EXPECT_EQ(DecodedTextBytes(r.in, r.recognise).value_or(r.in), r.out) << r.in;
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
    EXPECT_EQ(AutoRecode(koi), TextEncoding::Koi);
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
    const Row rows[] = {{"CP1251", TextEncoding::Windows1251},
                        {"KOI8-R", TextEncoding::Koi},
                        {"CP866", TextEncoding::Dos}};
    for (const auto& r : rows) {
        Iconv encode(std::string(r.page).append("//TRANSLIT").c_str(), "UTF-8");
        const auto bytes = encode(utf8);
        ASSERT_TRUE(bytes) << r.page;
        std::string text = *bytes;
        EXPECT_EQ(AutoRecode(text), r.expected) << r.page;
        if (r.expected == TextEncoding::Windows1251) {
            EXPECT_EQ(text, *bytes);
        }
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
        {"CP1251", TextEncoding::Windows1251}, {"CP866", TextEncoding::Dos},
        {"KOI8-R", TextEncoding::Koi},         {"MAC-CYRILLIC", TextEncoding::Mac},
        {"ISO-8859-5", TextEncoding::Iso},     {"UTF-8", TextEncoding::Utf8},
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
                switch (t.expected) {
                    case TextEncoding::Dos:
                        RecodeToWindows1251(expected, CodePage::Dos);
                        break;
                    case TextEncoding::Koi:
                        RecodeToWindows1251(expected, CodePage::Koi);
                        break;
                    case TextEncoding::Mac:
                        RecodeToWindows1251(expected, CodePage::Mac);
                        break;
                    case TextEncoding::Iso:
                        RecodeToWindows1251(expected, CodePage::Iso);
                        break;
                    case TextEncoding::Utf8:
                        expected = Utf8TextToCp1251(bytes);
                        break;
                    default:
                        break;
                }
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
