// SPDX-License-Identifier: GPL-2.0-or-later
#include "markup/declarations.h"

namespace vantorel {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Yes when the ";" at semicolon ends a character reference: "&" and a name or "#" number
// stand right before it.
bool endsCharacterReference(std::string_view list, size_t semicolon) {
    size_t k = semicolon;
    while (k > 0 && (isAlnum(list[k - 1]) || list[k - 1] == '#')) --k;
    return k > 0 && k < semicolon && list[k - 1] == '&';
}

// The position of the first ";" from `from` on that ends a declaration; the list's size when
// none does.
size_t declarationEnd(std::string_view list, size_t from, DeclarationText kind) {
    for (size_t i = list.find(';', from); i != std::string_view::npos; i = list.find(';', i + 1))
        if (kind == DeclarationText::Stylesheet || !endsCharacterReference(list, i)) return i;
    return list.size();
}

// Where the value of the declaration of name starting at `at` begins (just after its colon);
// npos when the declaration there is of another property.
size_t valueStartIfNamed(std::string_view list, size_t at, std::string_view name) {
    if (list.size() - at < name.size()) return std::string_view::npos;
    for (size_t k = 0; k < name.size(); ++k)
        if (lowerAscii(list[at + k]) != lowerAscii(name[k])) return std::string_view::npos;
    size_t i = at + name.size();
    while (i < list.size() && isSpace(list[i])) ++i;
    return i < list.size() && list[i] == ':' ? i + 1 : std::string_view::npos;
}

}  // namespace

std::string SetDeclaration(std::string_view list, std::string_view property, std::string_view value,
                           DeclarationText kind) {
    std::string_view name = property;
    if (name.ends_with(':')) name.remove_suffix(1);
    while (!name.empty() && isSpace(name.back())) name.remove_suffix(1);

    std::string out;
    out.reserve(list.size() + property.size() + value.size() + 1);
    if (!name.empty()) {
        for (size_t start = 0; start <= list.size();) {
            size_t at = start;
            while (at < list.size() && isSpace(list[at])) ++at;
            const size_t end = declarationEnd(list, at, kind);
            if (valueStartIfNamed(list, at, name) != std::string_view::npos) {
                out.append(list.substr(0, at)).append(property).append(value);
                out.append(list.substr(end));
                return out;
            }
            start = end + 1;
        }
    }
    out.append(property).append(value).append(";").append(list);
    return out;
}

}  // namespace vantorel
