// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/code_pages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <string_view>

namespace vantorel {
namespace {

// Addresses are compared, not contents: the lookup has to return the very element that
// CyrillicCodePages() holds, so a copy fails. Two rows sharing an id fail as well, because one id
// leads to one address.
TEST(CodePageRegistry, RowsAreFoundById) {
    for (const CodePageInfo& row : CyrillicCodePages())
        EXPECT_EQ(&CodePageInfoFor(row.id), &row) << row.shownName;
}

// The sets outlive the loop over the rows, and insert().second is false for a value already held,
// so a repeat is reported at the later of the two rows.
TEST(CodePageRegistry, EveryNameOfARowIsItsOwn) {
    std::set<int> numbers;
    std::set<std::string_view> captions;
    // Views are enough here because the rows own the characters; encaName goes into std::string,
    // so that it is compared by its characters.
    std::set<std::string> encaNames;
    for (const CodePageInfo& row : CyrillicCodePages()) {
        EXPECT_TRUE(numbers.insert(row.windowsCodePage).second) << row.windowsCodePage;
        EXPECT_TRUE(captions.insert(row.menuCaption).second) << row.menuCaption;
        EXPECT_TRUE(encaNames.insert(row.encaName).second) << row.encaName;
        EXPECT_FALSE(row.menuCaption.empty());
        EXPECT_FALSE(std::string_view(row.encaName).empty());
    }
}

// Each name finds its row whatever the letter case; other spellings, "auto" (recode's own
// word) and nothing find none.
TEST(CodePageNames, EachNameFindsItsRowInAnyCase) {
    const struct {
        const char* name;
        NamedCodePage::Kind kind;
        // Rows of the other kinds leave this as {}, a filler that the loop below does not compare.
        CodePage cyrillic;
    } rows[] = {
        {"windows-1251", NamedCodePage::Windows1251, {}},
        {"Windows-1251", NamedCodePage::Windows1251, {}},
        {"WINDOWS1251", NamedCodePage::Windows1251, {}},
        {"cp1251", NamedCodePage::Windows1251, {}},
        {"1251", NamedCodePage::Windows1251, {}},
        {"utf-8", NamedCodePage::Utf8, {}},
        {"UTF-8", NamedCodePage::Utf8, {}},
        {"utf8", NamedCodePage::Utf8, {}},
        {"CP866", NamedCodePage::Cyrillic, CodePage::Dos},
        {"ibm866", NamedCodePage::Cyrillic, CodePage::Dos},
        {"dos", NamedCodePage::Cyrillic, CodePage::Dos},
        {"866", NamedCodePage::Cyrillic, CodePage::Dos},
        {"KOI8-R", NamedCodePage::Cyrillic, CodePage::Koi},
        {"koi8r", NamedCodePage::Cyrillic, CodePage::Koi},
        {"koi", NamedCodePage::Cyrillic, CodePage::Koi},
        {"mac-cyrillic", NamedCodePage::Cyrillic, CodePage::Mac},
        {"MacCyrillic", NamedCodePage::Cyrillic, CodePage::Mac},
        {"cp10007", NamedCodePage::Cyrillic, CodePage::Mac},
        {"Mac", NamedCodePage::Cyrillic, CodePage::Mac},
        {"ISO-8859-5", NamedCodePage::Cyrillic, CodePage::Iso},
        {"iso", NamedCodePage::Cyrillic, CodePage::Iso},
    };
    for (const auto& r : rows) {
        const NamedCodePage* row = CodePageNamed(r.name);
        // Fatal, because the checks after it read through the pointer.
        ASSERT_NE(row, nullptr) << r.name;
        EXPECT_EQ(row->kind, r.kind) << r.name;
        if (r.kind == NamedCodePage::Cyrillic) {
            EXPECT_EQ(row->cyrillic, r.cyrillic) << r.name;
        }
    }
    // Near misses: blanks are not trimmed, a hyphen is not skipped in "cp-1251", and the beginning
    // of a name, such as "koi8" or "utf", is not enough. The empty name matters because rows pad
    // their unused name slots with empty strings, which must not match it.
    for (const std::string_view other :
         {"auto", "", "koi8", " mac", "utf-8 ", "cp-1251", "windows-1252", "iso-8859-1", "utf"})
        EXPECT_EQ(CodePageNamed(other), nullptr) << other;
}

TEST(CodePageNames, NoNameIsTwoRowsAndEveryNameIsOneWord) {
    std::set<std::string> names;
    for (const NamedCodePage& row : kCodePageNames) {
        EXPECT_FALSE(row.names[0].empty());
        for (const std::string_view name : row.names) {
            // Unused slots are empty; without this skip the second one met would fail the insert
            // below as a duplicate.
            if (name.empty()) continue;
            std::string lower(name);
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_EQ(lower, name) << "names are written in small letters";
            // One set serves all rows, so a name repeated within a row fails just like one shared
            // by two.
            EXPECT_TRUE(names.insert(lower).second) << name;
            // A word the help joins with ", " and the shell passes as one argument.
            EXPECT_EQ(name.find_first_of("|, "), std::string_view::npos) << name;
        }
    }
}

// Two sources must agree on the upper 128 bytes: SingleByteToUnicode, asked by code page number,
// and the row's own table.
TEST(CodePageRegistry, TheReaderDecodesEachRowByItsUpperHalf) {
    for (const CodePageInfo& row : CyrillicCodePages()) {
        EXPECT_TRUE(IsKnownCodePage(row.windowsCodePage)) << row.windowsCodePage;
        // Byte 0x80 is compared with upperHalf[0] and 0xFF with upperHalf[127]. The counter is an
        // int because an unsigned char would wrap from 0xFF to 0 and never reach 0x100.
        for (int b = 0x80; b < 0x100; ++b)
            EXPECT_EQ(SingleByteToUnicode(row.windowsCodePage, static_cast<unsigned char>(b)),
                      row.upperHalf[b - 0x80])
                << row.windowsCodePage << " byte " << b;
    }
}

}  // namespace
}  // namespace vantorel
