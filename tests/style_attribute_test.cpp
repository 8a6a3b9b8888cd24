#include "markup/style_attribute.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

// Each row: a tag, the property and value, the tag afterwards. The tag always stays closed.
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
    };
    for (const auto& r : rows) {
        const std::string_view tag = r.tag;
        std::string out = "[";
        AppendTagWithDeclaration(out, tag, tag.find("style="), r.property, r.value);
        EXPECT_EQ(out, std::string("[") + r.after) << r.tag;
    }
}

}  // namespace
}  // namespace vantorel
