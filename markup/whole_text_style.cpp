// SPDX-License-Identifier: GPL-2.0-or-later
#include "markup/whole_text_style.h"

#include <optional>

#include "core/editor.h"
#include "core/text.h"
#include "markup/declarations.h"
#include "markup/element_location.h"

namespace vantorel {
namespace {

constexpr std::string_view kRuleOpening = "p {";

}  // namespace

// The style block's content. The template's opening tag is 23 characters long and the
// content starts right after it. Another opening tag ("<style>", or one with more
// attributes) would put that start before or inside the tag's end, where a new rule would
// cut into a rule or into the tag; the content then starts after the tag's ">" instead.
std::optional<Stretch> PageStyleContent(const Editor& editor) {
    std::optional<Stretch> block = StyleBlockStretch(editor);
    if (!block) return block;
    const Pos end = block->end();
    const Pos close = editor.find(">", block->start - kStyleOpeningTagLength, end - 1);
    if (close >= 0) {
        block->start = close + 1;
        block->length = end - block->start;
    }
    return block;
}

std::string RebuildPageStyle(std::string_view content, std::string_view property,
                             std::string_view value) {
    std::string out;
    const Pos k = TextPos(content, kRuleOpening);
    if (k < 0) {
        out.reserve(content.size() + property.size() + value.size() + 8);
        out += LineBreak;
        out += kRuleOpening;
        out += property;
        out += value;
        out += '}';
        out += LineBreak;
        out += content;
        return out;
    }
    out.reserve(content.size() + property.size() + value.size() + 1);
    out += LeftPart(content, k + 2);
    const std::string_view rest = TailFrom(content, k + 3);
    // The rule's declarations run to its "}"; a rule that is never closed runs to the end of
    // the block.
    const size_t brace = rest.find('}');
    const std::string_view body = brace == std::string_view::npos ? rest : rest.substr(0, brace);
    out += SetDeclaration(body, property, value, DeclarationText::Stylesheet);
    out += rest.substr(body.size());
    return out;
}

long long LeadingWholeNumber(std::string_view text) {
    constexpr long long kLimit = 1'000'000'000'000'000'000;
    size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        i = 1;
    }
    long long n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (n < kLimit / 10) n = n * 10 + (text[i] - '0');
    return negative ? -n : n;
}

}  // namespace vantorel
