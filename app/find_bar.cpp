// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/find_bar.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QToolButton>
#include <memory>
#include <vector>

#include "app/document_editor.h"
#include "app/regex_scan.h"
#include "commands/find_commands.h"
#include "commands/program_state.h"
#include "core/cp1251.h"

namespace vantorel {
namespace {

// Turns the bar's fields into a Pattern and uses it to find, count and replace in the editor:
// plain text is matched as bytes against editor_->pieces(), a regular expression through
// RegexScan. A plain search for one match runs at once; counts, regular-expression searches and
// replace-all are jobs. A job is a function that works for one bounded turn and returns true when
// it is over; runTurn() calls it, and job_ holds at most one. Progress lives in shared state
// captured by the job, and positions in it hold only while the document stays unchanged, so an
// edit from outside stops the job. The bar's own edits go through run_ with changing_ set, which
// keeps onDocumentChanged() out.
QString qs(const char* utf8) { return QString::fromUtf8(utf8); }

// Text from the bar as the document holds it: Windows-1251, CR LF, references for characters
// the code page lacks (as typing them into the editor gives).
std::string documentBytes(const QString& text) {
    const std::string bytes = Utf8ToCp1251(DocumentEditor::representable(text).toStdString());
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // A line break must take two bytes here, as in the document: "a\nb" goes in as 3 bytes and
        // comes out as 4. Match lengths are taken from the size of this result.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A plain count reads this much of the document between looks at the clock.
constexpr Pos kCountPiece = 4 * 1024 * 1024;
// A search backward scans the document in pieces of this size from the end down.
constexpr Pos kBackwardPiece = 1024 * 1024;

// The jobs ask this between pieces, not within one, so a turn may run over kTurnMs by the time of
// its last piece.
bool overTurn(const QElapsedTimer& clock) { return clock.elapsed() >= FindBar::kTurnMs; }

}  // namespace

FindBar::FindBar(DocumentEditor* editor, std::function<void(const Command&)> run, QWidget* parent)
    : QWidget(parent), editor_(editor), run_(std::move(run)) {
    setObjectName(QStringLiteral("FindBar"));
    setAutoFillBackground(true);
    find_ = new QLineEdit(this);
    find_->setObjectName(QStringLiteral("FindField"));
    find_->setClearButtonEnabled(true);
    replace_ = new QLineEdit(this);
    replace_->setObjectName(QStringLiteral("ReplaceField"));
    replace_->setToolTip(qs("\\1 … \\9 — группы выражения, \\n — перевод строки"));
    auto* findLabel = new QLabel(qs("&Найти:"), this);
    findLabel->setBuddy(find_);
    replaceLabel_ = new QLabel(qs("&Заменить на:"), this);
    replaceLabel_->setBuddy(replace_);
    next_ = new QPushButton(qs("&Далее"), this);
    next_->setToolTip(qs("Найти далее (F3, Return)"));
    previous_ = new QPushButton(qs("Н&азад"), this);
    previous_->setToolTip(qs("Найти назад (Shift+F3, Shift+Return)"));
    replaceOne_ = new QPushButton(qs("Замени&ть"), this);
    replaceAll_ = new QPushButton(qs("Заменить &все"), this);
    matchCase_ = new QCheckBox(qs("&Учитывать регистр"), this);
    wholeWords_ = new QCheckBox(qs("&Слова целиком"), this);
    regex_ = new QCheckBox(qs("&Регулярное выражение"), this);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("FindMessage"));
    // A long message is cut at the bar's edge rather than widening it; its tip holds it whole.
    message_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    close_ = new QToolButton(this);
    close_->setText(qs("✕"));
    close_->setToolTip(qs("Закрыть (Esc)"));
    close_->setAutoRaise(true);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(2);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(find_, 0, 1);
    grid->addWidget(next_, 0, 2);
    grid->addWidget(previous_, 0, 3);
    grid->addWidget(close_, 0, 4);
    grid->addWidget(replaceLabel_, 1, 0);
    grid->addWidget(replace_, 1, 1);
    grid->addWidget(replaceOne_, 1, 2);
    grid->addWidget(replaceAll_, 1, 3);
    auto* options = new QHBoxLayout;
    options->addWidget(matchCase_);
    options->addWidget(wholeWords_);
    options->addWidget(regex_);
    options->addWidget(message_, 1);
    grid->addLayout(options, 2, 0, 1, 5);
    grid->setColumnStretch(1, 1);

