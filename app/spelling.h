// SPDX-License-Identifier: GPL-2.0-or-later
// Spell checking in the window: the switch, the dictionaries read off the window's thread,
// the underlines through the page's colouring, and the entries the context menu gains over a
// misspelt word. Without a Russian dictionary the window works as before and says once where
// to get one.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <mutex>
#include <thread>

#include "commands/menus.h"
#include "core/text.h"

class QAction;
class QMenu;

namespace vantorel {

class PageHighlighter;
class SpellChecker;

class Spelling final : public QObject {
    Q_OBJECT
public:
    // The switch's caption and the entry that takes a word into the personal word list.
    static constexpr const char* kSwitchCaption = "Проверка орфографии";
    static constexpr const char* kAddWordCaption = "Добавить в словарь";
    // Said once when there is no Russian dictionary.
    static constexpr const char* kNoDictionaryNotice =
        "Нет словаря для проверки орфографии: apt install hunspell-ru";
    // At most this many suggestions head the context menu.
    static constexpr int kSuggestionsShown = 5;

    // The dictionaries come from SpellChecker::DictionaryFolders, the personal word list from
    // SpellChecker::DefaultPersonalFile. Spelling starts off.
    Spelling(PageHighlighter* highlighter, QObject* parent);
    ~Spelling() override;

    // The checkable entry "Проверка орфографии"; the shell puts it into a menu.
    QAction* switchAction() const { return switch_; }
    bool isOn() const;
    // Turns spelling on or off; the first time on, the dictionaries are read off the window's
    // thread and the lines on screen are checked once they are in.
    void setOn(bool on);
    // Waits until the dictionaries are read (for tests and benchmarks); null while off.
    const SpellChecker* finishLoading();
    const SpellChecker* checker() const { return checker_.get(); }

    // Over a misspelt word at the widget position: puts its suggestions and "Добавить в
    // словарь", then a separator, at the top of menu. The entries put there for the last word
    // are taken away first. Yes when there was a misspelt word.
    bool prepareMenu(QMenu* menu, int position);

    // The command that puts word in place of document bytes [start, start + length), as typing
    // it would, when those bytes are still what they were (was, Windows-1251).
    static Command ReplaceWordCommand(Pos start, Pos length, std::string was, std::string word);

signals:
    // The user toggled the switch.
    void switched(bool on);
    // A suggestion was chosen: replace was, the widget's [position, position + length), by
    // word.
    void replaceWord(int position, int length, const QString& was, const QString& word);
    // Something to tell in the status line.
    void notice(const QString& text);

private:
    void startLoading();
    void install();
    void apply();
    void clearEntries();

    PageHighlighter* highlighter_;
    QAction* switch_;
    QList<QAction*> entries_;  // put into the context menu for the last word
    std::unique_ptr<SpellChecker> checker_;
    std::thread loader_;
    std::mutex loadedLock_;
    std::unique_ptr<SpellChecker> loaded_;  // handed over by the loader
    bool told_ = false;                     // the missing dictionary has been told
};

}  // namespace vantorel
