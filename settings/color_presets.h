// SPDX-License-Identifier: GPL-2.0-or-later
// The colours the settings dialog offers by name, and colour codes from components.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vantorel {

struct ColorPreset {
    std::string_view name;   // as the lists show it (UTF-8)
    std::string_view value;  // as it is stored: "#" and six lower-case hexadecimal digits
};

// The 22 colours of the dialog's colour lists, in the order the font colour lists show them.
// The background list shows them from the last to the first.
inline constexpr std::array<ColorPreset, 22> ColorPresets{{
    {"Черный", "#000000"},        {"Темно-синий", "#000080"},
    {"Темно-красный", "#b22222"}, {"Темно-зеленый", "#006400"},
    {"Сине-зеленый", "#008080"},  {"Фиолетовый", "#da70d6"},
    {"Коричневый", "#a0522d"},    {"Светло-коричневый", "#cd853f"},
    {"Желтый", "#ffd700"},        {"Светло-желтый", "#ffff00"},
    {"Зеленый", "#32cd32"},       {"Светло-зеленый", "#00ff00"},
    {"Красный", "#dc143c"},       {"Светло-красный", "#ff0000"},
    {"Оранжевый", "#ff4500"},     {"Синий", "#0000ff"},
    {"Светло-синий", "#1e90ff"},  {"Светло-голубой", "#00ffff"},
    {"Темно-серый", "#a0a0a0"},   {"Серый", "#c0c0c0"},
    {"Светло-серый", "#e6e6e6"},  {"Белый", "#ffffff"},
}};

// The 0-based index of the preset whose value equals code exactly (letter case counts, so a
// code from the colour dialog, in upper case, matches none); -1 when none does.
int FindColorPreset(std::string_view code);

// "#" and two upper-case hexadecimal digits each for red, green and blue (0 to 255; larger
// values are clamped), as the colour dialog's choice is given to the commands.
std::string ColorCode(int red, int green, int blue);

}  // namespace vantorel