    find_->installEventFilter(this);
    replace_->installEventFilter(this);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape acts while the focus is in the bar or one of its children; elsewhere in the window
    // the key keeps its own meaning.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &FindBar::closeBar);

    connect(next_, &QPushButton::clicked, this, &FindBar::findNext);
    connect(previous_, &QPushButton::clicked, this, &FindBar::findPrevious);
    connect(replaceOne_, &QPushButton::clicked, this, &FindBar::replaceOne);
    connect(replaceAll_, &QPushButton::clicked, this, &FindBar::replaceAll);
    connect(close_, &QToolButton::clicked, this, &FindBar::closeBar);
    // textEdited comes from the user's typing only, so the setText() in open() does not start a
    // search that would move the selection.
    connect(find_, &QLineEdit::textEdited, this, &FindBar::findAsTyped);
    // Whatever changes the field, the count of what it held is no longer the count.
    connect(find_, &QLineEdit::textChanged, this, [this] {
        // stop() leaves recount_ running, so a count put off by findAsTyped() for the same
        // keystroke still takes place.
        stop();
        counted_.clear();
        showMessage();
    });
    for (QCheckBox* box : {matchCase_, wholeWords_, regex_})
        connect(box, &QCheckBox::toggled, this, [this] {
            // The job must go first: startCount() gives way to a running search, and that search
            // would go on with the old options.
            stop();
            found_.clear();
            startCount();
        });
    connect(editor_, &QPlainTextEdit::textChanged, this, &FindBar::onDocumentChanged);

    turns_.setSingleShot(true);
    // With a zero interval the next turn waits for the event loop, so keys and repaints get in
    // between turns.
    turns_.setInterval(0);
    connect(&turns_, &QTimer::timeout, this, &FindBar::runTurn);
    recount_.setSingleShot(true);
    // Each restart puts the count off again, so it begins 300 ms after the last keystroke of a
    // run.
    recount_.setInterval(300);
    connect(&recount_, &QTimer::timeout, this, &FindBar::startCount);
    setReplacing(false);
}

// The visibility of these widgets is itself the record of the replace mode: open(), replaceOne()
// and replaceAll() read it back from replace_.
void FindBar::setReplacing(bool replacing) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{replaceLabel_, replace_, replaceOne_, replaceAll_})
        w->setVisible(replacing);
}

void FindBar::open(bool replacing) {
    // The selection, when it lies within a line, is what to look for.
    const QTextCursor c = editor_->textCursor();
    // A block's length includes its separator, hence the -1: a block at 100 with 5 characters has
    // length 6, and a selection in it may end at 105 at most. Selections over 200 characters are
    // not taken.
    if (c.hasSelection() && c.selectionStart() >= c.block().position() &&
        c.selectionEnd() <= c.block().position() + c.block().length() - 1 &&
        c.selectionEnd() - c.selectionStart() <= 200) {
        const QString selected = c.selectedText();
        // Setting the same text again is avoided so that a finished count and its message stay.
        if (selected != find_->text()) {
            find_->setText(selected);
            found_.clear();
            counted_.clear();
        }
    }
    // Read before show(), which changes the answer. Asking for plain find while the replacement
    // row is open keeps that row.
    const bool wasHidden = isHidden();
    setReplacing(replacing || (!wasHidden && replace_->isVisible()));
    show();
    emit visibilityChanged();
    find_->setFocus(Qt::ShortcutFocusReason);
    find_->selectAll();
    // This has to follow show(), as startCount() does nothing for a hidden bar. A bar that was
    // hidden counts anew even if counted_ holds something, because onDocumentChanged() leaves
    // counted_ alone while the bar is hidden.
    if (wasHidden || counted_.isEmpty()) startCount();
    showMessage();
}

void FindBar::openFind() { open(false); }

void FindBar::openReplace() {
    open(true);
    // With nothing to look for yet, the focus stays in the find field, where open() put it.
    if (!find_->text().isEmpty()) {
        replace_->setFocus(Qt::ShortcutFocusReason);
        replace_->selectAll();
    }
}

