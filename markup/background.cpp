#include "markup/background.h"

#include "core/text.h"

namespace vantorel {
namespace {

std::string bgColorAttribute(std::string_view color) {
    std::string a = "bgcolor=\"";
    a += color;
    a += '"';
    return a;
}

}  // namespace

std::string BodyTagWithBgColor(std::string_view tag, std::string_view color) {
    const std::string attribute = bgColorAttribute(color);
    std::string out;
    if (const Pos q = TextPos(tag, "bgcolor"); q > 0) {
        out = LeftPart(tag, q - 1);
        out += attribute;
        const Pos blank = CharPos(TailFrom(tag, q), ' ');
        if (blank > 0)
            out += TailFrom(tag, q + blank - 1);
        else
            out += '>';
    } else if (const Pos blank = CharPos(tag, ' '); blank > 0) {
        out = LeftPart(tag, blank);
        out += attribute;
        out += TailFrom(tag, blank);
    } else {
        out = "<body ";
        out += attribute;
        out += '>';
    }
    return out;
}

std::string BackgroundPictureRule(std::string_view pagePath) {
    std::string rule = "body {background-image:url(";
    rule += pagePath;
    rule += ")}";
    rule += LineBreak;
    return rule;
}

}  // namespace vantorel
