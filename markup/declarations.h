// SPDX-License-Identifier: GPL-2.0-or-later
// CSS declarations: the one writer of a declaration, used both for the style attribute of a
// tag and for a rule of the page's stylesheet. Texts are Windows-1251 bytes.
#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// How the declarations are written.
enum class DeclarationText {
    Stylesheet,  // a rule's body: every ";" ends a declaration
    Attribute,   // a style attribute's value: a ";" that ends a character reference ("&quot;")
                 // belongs to the value it stands in
};

// The declarations list (the text between a rule's braces or a style attribute's quotes) with
// property set to value. property is a CSS name with its colon ("color:"); value is written
// as given. A property matches only where a declaration starts: at the start of the list or
// after a ";", white space skipped, with letter case ignored and white space allowed before
// the colon; so "color:" is never found in "background-color:". An existing declaration keeps
// its place and loses its old value (up to the next ";" or the end of the list); a missing
// one goes first, followed by ";". An empty property counts as missing.
std::string SetDeclaration(std::string_view list, std::string_view property, std::string_view value,
                           DeclarationText kind);

}  // namespace vantorel
