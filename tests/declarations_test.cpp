// SPDX-License-Identifier: GPL-2.0-or-later
#include "markup/declarations.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

constexpr DeclarationText kRule = DeclarationText::Stylesheet;
constexpr DeclarationText kAttribute = DeclarationText::Attribute;

// Each row: a declarations list, the property and value, how the list is written, and the
// list afterwards.
TEST(Declarations, SetDeclaration) {
    const struct {
        const char* list;
        const char* property;
        const char* value;
        DeclarationText kind;
        const char* after;
    } rows[] = {
        {"color:red", "color:", "blue", kRule, "color:blue"},
        {"font-size:10pt;\r\n   color:#0", "color:", "#f00", kRule,
         "font-size:10pt;\r\n   color:#f00"},
        {"", "color:", "#f00", kRule, "color:#f00;"},
        {"a:1", "color:", "blue", kRule, "color:blue;a:1"},
        // a match only where a declaration starts
        {"background-color:#fff", "color:", "#f00", kRule, "color:#f00;background-color:#fff"},
        {"background-color:#fff; color:#000", "color:", "#f00", kRule,
         "background-color:#fff; color:#f00"},
        {"a:1 color:red", "color:", "blue", kRule, "color:blue;a:1 color:red"},
        {"x-color:1;colorful:2", "color:", "blue", kRule, "color:blue;x-color:1;colorful:2"},
        // letter case and white space around the name
        {"  COLOR :red;b:2", "color:", "blue", kRule, "  color:blue;b:2"},
        // the first of two
        {"color:red;color:green", "color:", "blue", kRule, "color:blue;color:green"},
        // an empty property is never found
        {"a:1", "", "x", kRule, "x;a:1"},
        // a character reference's ";" belongs to the value in an attribute, not in a rule
        {"font-family:&quot;A B&quot;;color:red", "font-family:", "Arial", kAttribute,
         "font-family:Arial;color:red"},
        {"font-family:&quot;A B&quot;;color:red", "color:", "blue", kAttribute,
         "font-family:&quot;A B&quot;;color:blue"},
        {"a:&#39;x&#39;;b:1", "b:", "2", kAttribute, "a:&#39;x&#39;;b:2"},
        {"a:x&amp;;b:1", "a:", "y", kRule, "a:y;;b:1"},
        {"a:1;&;b:2", "b:", "3", kAttribute, "a:1;&;b:3"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(SetDeclaration(r.list, r.property, r.value, r.kind), r.after)
            << r.list << " / " << r.property;
}

}  // namespace
}  // namespace vantorel