void FindBar::findNext() { find(false); }
void FindBar::findPrevious() { find(true); }

void FindBar::closeBar() {
    stop();
    // stop() does not touch this timer, so it is stopped apart. Both are stopped even when the bar
    // is hidden; the signal and the focus change are only for a bar that was showing.
    recount_.stop();
    if (isHidden()) return;
    hide();
    emit visibilityChanged();
    editor_->setFocus(Qt::OtherFocusReason);
}

// An empty field gives a Pattern whose empty() is true. An invalid expression is not empty, so
// callers must check error as well before they search.
FindBar::Pattern FindBar::pattern() const {
    Pattern p;
    p.options = {matchCase_->isChecked(), wholeWords_->isChecked()};
    p.regex = regex_->isChecked();
    const QString text = find_->text();
    if (text.isEmpty()) return p;
    if (!p.regex) {
        p.bytes = documentBytes(text);
        return p;
    }
    // Multiline lets ^ and $ match at each line, and Unicode properties make \b and \w treat
    // Cyrillic letters as word characters.
    QRegularExpression::PatternOptions o =
        QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
    if (!p.options.matchCase) o |= QRegularExpression::CaseInsensitiveOption;
    // The group keeps \b on both sides of every alternative: "cat|dog" becomes \b(?:cat|dog)\b,
    // while without it each \b would bind to one word only. Being non-capturing, it leaves the
    // numbers \1 to \9 as the user counts them.
    p.expression = QRegularExpression(
        p.options.wholeWords ? QStringLiteral("\\b(?:%1)\\b").arg(text) : text, o);
    if (!p.expression.isValid()) p.error = qs("Ошибка в выражении: ") + p.expression.errorString();
    return p;
}

void FindBar::select(Pos start, Pos length) {
    editor_->setSelectionStart(start);
    editor_->setSelectionLength(length);
}

// An ordinary match empties found_, which also takes away the "Поиск…" text a regular-expression
// search has put there.
void FindBar::showFound(bool found, bool wrapped, bool backward) {
    if (!found)
        found_ = qs("Не найдено");
    else if (wrapped)
        found_ = backward ? qs("Продолжено с конца") : qs("Продолжено с начала");
    else
        found_.clear();
    showMessage();
}

// Has to be called after a change to found_ or counted_ for the change to be seen. With both set
// the label reads, say, "Совпадений: 12; Продолжено с начала".
void FindBar::showMessage() {
    QStringList parts;
    if (!counted_.isEmpty()) parts << counted_;
    if (!found_.isEmpty()) parts << found_;
    message_->setText(parts.join(QStringLiteral("; ")));
    message_->setToolTip(message_->text());
}

