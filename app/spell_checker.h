// SPDX-License-Identifier: GPL-2.0-or-later
// Spelling with Hunspell: the Russian dictionary (hunspell-ru), the English one where it is
// installed (hunspell-en-us), and the user's own word list. A Cyrillic word is checked against
// the Russian dictionary, a Latin one against the English; a word of a language whose
// dictionary is missing counts as spelt right. Each dictionary is read in its own encoding
// (the SET line of its .aff file); words go to and from it converted.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/files.h"

class Hunspell;

namespace vantorel {

class SpellChecker {
public:
    // A word of a line: its first character and its length, in UTF-16 units of the line.
    struct Word {
        int start = 0;
        int length = 0;
        friend bool operator==(const Word&, const Word&) = default;
    };
    // The words of line[from, to) worth checking: letters, joined by a hyphen or an apostrophe
    // between two letters. A single letter, a Roman numeral, and a word that touches a digit,
    // an underscore, or a dot, "@", "/" or ":" that joins it to more letters (an address, a
    // file name, a number) are left out.
    static QList<Word> WordsIn(const QString& line, int from, int to);

    // The folders searched for dictionaries: those of VANTOREL_DICTIONARIES (separated by ":")
    // when it is set, even to nothing; otherwise the user's $XDG_DATA_HOME/hunspell, the
    // folders of DICPATH, then hunspell, myspell and myspell/dicts under each folder of
    // XDG_DATA_DIRS (by default /usr/local/share and /usr/share).
    static QStringList DictionaryFolders();
    // The personal word list: "Vantorel/dictionary.txt" in the user's data folder
    // ($XDG_DATA_HOME, by default ~/.local/share).
    static QString DefaultPersonalFile();

    // Reads the dictionaries found first in folders (ru_RU or ru; en_US or en_GB) and the
    // personal word list (UTF-8, one word a line). Takes a good part of a second's tenth: the
    // window does it off its thread.
    SpellChecker(const QStringList& folders, const QString& personalFile);
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    bool hasRussian() const { return hasRussian_; }
    bool hasEnglish() const { return hasEnglish_; }

    // Yes when word is spelt right, or no dictionary of its letters is there.
    bool isCorrect(const QString& word) const;
    // Up to most words the dictionary of word's letters offers instead, best first.
    QStringList suggestions(const QString& word, int most = 5) const;
    // Takes word as spelt right from now on and keeps it in the personal word list, whose
    // folder is made when missing. A failure to write the list is returned; the word is taken
    // for this run all the same.
    WriteResult addToPersonal(const QString& word);
    QString personalFile() const { return personalFile_; }

private:
    struct Dictionary;
    Dictionary* dictionaryFor(const QString& word) const;
    void takeWord(const QString& word);
    // Takes the words of the personal word list.
    void readPersonalFile();

    std::vector<std::unique_ptr<Dictionary>> dictionaries_;
    QSet<QString> personal_;
    QStringList personalWords_;  // in the order added, as the file keeps them
    QString personalFile_;
    bool hasRussian_ = false;
    bool hasEnglish_ = false;
};

}  // namespace vantorel
