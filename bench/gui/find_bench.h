// SPDX-License-Identifier: GPL-2.0-or-later
// The find bar on a large page held by the window: a plain find from the caret to a match far
// away, its letter case ignored and matched; the longest turn of a regular-expression search
// over the whole page (how long the window waits at most while it runs) and its whole time;
// and the line numbers' cost to a typed character.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/document_editor.h"
#include "app/find_bar.h"
#include "app/line_number_gutter.h"
#include "app/main_window.h"
#include "bench/gui/gui_bench.h"
#include "core/cp1251.h"

namespace vantorel::bench {

// The median time of a typed character in the middle of the page, painting included.
inline double typedCharacterMs(DocumentEditor* editor, int keys) {
    editor->setSelectionStart(editor->textLength() / 2);
    QApplication::processEvents();
    std::vector<double> ms;
    for (int i = 0; i < keys; ++i) {
        const auto start = Clock::now();
        sendKey(editor, QString::fromUtf8("ж"));
        QApplication::processEvents();
        ms.push_back(msSince(start));
    }
    return medianAndBest(ms).median;
}

// Returns whether every find selected the word looked for.
inline bool benchFind(MainWindow& window, int runs) {
    DocumentEditor* editor = window.documentEditor();
    FindBar* bar = window.findBar();
    const std::string word = Utf8ToCp1251("Шлагбаум");
    const Pos far = editor->textLength() * 97 / 100;
    editor->setSelectionStart(editor->find("<p>", far, editor->textLength()) + 3);
    editor->replaceSelection(word);
    QApplication::processEvents();
    std::printf("\n5. the find bar on that page, the word %.0f MB from the caret\n",
                far / 1048576.0);
    bool found = true;
    bar->openFind();
    bar->findField()->setText(QString::fromUtf8("шлагбаум"));
    for (const bool matchCase : {false, true}) {
        if (matchCase) bar->findField()->setText(QString::fromUtf8("Шлагбаум"));
        bar->matchCaseBox()->setChecked(matchCase);
        const Timings t = timings(
            runs,
            [&] {
                editor->setSelectionStart(0);
                QApplication::processEvents();
            },
            [&] {
                bar->findNext();
                QApplication::processEvents();
            });
        found = found && editor->selectedText() == word;
        std::printf("find far away, letter case %s %8.1f ms (best %.1f)   (target < 100)\n",
                    matchCase ? "matched:" : "ignored:", t.median, t.best);
        // The count that follows the find goes on in turns; let it end before the next.
        while (bar->busy()) QApplication::processEvents();
    }
    // Regular expressions that match only the word, far away (the second tried at every
    // letter of every word): the window's longest wait between two turns of the search,
    // and the whole search; then the same for the count of matches that follows it.
    bar->regexBox()->setChecked(true);
    for (const char* pattern : {"[Шш]лагб\\w+", "\\w*лагбаум"}) {
        bar->findField()->setText(QString::fromUtf8(pattern));
        editor->setSelectionStart(0);
        QApplication::processEvents();
        const auto start = Clock::now();
        bar->findNext();
        double longest = msSince(start);
        while (bar->busy() && editor->selectionLength() == 0) {
            const auto turn = Clock::now();
            QApplication::processEvents();
            longest = std::max(longest, msSince(turn));
        }
        const double whole = msSince(start);
        found = found && editor->selectedText().find(word) != std::string::npos;
        double longestCount = 0;
        const auto counting = Clock::now();
        while (bar->busy()) {
            const auto turn = Clock::now();
            QApplication::processEvents();
            longestCount = std::max(longestCount, msSince(turn));
        }
        std::printf(
            "%-14s longest wait %5.1f ms (target <= 50), found in %.0f ms; "
            "counted in %.0f ms, longest wait %.1f ms\n",
            pattern, longest, whole, msSince(counting), longestCount);
    }
    bar->closeBar();
    while (bar->busy()) QApplication::processEvents();

    // Line numbers: a typed character with them and without.
    LineNumberGutter* numbers = window.lineNumbers();
    numbers->setShown(true);
    const double with = typedCharacterMs(editor, 200);
    numbers->setShown(false);
    const double without = typedCharacterMs(editor, 200);
    numbers->setShown(true);
    std::printf("typing with line numbers %.3f ms, without %.3f ms: they cost %.3f ms\n", with,
                without, with - without);
    return found;
}

}  // namespace vantorel::bench