void FindBar::find(bool backward) {
    const Pattern p = pattern();
    if (p.empty()) {
        open(false);
        return;
    }
    if (isHidden()) {
        // F3 with the bar closed: the bar comes back to tell what was found, the focus stays.
        setReplacing(false);
        show();
        emit visibilityChanged();
    }
    // An older search left running would move the selection later on. A half-done count is dropped
    // too, but counted_ is then still empty, which makes the search start the count again when it
    // ends.
    stop();
    if (!p.error.isEmpty()) {
        found_ = p.error;
        counted_.clear();
        showMessage();
        return;
    }
    const Pos selStart = editor_->selectionStart();
    const Pos selEnd = selStart + editor_->selectionLength();
    // Starting beyond the selection in the direction of the search keeps the match just found from
    // being found again.
    const Pos from = backward ? selStart : selEnd;
    if (!p.regex) {
        const FoundMatch m = FindWrapping(editor_->pieces(), p.bytes, from, backward, p.options);
        if (m.start >= 0) select(m.start, static_cast<Pos>(p.bytes.size()));
        showFound(m.start >= 0, m.wrapped, backward);
        if (counted_.isEmpty()) startCount();
        return;
    }
    // A regular expression: a piece at a time, over the ranges in the order of the search
    // (backward, pieces from the caret down, the last match of a piece winning). An empty
    // match where the caret stands is passed over, so that "^" steps from line to line.
    struct Range {
        Pos start, end;
        bool wrapped;
    };
    struct Search {
        std::vector<Range> ranges;
        size_t next = 0;
        std::unique_ptr<RegexScan> scan;
        bool wrapped = false;
        Pos start = -1, length = 0;
        bool foundWrapped = false;
    };
    // std::function needs a copyable callable, which the unique_ptr in Search would prevent; the
    // shared pointer solves that and carries the progress from turn to turn.
    auto s = std::make_shared<Search>();
    const Pos size = editor_->textLength();
    if (!backward) {
        // Forward, two ranges are enough: the caret to the end, then the start to the caret,
        // marked as wrapped.
        s->ranges = {{from, size, false}, {0, from, true}};
    } else {
        // With from at 2621440 the ranges are 1572864–2621440, 524288–1572864 and 0–524288. The
        // second loop covers the part above from in the same manner, from the end of the document
        // down.
        for (Pos end = from; end > 0; end -= kBackwardPiece)
            s->ranges.push_back({std::max<Pos>(0, end - kBackwardPiece), end, false});
        for (Pos end = size; end > from; end -= kBackwardPiece)
            s->ranges.push_back({std::max(from, end - kBackwardPiece), end, true});
    }
    const bool caretOnly = selStart == selEnd;
    found_ = qs("Поиск… (Esc — остановить)");
    showMessage();
    // The job outlives this call, so it captures values and the shared state; visit may refer to
    // locals because it is built anew in each turn.
    startJob([this, s, expression = p.expression, from, backward, caretOnly]() {
        QElapsedTimer clock;
        clock.start();
        const RegexScan::Visit visit = [&](const QRegularExpressionMatch&, Pos start, Pos length) {
            // Applies to an empty match at a bare caret only: for "^" with the caret at a line's
            // start, the scan goes on to the next match instead of selecting the same spot again.
            if (caretOnly && length == 0 && start == from) return true;
            s->start = start;
            s->length = length;
            s->foundWrapped = s->wrapped;
            // Forward, false ends the scan at the first match. Backward, each later match
            // overwrites the one before, leaving the last.
            return backward;  // backward: on to the last match of the piece
        };
        for (;;) {
            if (!s->scan) {
                if (s->next == s->ranges.size()) break;
                const Range r = s->ranges[s->next++];
                s->scan = std::make_unique<RegexScan>(*editor_, expression, r.start, r.end);
                s->wrapped = r.wrapped;
            }
            // The ranges visited in one turn share its time. When it runs out, s->scan is kept and
            // the next turn resumes inside the same range.
            const qint64 left = kTurnMs - clock.elapsed();
            if (left <= 0 || !s->scan->step(std::chrono::milliseconds(left), visit)) return false;
            s->scan.reset();
            // Looked at only after step() has reported the range over, so a backward search does
            // not settle for a match that a later one in the piece would replace.
            if (s->start >= 0) break;
        }
        if (s->start >= 0) select(s->start, s->length);
        showFound(s->start >= 0, s->foundWrapped, backward);
        // runTurn() has moved this job out of job_, so startCount() does not take it for a running
        // search. The count it starts is only stored and gets its first turn from the timer.
        if (counted_.isEmpty()) startCount();
        return true;
    });
}

void FindBar::findAsTyped() {
    stop();
    counted_.clear();
    found_.clear();
    const Pattern p = pattern();
    if (p.regex || p.empty()) {
        // An expression half typed finds nothing useful: it is looked for on Return.
        showMessage();
        // Counting does wait for a pause in typing; startCount() then quietly drops an expression
        // that is not valid.
        if (p.regex && !p.empty()) recount_.start();
        return;
    }
    // From the start of the selection, so that the match grows as the word is typed.
    const FoundMatch m =
        FindWrapping(editor_->pieces(), p.bytes, editor_->selectionStart(), false, p.options);
    if (m.start >= 0) select(m.start, static_cast<Pos>(p.bytes.size()));
    showFound(m.start >= 0, m.wrapped, false);
    recount_.start();
}

