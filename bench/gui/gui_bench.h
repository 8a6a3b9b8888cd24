// SPDX-License-Identifier: GPL-2.0-or-later
// What the window benchmarks share: timing, the generated Russian text, a typed key.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include "core/cp1251.h"

namespace vantorel::bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The least of several runs: the run least disturbed by the rest of the machine.
inline double best(int runs, const std::function<void()>& prepare,
                   const std::function<void()>& timed) {
    double least = 1e300;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto start = Clock::now();
        timed();
        least = std::min(least, msSince(start));
    }
    return least;
}

// A Russian text of paragraphs and headings with regular lines, of about `bytes` bytes.
inline std::string generatedText(size_t bytes) {
    const std::string lines[] = {
        Utf8ToCp1251("Мороз и солнце; день чудесный! Ещё ты дремлешь, друг прелестный "
                     "— пора, красавица, проснись: открой сомкнуты негой взоры"),
        Utf8ToCp1251("Вечор, ты помнишь, вьюга злилась, на мутном небе мгла носилась; "
                     "луна, как бледное пятно, сквозь тучи мрачные желтела,"),
        Utf8ToCp1251("и ты печальная сидела — а нынче... погляди в окно: под голубыми "
                     "небесами великолепными коврами блестя на солнце, снег лежит."),
    };
    const std::string heading = Utf8ToCp1251("ГЛАВА ВТОРАЯ");
    std::string text;
    text.reserve(bytes + 4096);
    for (size_t n = 0; text.size() < bytes; ++n) {
        if (n % 9 == 0) text += heading + "\r\n\r\n";
        for (size_t k = 0; k < 4; ++k) text += "   " + lines[(n + k) % 3] + "\r\n";
        text += "\r\n";
    }
    return text;
}

// One key pressed and let go on w, as typing sends it.
inline void sendKey(QWidget* w, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

}  // namespace vantorel::bench
