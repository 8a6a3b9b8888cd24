// SPDX-License-Identifier: GPL-2.0-or-later
#include "settings/color_presets.h"

#include <algorithm>

namespace vantorel {

int FindColorPreset(std::string_view code) {
    for (size_t i = 0; i < ColorPresets.size(); ++i)
        if (ColorPresets[i].value == code) return static_cast<int>(i);
    return -1;
}

std::string ColorCode(int red, int green, int blue) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string code = "#";
    for (int component : {red, green, blue}) {
        // Clamping keeps both digit indexes within 0 to 15: 300 gives "FF" and -5 gives "00". For
        // 220, 20, 60 the digits are DC, 14 and 3C, so the code is "#DC143C".
        const int c = std::clamp(component, 0, 255);
        code += kDigits[c / 16];
        code += kDigits[c % 16];
    }
    return code;
}

}  // namespace vantorel
