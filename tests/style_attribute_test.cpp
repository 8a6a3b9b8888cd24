// SPDX-License-Identifier: GPL-2.0-or-later
#include "markup/style_attribute.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

// Each row: a tag, the property and value, the tag afterwards ("-": the tag has no style
// attribute). The tag always stays whole.
TEST(StyleAttribute, DeclarationIsWrittenIntoTheAttribute) {
    const struct {
        const char* tag;
        const char* property;
        const char* value;
        const char* after;
    } rows[] = {
        {"<p style=\"color:red\">", "color:", "blue", "<p style=\"color:blue\">"},
        {"<p style=\"a:1;color:red;b:2\">", "color:", "blue", "<p style=\"a:1;color:blue;b:2\">"},
        {"<p style=\"a:1\">", "color:", "blue", "<p style=\"color:blue;a:1\">"},
        {"<p style=\"\">", "color:", "blue", "<p style=\"color:blue;\">"},
        {"<p style=\"color:\">", "color:", "blue", "<p style=\"color:blue\">"},
        // the quote of a font name inside double quotes is part of the value
        {"<p style=\"font-family:'Times New Roman';x:1\">", "font-family:", "Arial",
         "<p style=\"font-family:Arial;x:1\">"},
        {"<p style='color:red'>", "color:", "blue", "<p style='color:blue'>"},
        {"<p style=color:red class=x>", "color:", "blue", "<p style=color:blue class=x>"},
        {"<p style=>", "color:", "blue", "<p style=color:blue;>"},
        // an attribute left open ends at the tag's ">"
        {"<p style=\"color:red>", "color:", "blue", "<p style=\"color:blue>"},
        {"<p style=\"a:1\">", "", "x", "<p style=\"x;a:1\">"},
        // a property matches only where a declaration starts
        {"<p style=\"background-color:#fff\">", "color:", "blue",
         "<p style=\"color:blue;background-color:#fff\">"},
        {"<p style=\"background-color:#fff; color:red\">", "color:", "blue",
         "<p style=\"background-color:#fff; color:blue\">"},
        {"<p style=\"x:1;\r\n COLOR : red\">", "color:", "blue",
         "<p style=\"x:1;\r\n color:blue\">"},
        // only the style attribute is looked in, wherever it stands and however it is written
        {"<p title=\"color:red\" style=\"a:1\">", "color:", "blue",
         "<p title=\"color:red\" style=\"color:blue;a:1\">"},
        {"<p data-style=\"color:red\" STYLE = \"a:1\">", "color:", "blue",
         "<p data-style=\"color:red\" STYLE = \"color:blue;a:1\">"},
        {"<p title=\"style=color:red\">", "color:", "blue", "-"},
        {"<p data-style=\"color:red\">", "color:", "blue", "-"},
        {"<p style>", "color:", "blue", "<p style=\"color:blue;\">"},
        // a value holding the attribute's quote, "&", "<" or ">" is written as attribute text
        {"<p style=\"a:1\">", "font-family:", "\"Times New Roman\"",
         "<p style=\"font-family:&quot;Times New Roman&quot;;a:1\">"},
        {"<p style=\"font-family:&quot;A B&quot;;color:red\">", "font-family:", "Arial",
         "<p style=\"font-family:Arial;color:red\">"},
        {"<p style=\"a:1\">", "color:", "#1\"><b>&",
         "<p style=\"color:#1&quot;&gt;&lt;b&gt;&amp;;a:1\">"},
        {"<p style='a:1'>", "font-family:", "'X Y'", "<p style='font-family:&#39;X Y&#39;;a:1'>"},
        // an unquoted attribute is put in quotes once the value would end it
        {"<p style=a:1>", "font-family:", "X Y", "<p style=\"font-family:X Y;a:1\">"},
        {"<p style=a:1>", "font-family:", "'X'", "<p style=\"font-family:'X';a:1\">"},
        {"<p style=a:1>", "font-family:", "<b>", "<p style=font-family:&lt;b&gt;;a:1>"},
    };
    for (const auto& r : rows) {
        const std::optional<std::string> out = TagWithDeclaration(r.tag, r.property, r.value);
        EXPECT_EQ(out.value_or("-"), r.after) << r.tag << " " << r.value;
    }
}

TEST(StyleAttribute, AttributeValueText) {
    EXPECT_EQ(AttributeValueText("plain #fff 'a'"), "plain #fff 'a'");
    EXPECT_EQ(AttributeValueText("a&b\"c<d>e"), "a&amp;b&quot;c&lt;d&gt;e");
    EXPECT_EQ(AttributeValueText("it's", '\''), "it&#39;s");
    EXPECT_EQ(AttributeValueText(""), "");
}

// Each row: a tag, an attribute name, and the name and value FindAttribute finds ("-": none).
TEST(StyleAttribute, FindAttributeReadsNamesAsABrowserDoes) {
    const struct {
        const char* tag;
        const char* name;
        bool ignoreCase;
        const char* found;  // name=value as found
    } rows[] = {
        {"<body bgcolor=\"#fff\">", "bgcolor", false, "bgcolor=#fff"},
        {"<body text=\"bgcolor=x\" bgcolor='#fff'>", "bgcolor", false, "bgcolor=#fff"},
        {"<body data-bgcolor=1>", "bgcolor", false, "-"},
        {"<body BGCOLOR=1>", "bgcolor", false, "-"},
        {"<body BGCOLOR=1>", "bgcolor", true, "BGCOLOR=1"},
        {"<body\r\nbgcolor = #fff\ttext=x>", "bgcolor", false, "bgcolor=#fff"},
        {"<body bgcolor>", "bgcolor", false, "bgcolor="},
        {"<body bgcolor=\"open>", "bgcolor", false, "bgcolor=open"},
        {"<bgcolor>", "bgcolor", false, "-"},
    };
    for (const auto& r : rows) {
        const std::string_view tag = r.tag;
        const std::optional<AttributeAt> a = FindAttribute(tag, r.name, r.ignoreCase);
        const std::string found = a ? std::string(tag.substr(a->name, a->nameEnd - a->name)) + "=" +
                                          std::string(tag.substr(a->value, a->valueEnd - a->value))
                                    : "-";
        EXPECT_EQ(found, r.found) << r.tag;
    }
}

}  // namespace
}  // namespace vantorel
