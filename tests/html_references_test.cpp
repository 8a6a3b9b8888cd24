// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/html_references.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/text_options.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

TEST(HtmlReferences, EveryNameIsFoundInTheSortedTable) {
    const auto names = NamedReferences();
    // HTML5's list is closed: 2231 names with ";", 106 of them also without it.
    ASSERT_EQ(names.size(), 2125u);
    size_t legacy = 0;
    for (size_t k = 0; k < names.size(); ++k) {
        const NamedReference& r = names[k];
        if (k > 0) {
            EXPECT_LT(names[k - 1].name, r.name);
        }
        EXPECT_EQ(FindNamedReference(r.name), &r) << r.name;
        EXPECT_NE(r.first, 0u) << r.name;
        if (r.legacy) ++legacy;
    }
    EXPECT_EQ(legacy, 106u);
    for (const std::string_view none : {"", "am", "ampx", "Amp", "zz", "~"})
        EXPECT_EQ(FindNamedReference(none), nullptr) << none;
}

struct Read {
    const char* afterAmpersand;
    size_t complete, asInText;  // the length read in either form, 0 for none
    char32_t first, second;
};

TEST(HtmlReferences, ReadAsABrowserReadsThem) {
    const std::string longName(40, 'a');
    const Read rows[] = {
        // Named: letter case counts, ";" ends the name, the longest ones are read whole.
        {"amp;", 4, 4, '&', 0},
        {"AMP;", 4, 4, '&', 0},
        {"Amp;", 0, 0, 0, 0},
        {"hellip; more", 7, 7, 0x2026, 0},
        {"notin;", 6, 6, 0x2209, 0},
        {"CounterClockwiseContourIntegral;", 32, 32, 0x2233, 0},
        {"NotEqualTilde;", 14, 14, 0x2242, 0x0338},
        {"fjlig;", 6, 6, 'f', 'j'},
        {"Ascr;", 5, 5, 0x1D49C, 0},
        {"foo;", 0, 0, 0, 0},
        {"T;", 0, 0, 0, 0},
        {";", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        // The old names without ";": in text the longest that starts it.
        {"amp", 0, 3, '&', 0},
        {"lt3", 0, 2, '<', 0},
        {"ampx;", 0, 3, '&', 0},
        {"notit;", 0, 3, 0xAC, 0},
        {"copy2024", 0, 4, 0xA9, 0},
        {"hellip", 0, 0, 0, 0},  // no old name
        // Numeric: decimal or hexadecimal, any number of digits, then ";".
        {"#8776;", 6, 6, 0x2248, 0},
        {"#x41;", 5, 5, 'A', 0},
        {"#X41;", 5, 5, 'A', 0},
        {"#0065;", 6, 6, 'A', 0},
        {"#x10FFFF;", 9, 9, 0x10FFFF, 0},
        {"#xFFFE;", 7, 7, 0xFFFE, 0},
        {"#65", 0, 0, 0, 0},
        {"#;", 0, 0, 0, 0},
        {"#x;", 0, 0, 0, 0},
        {"#xZ;", 0, 0, 0, 0},
        {"#12a;", 0, 0, 0, 0},
        {"# 65;", 0, 0, 0, 0},
        // The codes 0x80 to 0x9F stand for Windows-1252's characters; those it lacks, and
        // 0x7F and 0xA0 on either side, for themselves.
        {"#128;", 5, 5, 0x20AC, 0},
        {"#x96;", 5, 5, 0x2013, 0},
        {"#x9F;", 5, 5, 0x0178, 0},
        {"#x81;", 5, 5, 0x81, 0},
        {"#x7F;", 5, 5, 0x7F, 0},
        {"#xA0;", 5, 5, 0xA0, 0},
        // What a browser shows as U+FFFD is no reference.
        {"#0;", 0, 0, 0, 0},
        {"#x0000;", 0, 0, 0, 0},
        {"#xD800;", 0, 0, 0, 0},
        {"#xDFFF;", 0, 0, 0, 0},
        {"#x110000;", 0, 0, 0, 0},
        {"#1114112;", 0, 0, 0, 0},
        {"#99999999999999999999999999;", 0, 0, 0, 0},
        {"#xFFFFFFFFFFFFFFFF41;", 0, 0, 0, 0},
    };
    for (const Read& r : rows) {
        const HtmlReference complete = ReadReference(r.afterAmpersand, ReferenceForms::Complete);
        const HtmlReference inText = ReadReference(r.afterAmpersand, ReferenceForms::AsInText);
        EXPECT_EQ(complete.length, r.complete) << r.afterAmpersand;
        EXPECT_EQ(inText.length, r.asInText) << r.afterAmpersand;
        if (r.asInText == 0) continue;
        EXPECT_EQ(inText.first, r.first) << r.afterAmpersand;
        EXPECT_EQ(inText.second, r.second) << r.afterAmpersand;
    }
    // A run of letters longer than any name is none, but may begin with an old name.
    EXPECT_EQ(ReadReference(longName + ";", ReferenceForms::AsInText).length, 0u);
    EXPECT_EQ(ReadReference("amp" + longName + ";", ReferenceForms::AsInText).length, 3u);
    EXPECT_EQ(ReadReference("amp" + longName + ";", ReferenceForms::Complete).length, 0u);
}

TEST(Escaping, KeepsAnAmpersandOnlyBeforeAReferenceHtml5Knows) {
    const std::pair<const char*, const char*> rows[] = {
        {"AT&T;", "AT&amp;T;"},
        {"&foo;", "&amp;foo;"},
        {"&amp;", "&amp;"},
        {"&amp", "&amp;amp"},
        {"&amp x", "&amp;amp x"},
        {"&hellip;", "&hellip;"},
        {"&CounterClockwiseContourIntegral;", "&CounterClockwiseContourIntegral;"},
        {"&NotEqualTilde;", "&NotEqualTilde;"},
        {"&notit;", "&amp;notit;"},  // a browser reads "&not" here: it is no reference
        {"&Amp;", "&amp;Amp;"},
        {"&#8776;", "&#8776;"},
        {"&#x41;", "&#x41;"},
        {"&#X41;", "&#X41;"},
        {"&#128;", "&#128;"},
        {"&#;", "&amp;#;"},
        {"&#x;", "&amp;#x;"},
        {"&#xZ;", "&amp;#xZ;"},
        {"&#65", "&amp;#65"},
        {"&#0;", "&amp;#0;"},
        {"&#xD800;", "&amp;#xD800;"},
        {"&#x110000;", "&amp;#x110000;"},
        {"&&amp;&", "&amp;&amp;&amp;"},
        {"&", "&amp;"},
        // A name at the end of the text.
        {"end &copy;", "end &copy;"},
        {"end &copy", "end &amp;copy"},
        {"end &#169", "end &amp;#169"},
    };
    const TextStyler styler(false, true);
    for (const auto& [text, escaped] : rows) EXPECT_EQ(styler.styled(text), escaped) << text;
    // The reference is looked for at the place given, in the text given.
    EXPECT_TRUE(StartsReference("a&lt;b", 1));
    EXPECT_FALSE(StartsReference("a&lt;b", 0));
    EXPECT_FALSE(StartsReference("a&lt;b", 2));
    EXPECT_FALSE(StartsReference("&lt;", 4));
    EXPECT_FALSE(StartsReference(std::string_view("&lt;").substr(0, 3), 0));
    // Letters of Windows-1251 are in no name.
    EXPECT_EQ(styler.styled(W("&ё; &Ж;")), W("&amp;ё; &amp;Ж;"));
}

}  // namespace
}  // namespace vantorel
