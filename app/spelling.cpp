// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/spelling.h"

#include <QAction>
#include <QMenu>
#include <system_error>

#include "app/page_highlighter.h"
#include "app/spell_checker.h"
#include "commands/program_state.h"
#include "core/editor.h"

namespace vantorel {

Spelling::Spelling(PageHighlighter* highlighter, QObject* parent)
    : QObject(parent), highlighter_(highlighter), switch_(new QAction(this)) {
    switch_->setText(QString::fromUtf8(kSwitchCaption));
    switch_->setObjectName(QStringLiteral("SpellingSwitch"));
    switch_->setCheckable(true);
    // Connected to triggered, which setChecked does not emit: setOn changes the switch without
    // sending switched, so that signal stands for the user's own action.
    connect(switch_, &QAction::triggered, this, [this](bool on) {
        // Turned on by hand, a missing dictionary is told again.
        if (on) told_ = false;
        apply();
        emit switched(on);
    });
}

Spelling::~Spelling() {
    // The loader posts to this object until it ends; what it posted goes with the object.
    if (loader_.joinable()) loader_.join();
}

bool Spelling::isOn() const { return switch_->isChecked(); }

void Spelling::setOn(bool on) {
    switch_->setChecked(on);
    apply();
}

// Brings the highlighter into line with the switch and the dictionaries. The first time on, it
// only starts the loading; install calls it again once the checker is there.
void Spelling::apply() {
    if (!isOn()) {
        highlighter_->setSpellChecker(nullptr);
        return;
    }
    if (!checker_) {
        startLoading();
        return;
    }
    // Without any dictionary nothing is ever misspelt: the lines are not looked at for words.
    const bool any = checker_->hasRussian() || checker_->hasEnglish();
    highlighter_->setSpellChecker(any ? checker_.get() : nullptr);
    // With English alone the checker is in use and the notice is still sent, since it concerns the
    // Russian dictionary.
    if (!checker_->hasRussian() && !told_) {
        told_ = true;
        emit notice(QString::fromUtf8(kNoDictionaryNotice));
    }
}

void Spelling::startLoading() {
    // A thread that has ended stays joinable until joined, so switching off and on during the
    // reading, or before install has run, starts no second loader.
    if (loader_.joinable()) return;
    const QStringList folders = SpellChecker::DictionaryFolders();
    const QString personal = SpellChecker::DefaultPersonalFile();
    try {
        loader_ = std::thread([this, folders, personal] {
            auto checker = std::make_unique<SpellChecker>(folders, personal);
            {
                // The dictionaries are read before the lock is taken, so install never waits on it
                // for the reading, only for the pointer's move.
                const std::lock_guard lock(loadedLock_);
                loaded_ = std::move(checker);
            }
            // Queued, so that install runs on this object's thread, where checker_ and the
            // highlighter are used.
            QMetaObject::invokeMethod(this, &Spelling::install, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        // No thread to be had: read them here, once.
        checker_ = std::make_unique<SpellChecker>(folders, personal);
        apply();
    }
}

// May run twice for one loading, from finishLoading and from the queued call; the later one finds
// loaded_ empty and leaves checker_ alone.
void Spelling::install() {
    {
        const std::lock_guard lock(loadedLock_);
        if (!loaded_) return;
        checker_ = std::move(loaded_);
    }
    // The switch may have been turned off during the reading; apply looks at it afresh.
    apply();
}

const SpellChecker* Spelling::finishLoading() {
    if (loader_.joinable()) loader_.join();
    install();
    return isOn() ? checker_.get() : nullptr;
}

void Spelling::clearEntries() {
    qDeleteAll(entries_);
    entries_.clear();
}

bool Spelling::prepareMenu(QMenu* menu, int position) {
    clearEntries();
    const auto word = highlighter_->misspeltWordAt(position);
    if (!word || !checker_) return false;
    // Owned here, not by the menu: taking them away is deleting them.
    QAction* top = menu->actions().value(0);
    const auto put = [&](QAction* a) {
        menu->insertAction(top, a);
        entries_.append(a);
    };
    for (const QString& s : checker_->suggestions(word->text, kSuggestionsShown)) {
        auto* a = new QAction(s, this);
        connect(a, &QAction::triggered, this,
                [this, w = *word, s] { emit replaceWord(w.position, w.length, w.text, s); });
        put(a);
    }
    auto* add = new QAction(QString::fromUtf8(kAddWordCaption), this);
    connect(add, &QAction::triggered, this, [this, text = word->text] {
        if (!checker_) return;
        const WriteResult written = checker_->addToPersonal(text);
        // Done even when the write failed, because the word is accepted for this run anyway.
        highlighter_->recheckSpelling();
        if (!written.ok())
            emit notice(QString::fromStdString(
                CannotWriteMessage(checker_->personalFile().toStdString(), written.error)));
    });
    put(add);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    put(separator);
    return true;
}

Command Spelling::ReplaceWordCommand(Pos start, Pos length, std::string was, std::string word) {
    return [start, length, was = std::move(was), word = std::move(word)](ProgramState& st) {
        // Compared when the command runs, not when it is made: if the text has changed meanwhile,
        // nothing is replaced.
        if (st.editor.textRange(start, length) != was) return;
        st.editor.setSelectionStart(start);
        st.editor.setSelectionLength(length);
        st.editor.replaceSelection(word);
    };
}

}  // namespace vantorel