void FindBar::startCount() {
    recount_.stop();
    counted_.clear();
    showMessage();
    // A search going on counts when it ends.
    if (job_ && !counting_) return;
    const Pattern p = pattern();
    // Errors are passed over without a message here; find() and the replace methods report them.
    if (p.empty() || !p.error.isEmpty() || isHidden()) return;
    auto count = std::make_shared<size_t>(0);
    const auto finish = [this, count] {
        counted_ = qs("Совпадений: %1").arg(*count);
        showMessage();
    };
    if (!p.regex) {
        auto at = std::make_shared<Pos>(0);
        startJob(
            [this, p, count, at, finish]() {
                QElapsedTimer clock;
                clock.start();
                // Fetched anew each turn, with only the offset carried over; *at stays valid
                // because onDocumentChanged() stops the job on an edit.
                const TextPieces text = editor_->pieces();
                while (*at < text.size()) {
                    if (overTurn(clock)) return false;
                    const MatchCount c =
                        CountMatches(text, p.bytes, *at,
                                     std::min(text.size(), *at + kCountPiece) - 1, p.options);
                    *count += c.count;
                    *at = c.resume;
                }
                // An empty document skips the loop and still reports "Совпадений: 0".
                finish();
                return true;
            },
            true);
        return;
    }
    auto scan = std::make_shared<RegexScan>(*editor_, p.expression, 0, editor_->textLength());
    startJob(
        [scan, count, finish]() {
            // The visitor returns true to pass on to the next match; the total is shown only once
            // the whole range is scanned.
            const bool over = scan->step(std::chrono::milliseconds(kTurnMs), [&](auto&, Pos, Pos) {
                ++*count;
                return true;
            });
            if (over) finish();
            return over;
        },
        true);
}

// Tells replaceOne() whether the selection may be replaced. An empty selection can match only an
// expression, such as "^".
bool FindBar::selectionIsMatch(const Pattern& p, std::string& replacement) const {
    const Pos start = editor_->selectionStart();
    const Pos length = editor_->selectionLength();
    if (length == 0 && !p.regex) return false;
    if (!p.regex) {
        // Both bounds of FindMatch() are start, so it can only answer for that one place, with
        // letter case and whole words taken into account. The plain replacement is used literally:
        // \1 is not expanded.
        if (length != static_cast<Pos>(p.bytes.size()) ||
            FindMatch(editor_->pieces(), p.bytes, start, start, p.options) != start)
            return false;
        replacement = documentBytes(replace_->text());
        return true;
    }
    // The expression must match the selection exactly, read with the text around it.
    bool matched = false;
    // The scan is asked for a match at start, and the visitor ends it at the first one. For "a+"
    // on "aaa" with only the first two letters selected, the match is 3 long and the selection 2,
    // so the answer is false. It is also false if the turn ends before a match is seen.
    RegexScan scan(*editor_, p.expression, start, start + 1);
    scan.step(std::chrono::milliseconds(kTurnMs),
              [&](const QRegularExpressionMatch& m, Pos at, Pos matchLength) {
                  matched = at == start && matchLength == length;
                  if (matched) replacement = documentBytes(ExpandReplacement(replace_->text(), m));
                  return false;
              });
    return matched;
}

void FindBar::replaceOne() {
    // Comes before pattern(), as open() may put the selection into the find field.
    if (isHidden() || replace_->isHidden()) open(true);
    const Pattern p = pattern();
    if (p.empty()) return;
    if (!p.error.isEmpty()) {
        found_ = p.error;
        showMessage();
        return;
    }
    std::string replacement;
    // If the selection is no match, nothing is replaced and the call only goes on to the next
    // match, so a first press finds and a second one replaces.
    if (selectionIsMatch(p, replacement)) {
        changing_ = true;
        run_([replacement](ProgramState& st) { ReplaceSelectedMatch(st, replacement); });
        changing_ = false;
        // The old total no longer holds; find() sees it empty and starts a new count.
        counted_.clear();
    }
    find(false);
}

