// SPDX-License-Identifier: GPL-2.0-or-later
#include "markup/paragraph_style.h"

#include <optional>

#include "markup/element_location.h"
#include "markup/style_attribute.h"

namespace vantorel {
namespace {

// The tag text, from "<p" through its ">", with the declaration written in.
void appendRestyledTag(std::string& out, std::string_view tag, std::string_view property,
                       std::string_view value) {
    if (const std::optional<std::string> restyled = TagWithDeclaration(tag, property, value)) {
        out.append(*restyled);
        return;
    }
    // The raw value comes in and is escaped here, because TagWithDeclaration in the branch above
    // escapes it by itself. Escaping it before the call would turn "&" into "&amp;amp;" there.
    out.append("<p style=\"").append(property).append(AttributeValueText(value)).append("\">");
}

}  // namespace

std::string RestyleParagraphTags(std::string_view stretch, std::string_view property,
                                 std::string_view value) {
    std::string out;
    out.reserve(stretch.size() + property.size() + value.size() + 16);
    size_t i = 0;
    for (;;) {
        // i marks the first byte not yet copied to out, and each pass copies up to the tag it
        // found.
        const auto k = stretch.find("<p", i);
        if (k == std::string_view::npos) break;
        out.append(stretch.substr(i, k - i));
        if (!IsParagraphTagAt(stretch, static_cast<Pos>(k))) {  // "<pre>" and the like
            out.append("<p");
            // Only "<p" has been copied, so the rest of such a tag goes out with the next append:
            // for "<pre>", "re>" follows later.
            i = k + 2;
            continue;
        }
        const auto g = stretch.find('>', k);
        if (g == std::string_view::npos) {  // an unclosed tag ends the pass
            // Text before k is already in out; stepping i to k lets the last append copy the
            // unclosed tag once, unchanged.
            i = k;
            break;
        }
        appendRestyledTag(out, stretch.substr(k, g - k + 1), property, value);
        i = g + 1;
    }
    out.append(stretch.substr(i));
    return out;
}

}  // namespace vantorel
