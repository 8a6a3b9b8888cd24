#include "markup/style_attribute.h"

namespace vantorel {

void AppendTagWithDeclaration(std::string& out, std::string_view tag, size_t styleAt,
                              std::string_view property, std::string_view value) {
    size_t declarationsAt = styleAt + 6;  // just after "style="
    char quote = 0;
    if (declarationsAt < tag.size() && (tag[declarationsAt] == '"' || tag[declarationsAt] == '\''))
        quote = tag[declarationsAt++];
    if (declarationsAt > tag.size()) declarationsAt = tag.size();
    out.append(tag.substr(0, declarationsAt));

    const std::string_view declarations = tag.substr(declarationsAt);
    const auto q = property.empty() ? std::string_view::npos : declarations.find(property);
    if (q == std::string_view::npos) {
        out.append(property).append(value).append(";").append(declarations);
        return;
    }
    out.append(declarations.substr(0, q)).append(property).append(value);
    const std::string_view rest = declarations.substr(q + property.size());
    auto end =
        quote ? rest.find_first_of(quote == '"' ? ";\"" : ";'") : rest.find_first_of("; \t\r\n>");
    // A quoted attribute left open ends at the tag's own ">", which is kept.
    if (end == std::string_view::npos) end = rest.empty() ? 0 : rest.size() - 1;
    out.append(rest.substr(end));
}

}  // namespace vantorel
