// SPDX-License-Identifier: GPL-2.0-or-later
#include "markup/paragraph_structure.h"

#include <optional>

#include "core/text.h"
#include "markup/element_location.h"

namespace vantorel {
namespace {

constexpr std::string_view kParagraphClose = "</p>";
constexpr std::string_view kPreOpen = "<pre>";
constexpr std::string_view kPreClose = "</pre>";

// Appends s to out with every occurrence of t left out, the text around each kept. One
// forward pass: text that comes together where t was is not searched again.
void appendWithout(std::string& out, std::string_view s, std::string_view t) {
    for (size_t i = s.find(t); i != std::string_view::npos; i = s.find(t)) {
        out.append(s.substr(0, i));
        s.remove_prefix(i + t.size());
    }
    out.append(s);
}

// Appends s with its paragraph tags dropped but the first, which stays as it is in paragraph
// mode and becomes "<pre>" in author format mode, so that text before it (a body tag, a
// heading) stays outside the block. Every tag that begins with "<p" counts, "<pre>"
// included. A "<p" with no ">" after it ends the pass, and the text from it on is carried
// over as it stands. Returns the number of tags met.
int dropParagraphTags(std::string& out, std::string_view s, JoinMode mode) {
    int tags = 0;
    for (;;) {
        const Pos k = TextPos(s, "<p");
        if (k < 0) break;
        out.append(LeftPart(s, k - 1));
        s = TailFrom(s, k);
        const Pos g = CharPos(s, '>');
        if (g < 0) break;
        if (tags == 0) out.append(mode == JoinMode::Paragraph ? LeftPart(s, g) : kPreOpen);
        s = TailFrom(s, g + 1);
        ++tags;
    }
    out.append(s);
    return tags;
}

}  // namespace

JoinedStretch JoinStretch(std::string_view stretch, JoinMode mode, bool closedAfter) {
    JoinedStretch result;
    std::string tagged;  // the stretch with its paragraph tags dropped
    tagged.reserve(stretch.size() + kPreOpen.size());
    if (mode == JoinMode::AuthorFormat) {
        std::string withoutPre;
        appendWithout(withoutPre, stretch, kPreClose);
        result.paragraphTags = dropParagraphTags(tagged, withoutPre, mode);
    } else {
        result.paragraphTags = dropParagraphTags(tagged, stretch, mode);
    }
    if (result.paragraphTags < 2) return result;

    const std::string_view closing = mode == JoinMode::AuthorFormat ? kPreClose : kParagraphClose;
    std::string_view body = tagged;
    std::string_view rest;  // after the "</p>" that becomes the block's closing tag
    if (!closedAfter) {
        const size_t last = body.rfind(kParagraphClose);
        if (last != std::string_view::npos) {
            rest = body.substr(last + kParagraphClose.size());
            body = body.substr(0, last);
        }
    }
    result.text.reserve(tagged.size() + closing.size());
    appendWithout(result.text, body, kParagraphClose);
    if (closedAfter) {
        // The "</p>" after the stretch closes a joined paragraph; a preformatted block gets
        // its own closing tag in that "</p>"'s place.
        if (mode == JoinMode::AuthorFormat) result.text.append(closing);
    } else if (body.size() != tagged.size()) {
        result.text.append(closing).append(rest);
    }
    return result;
}

std::string PictureBlock(std::string_view wrapper, std::string_view pagePath) {
    std::string out;
    out.reserve(wrapper.size() + pagePath.size() + 32);
    out.append(wrapper).append("<img src=\"").append(pagePath).append("\"></div>");
    out.append(LineBreak);
    return out;
}

}  // namespace vantorel