void FindBar::replaceAll() {
    if (isHidden() || replace_->isHidden()) open(true);
    const Pattern p = pattern();
    if (p.empty()) return;
    stop();
    if (!p.error.isEmpty()) {
        found_ = p.error;
        showMessage();
        return;
    }
    // The matches are gathered first, a piece at a time; then one command makes them all.
    auto replacements = std::make_shared<std::vector<TextReplacement>>();
    // Called from the last turn of either job, also with an empty list when nothing matched.
    const auto apply = [this, replacements] {
        size_t made = 0;
        changing_ = true;
        // made is captured by reference and read right after, so run_ must carry the command out
        // before it returns.
        run_([replacements, &made](ProgramState& st) {
            made = ReplaceAllMatches(st, *replacements);
        });
        changing_ = false;
        found_ = qs("Заменено: %1").arg(made);
        counted_.clear();
        showMessage();
        editor_->ensureCursorVisible();
    };
    found_ = qs("Поиск… (Esc — остановить)");
    showMessage();
    if (!p.regex) {
        // Read once at the start, so the text stays the same for all matches even if the field is
        // edited during the job.
        const std::string text = documentBytes(replace_->text());
        auto at = std::make_shared<Pos>(0);
        startJob([this, p, text, at, replacements, apply]() {
            QElapsedTimer clock;
            clock.start();
            const TextPieces doc = editor_->pieces();
            const Pos length = static_cast<Pos>(p.bytes.size());
            // The last place a match can start: 7 for 10 bytes and a pattern of 3. For a document
            // shorter than the pattern the bound is negative and the loop is skipped.
            while (*at <= doc.size() - length) {
                if (overTurn(clock)) return false;
                const Pos found = FindMatch(doc, p.bytes, *at,
                                            std::min(doc.size(), *at + kCountPiece), p.options);
                // The bound given to FindMatch() is itself a start already tried, so the next
                // piece begins one past it.
                if (found < 0) {
                    *at += kCountPiece + 1;
                    continue;
                }
                // Positions are those of the unchanged document, in ascending order. Going on
                // after the match keeps them from overlapping: "aa" in "aaaa" gives 0 and 2.
                replacements->push_back({found, length, text});
                *at = found + length;
            }
            apply();
            return true;
        });
        return;
    }
    auto scan = std::make_shared<RegexScan>(*editor_, p.expression, 0, editor_->textLength());
    const QString replacement = replace_->text();
    startJob([scan, replacements, replacement, apply]() {
        const bool over =
            scan->step(std::chrono::milliseconds(kTurnMs),
                       [&](const QRegularExpressionMatch& m, Pos start, Pos length) {
                           // Expanded for each match, because the groups differ and m belongs to
                           // this visit.
                           replacements->push_back(
                               {start, length, documentBytes(ExpandReplacement(replacement, m))});
                           return true;
                       });
        if (over) apply();
        return over;
    });
}

void FindBar::startJob(std::function<bool()> job, bool counting) {
    job_ = std::move(job);
    counting_ = counting;
    // The first turn at once: a small document is done before the key is let go.
    if (!inTurn_) runTurn();
}

void FindBar::runTurn() {
    if (!job_) return;
    // The job is taken out before it runs, so a startJob() inside it can fill job_ without
    // destroying the function being executed.
    std::function<bool()> job = std::move(job_);
    job_ = nullptr;
    inTurn_ = true;
    const bool over = job();
    inTurn_ = false;
    // An unfinished job goes back unless it has started a successor, which then takes its place.
    if (!over && !job_) job_ = std::move(job);
    if (job_) turns_.start();
}

void FindBar::stop() {
    const bool searching = static_cast<bool>(job_);
    job_ = nullptr;
    turns_.stop();
    // Only the progress text is removed. Results such as "Не найдено" stay when a mere count is
    // stopped.
    if (searching && found_.startsWith(qs("Поиск"))) {
        found_.clear();
        showMessage();
    }
}

void FindBar::onDocumentChanged() {
    if (changing_) return;
    // Positions gathered so far no longer hold.
    stop();
    // A hidden bar needs no new count, since open() counts when it shows the bar again.
    if (isHidden()) return;
    counted_.clear();
    found_.clear();
    showMessage();
    recount_.start();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == find_ || watched == replace_) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // In the replacement field Return replaces whether or not Shift is held. Returning
            // true keeps the key from the field itself.
            if (watched == replace_)
                replaceOne();
            else if (key->modifiers() & Qt::ShiftModifier)
                findPrevious();
            else
                findNext();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vantorel
