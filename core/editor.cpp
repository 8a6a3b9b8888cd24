#include "core/editor.h"

#include "core/find.h"

namespace vantorel {

Pos Editor::find(std::string_view t, Pos from, Pos to) const {
    return FindIgnoreCase(textView(), t, from, to);
}

}  // namespace vantorel
