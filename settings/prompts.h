// SPDX-License-Identifier: GPL-2.0-or-later
// The questions the program asks for one value: a prompt's caption and its question. The value
// prompt decides by the question whether its entry takes any text or numbers only.
#pragma once

#include <string_view>

namespace vantorel {

struct Prompt {
    std::string_view caption;
    std::string_view question;
};

inline constexpr std::string_view kIndentCaption = "Ввод отступа";
inline constexpr std::string_view kSpacingCaption = "Ввод размера интервала";

inline constexpr Prompt kFontSizePrompt{"Ввод размера шрифта",
                                        "Введите размер шрифта (1-2 цифры):"};
inline constexpr Prompt kFontNamePrompt{"Ввод имени шрифта", "Введите имя шрифта:"};
inline constexpr Prompt kFirstLineIndentPrompt{kIndentCaption,
                                               "Введите размер отступа первой строки абзаца:"};
inline constexpr Prompt kLeftIndentPrompt{kIndentCaption, "Введите размер отступа от левого края:"};
inline constexpr Prompt kRightIndentPrompt{kIndentCaption,
                                           "Введите размер отступа от правого края:"};
inline constexpr Prompt kLineSpacingPrompt{kSpacingCaption,
                                           "Введите размер интервала между строками:"};
inline constexpr Prompt kParagraphSpacingPrompt{kSpacingCaption,
                                                "Введите размер интервала между абзацами:"};

}  // namespace vantorel
