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
#include <utility>
#include <vector>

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

// The median of several figures, and the least beside it: the run least disturbed by the
// rest of the machine, and the one to expect.
struct Timings {
    double median = 0;
    double best = 0;
};
inline Timings medianAndBest(std::vector<double> ms) {
    if (ms.empty()) return {};
    std::sort(ms.begin(), ms.end());
    const size_t half = ms.size() / 2;
    return {ms.size() % 2 ? ms[half] : (ms[half - 1] + ms[half]) / 2, ms.front()};
}

// The milliseconds of several runs of timed, each after prepare: their median and the least.
inline Timings timings(int runs, const std::function<void()>& prepare,
                       const std::function<void()>& timed) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto start = Clock::now();
        timed();
        ms.push_back(msSince(start));
    }
    return medianAndBest(std::move(ms));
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
