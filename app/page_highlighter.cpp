// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/page_highlighter.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "app/spell_checker.h"

namespace vantorel {
namespace {

// A coloured line keeps the states it starts and ends in as its block's user state; -1 (the
// default) is "not coloured yet".
constexpr int kUnknown = -1;
constexpr int kStateBits = 5;
int packStates(int start, int end) { return start << kStateBits | end; }
int endOf(int packed) { return packed & ((1 << kStateBits) - 1); }
int startOf(int packed) { return packed >> kStateBits; }
// How far back a visible line looks for a coloured one to learn its start state.
constexpr int kLookBack = 2000;
// The longest the colouring of later lines may hold the window at a time.
constexpr qint64 kSliceMs = 4;
// A line longer than this has only the words near the part on screen checked, so that
// checking a line costs about a millisecond whatever its length: a page saved as one line
// would otherwise be checked whole at every pause of the typing.
constexpr int kSpelledAtOnce = 16000;
constexpr int kSpelledAround = 4000;
// A change this small is typing (or a paste of a word), recoloured when the typing pauses.
constexpr int kTypedAtMost = 64;
constexpr int kPauseMs = 200;

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u':'; }

// The bits of a state that say where in the line's syntax it is, without the element.
constexpr int kBaseMask = 7;

// InStyle or InScript for the name of a tag that opens such an element, otherwise 0.
int rawElementNamed(QStringView name) {
    if (name.compare(u"style", Qt::CaseInsensitive) == 0) return PageHighlighter::InStyle;
    if (name.compare(u"script", Qt::CaseInsensitive) == 0) return PageHighlighter::InScript;
    return 0;
}

// The length of the end tag's name ("</style") of element at line[i], or 0 when none is there.
int endTagLength(const QString& line, int i, int element) {
    const QStringView end = element == PageHighlighter::InStyle ? u"</style" : u"</script";
    const QStringView here = QStringView(line).mid(i, end.size());
    if (here.compare(end, Qt::CaseInsensitive) != 0) return 0;
    const int after = i + static_cast<int>(end.size());
    return after < line.size() && isNameChar(line[after]) ? 0 : static_cast<int>(end.size());
}

// The words of the line's text runs that checker takes for misspelt: start and length.
QList<std::pair<int, int>> misspeltIn(const QString& line, const PageHighlighter::Runs& text,
                                      const SpellChecker& checker) {
    QList<std::pair<int, int>> misspelt;
    for (const auto& [from, length] : text)
        for (const SpellChecker::Word& w : SpellChecker::WordsIn(line, from, from + length))
            if (!checker.isCorrect(line.mid(w.start, w.length)))
                misspelt.append({w.start, w.length});
    return misspelt;
}

const QTextCharFormat& misspeltFormat() {
    static const QTextCharFormat format = PageHighlighter::MisspeltFormat();
    return format;
}

// The part of a long line whose words were checked, kept with the line.
struct SpelledSpan final : QTextBlockUserData {
    int from = 0, to = 0;
};

void setSpelledSpan(QTextBlock& block, int from, int to) {
    if (block.length() <= kSpelledAtOnce) return;
    auto* span = static_cast<SpelledSpan*>(block.userData());
    if (!span) {
        span = new SpelledSpan;
        block.setUserData(span);  // the document keeps it
    }
    span->from = from;
    span->to = to;
}

// The runs of text, cut to [from, to).
PageHighlighter::Runs clipped(const PageHighlighter::Runs& runs, int from, int to) {
    PageHighlighter::Runs out;
    for (const auto& [at, length] : runs) {
        const int start = std::max(at, from), end = std::min(at + length, to);
        if (start < end) out.append({start, end - start});
    }
    return out;
}

// The part of a line whose words are checked, given the part on screen: the whole line when
// it is short, otherwise kSpelledAround characters either side of what is seen, widened to
// whole words.
std::pair<int, int> spelledSpan(const QString& line, int seenFrom, int seenTo) {
    const int n = static_cast<int>(line.size());
    if (n <= kSpelledAtOnce) return {0, n};
    int from = std::clamp(seenFrom - kSpelledAround, 0, n);
    int to = std::clamp(seenTo + kSpelledAround, from, n);
    while (from > 0 && !line[from - 1].isSpace()) --from;
    while (to < n && !line[to].isSpace()) ++to;
    return {from, to};
}

}  // namespace

PageHighlighter::Formats PageHighlighter::DefaultFormats() {
    Formats f;
    f.tag.setForeground(QColor(0x1f, 0x4e, 0x8c));        // slate blue
    f.attribute.setForeground(QColor(0x8a, 0x55, 0x00));  // brown
    f.value.setForeground(QColor(0x2e, 0x6e, 0x32));      // green
    f.reference.setForeground(QColor(0x80, 0x30, 0x80));  // plum
    f.comment.setForeground(QColor(0x80, 0x80, 0x80));    // grey
    return f;
}

PageHighlighter::State PageHighlighter::HighlightLine(const QString& line, State state,
                                                      const Formats& f,
                                                      QList<QTextLayout::FormatRange>& out,
                                                      Runs* text) {
    const int n = static_cast<int>(line.size());
    const auto add = [&out](int start, int length, const QTextCharFormat& format) {
        if (length > 0) out.append({start, length, format});
    };
    int base = state & kBaseMask;
    int element = state & (InStyle | InScript);  // inside a style or script element
    int runFrom = -1;                            // where the text being read began, or -1
    const auto endRun = [&](int at) {
        if (text && runFrom >= 0 && at > runFrom) text->append({runFrom, at - runFrom});
        runFrom = -1;
    };
    int i = 0;
    while (i < n) {
        const int from = i;
        switch (base) {
            case Text: {
                const QChar c = line[i];
                if (c == u'<' && line.mid(i, 4) == u"<!--") {
                    endRun(i);
                    base = InComment;
                    i += 4;
                    continue;
                }
                if (element) {
                    // Only the element's own end tag ends its content.
                    const int end = endTagLength(line, i, element);
                    if (end > 0) {
                        add(i, end, f.tag);
                        i += end;
                        base = InTag;
                        element = 0;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (c == u'<' && i + 1 < n &&
                    (line[i + 1].isLetter() || line[i + 1] == u'/' || line[i + 1] == u'!' ||
                     line[i + 1] == u'?')) {
                    endRun(i);
                    ++i;
                    while (i < n && (isNameChar(line[i]) || line[i] == u'/' || line[i] == u'!' ||
                                     line[i] == u'?'))
                        ++i;
                    add(from, i - from, f.tag);
                    element = rawElementNamed(QStringView(line).mid(from + 1, i - from - 1));
                    base = InTag;
                    continue;
                }
                if (c == u'&') {
                    int j = i + 1;
                    while (j < n && j - i < 12 && (line[j].isLetterOrNumber() || line[j] == u'#'))
                        ++j;
                    if (j < n && line[j] == u';' && j > i + 1) {
                        endRun(i);
                        add(i, j + 1 - i, f.reference);
                        i = j + 1;
                        continue;
                    }
                }
                if (runFrom < 0) runFrom = i;
                ++i;
                break;
            }
            case InTag: {
                const QChar c = line[i];
                if (c == u'>' || (c == u'/' && i + 1 < n && line[i + 1] == u'>')) {
                    const int len = c == u'>' ? 1 : 2;
                    add(i, len, f.tag);
                    i += len;
                    base = Text;
                    if (len == 2) element = 0;  // <script/> has no content
                } else if (c == u'"' || c == u'\'') {
                    base = c == u'"' ? InDoubleQuoted : InSingleQuoted;
                    ++i;
                    add(from, 1, f.value);
                } else if (isNameChar(c)) {
                    while (i < n && isNameChar(line[i])) ++i;
                    add(from, i - from, f.attribute);
                } else if (c == u'=') {
                    ++i;
                    // An unquoted value runs to the next blank or the tag's end.
                    if (i < n && line[i] != u'"' && line[i] != u'\'' && !line[i].isSpace()) {
                        const int v = i;
                        while (i < n && !line[i].isSpace() && line[i] != u'>') ++i;
                        add(v, i - v, f.value);
                    }
                } else {
                    ++i;
                }
                break;
            }
            case InDoubleQuoted:
            case InSingleQuoted: {
                const QChar quote = base == InDoubleQuoted ? u'"' : u'\'';
                const qsizetype end = line.indexOf(quote, i);
                if (end < 0) {
                    add(from, n - from, f.value);
                    return static_cast<State>(base | element);
                }
                i = static_cast<int>(end) + 1;
                add(from, i - from, f.value);
                base = InTag;
                break;
            }
            case InComment:
            default: {
                const qsizetype end = line.indexOf(u"-->", i);
                // A comment opened on this line is coloured from its "<!--".
                const int start = from >= 4 && line.mid(from - 4, 4) == u"<!--" ? from - 4 : from;
                if (end < 0) {
                    add(start, n - start, f.comment);
                    return static_cast<State>(base | element);
                }
                i = static_cast<int>(end) + 3;
                add(start, i - start, f.comment);
                base = Text;
                break;
            }
        }
    }
    endRun(n);
    return static_cast<State>(base | element);
}

QTextCharFormat PageHighlighter::MisspeltFormat() {
    QTextCharFormat f;
    f.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    f.setUnderlineColor(QColor(0xd0, 0x20, 0x20));
    return f;
}

QList<std::pair<int, int>> PageHighlighter::MisspeltWords(const QString& line, State state,
                                                          const SpellChecker& checker) {
    QList<QTextLayout::FormatRange> colours;
    Runs text;
    HighlightLine(line, state, Formats(), colours, &text);
    return misspeltIn(line, text, checker);
}

PageHighlighter::PageHighlighter(QPlainTextEdit* editor)
    : QObject(editor), editor_(editor), formats_(DefaultFormats()) {
    visibleTimer_.setSingleShot(true);
    visibleTimer_.setInterval(0);
    connect(&visibleTimer_, &QTimer::timeout, this, &PageHighlighter::highlightVisible);
    cascadeTimer_.setSingleShot(true);
    cascadeTimer_.setInterval(0);
    connect(&cascadeTimer_, &QTimer::timeout, this, &PageHighlighter::cascade);
    pauseTimer_.setSingleShot(true);
    pauseTimer_.setInterval(kPauseMs);
    connect(&pauseTimer_, &QTimer::timeout, this, &PageHighlighter::recolourTyped);
    spellingTimer_.setSingleShot(true);
    spellingTimer_.setInterval(0);
    connect(&spellingTimer_, &QTimer::timeout, this, &PageHighlighter::spellRest);
    connect(editor_->document(), &QTextDocument::contentsChange, this,
            &PageHighlighter::onContentsChange);
    connect(editor_, &QPlainTextEdit::updateRequest, this, [this] { schedule(); });
    connect(editor_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { schedule(); });
}

void PageHighlighter::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (on)
        schedule();
    else
        clearAll();
}

bool PageHighlighter::active() const {
    return enabled_ && editor_->document()->characterCount() <= kLimit;
}

void PageHighlighter::setSpellChecker(const SpellChecker* checker) {
    if (speller_ == checker) return;
    speller_ = checker;
    recheckSpelling();
}

void PageHighlighter::recheckSpelling() {
    clearAll();
    schedule();
}

std::optional<PageHighlighter::Word> PageHighlighter::misspeltWordAt(int position) const {
    if (!speller_ || !active()) return std::nullopt;
    const QTextBlock block = editor_->document()->findBlock(position);
    if (!block.isValid()) return std::nullopt;
    const QString line = block.text();
    const int at = position - block.position();
    QList<QTextLayout::FormatRange> colours;
    Runs text;
    HighlightLine(line, startState(block), Formats(), colours, &text);
    // Only the word there is checked: a line may be long.
    for (const auto& [from, length] : clipped(text, at - kSpelledAround, at + kSpelledAround))
        for (const SpellChecker::Word& w : SpellChecker::WordsIn(line, from, from + length)) {
            if (w.start > at) return std::nullopt;
            const QString word = line.mid(w.start, w.length);
            if (at <= w.start + w.length && !speller_->isCorrect(word))
                return Word{block.position() + w.start, w.length, word};
        }
    return std::nullopt;
}

void PageHighlighter::schedule() {
    if (!visibleTimer_.isActive()) visibleTimer_.start();
}

void PageHighlighter::onContentsChange(int from, int removed, int added) {
    QTextDocument* doc = editor_->document();
    if (!active()) {
        if (coloured_) clearAll();
        return;
    }
    if (removed + added <= kTypedAtMost) {
        const int first = doc->findBlock(from).blockNumber();
        const int last = doc->findBlock(from + added).blockNumber();
        typedFrom_ = typedFrom_ < 0 ? first : std::min(typedFrom_, first);
        typedTo_ = std::max(typedTo_, last);
        pauseTimer_.start();
        return;
    }
    // The changed lines are coloured afresh when next seen; blocks made by the change are new
    // and not coloured yet anyway.
    QTextBlock block = doc->findBlock(from);
    const QTextBlock last = doc->findBlock(from + added);
    constexpr int kMarkedAtMost = 64;
    for (int k = 0; block.isValid() && k < kMarkedAtMost; ++k) {
        block.setUserState(kUnknown);
        if (block == last) break;
        block = block.next();
    }
    schedule();
}

void PageHighlighter::recolourTyped() {
    if (typedFrom_ < 0) return;
    QTextDocument* doc = editor_->document();
    QTextBlock block = doc->findBlockByNumber(typedFrom_);
    for (int n = typedFrom_; block.isValid() && n <= typedTo_ && n - typedFrom_ < kTypedAtMost;
         ++n, block = block.next())
        block.setUserState(kUnknown);
    typedFrom_ = typedTo_ = -1;
    schedule();
}

void PageHighlighter::clearAll() {
    coloured_ = false;
    pending_.reset();
    cascadeFrom_ = -1;
    typedFrom_ = typedTo_ = -1;
    QTextDocument* doc = editor_->document();
    for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
        if (b.userState() == kUnknown) continue;
        b.setUserState(kUnknown);
        b.layout()->clearFormats();
        doc->markContentsDirty(b.position(), std::max(1, b.length() / 2));
    }
}

PageHighlighter::State PageHighlighter::startState(const QTextBlock& block) const {
    // A coloured line knows how it starts; a change above it that alters that start is put
    // right by the cascade.
    if (block.userState() != kUnknown) return static_cast<State>(startOf(block.userState()));
    return startFromAbove(block);
}

PageHighlighter::State PageHighlighter::startFromAbove(const QTextBlock& block) const {
    // The state the nearest coloured line above ends in, carried down through the lines
    // between (their colours are left for when they are seen).
    QTextBlock b = block.previous();
    int steps = 0;
    while (b.isValid() && b.userState() == kUnknown && steps < kLookBack) {
        b = b.previous();
        ++steps;
    }
    State state =
        b.isValid() && b.userState() != kUnknown ? static_cast<State>(endOf(b.userState())) : Text;
    QList<QTextLayout::FormatRange> scratch;
    for (b = b.isValid() ? b.next() : editor_->document()->firstBlock(); b.isValid() && b != block;
         b = b.next()) {
        scratch.clear();
        state = HighlightLine(b.text(), state, formats_, scratch);
    }
    return state;
}

void PageHighlighter::highlightBlock(QTextBlock& block, State start, int seenFrom, int seenTo) {
    QList<QTextLayout::FormatRange> ranges;
    const QString line = block.text();
    Runs text;
    const State end = HighlightLine(line, start, formats_, ranges, speller_ ? &text : nullptr);
    // What was pending for this line is out of date now.
    if (pending_ && pending_->where.block() == block) pending_.reset();
    if (speller_) {
        const auto [from, to] = spelledSpan(line, seenFrom, seenTo);
        // The rest of a long line on screen is checked in slices and underlined at once when
        // done: checked piece by piece as it scrolls, the line would be laid out again at
        // every step.
        if ((from > 0 || to < line.size()) && seenTo > seenFrom) {
            pending_ = std::make_unique<PendingSpelling>(
                PendingSpelling{QTextCursor(block), line, ranges, {}, 0, {}});
            for (const auto& [at, length] : text)
                pending_->words.append(SpellChecker::WordsIn(line, at, at + length));
            spellingTimer_.start();
        }
        for (const auto& [at, length] : misspeltIn(line, clipped(text, from, to), *speller_))
            ranges.append({at, length, misspeltFormat()});
        setSpelledSpan(block, from, to);
    }
    block.setUserState(packStates(start, end));
    block.layout()->setFormats(ranges);
    // Lays the line out again with its colours and repaints it; no text changes, no signal is
    // sent. The plain-text layout counts the length twice (as removed and as added): half the
    // line keeps the change inside it, so only this line is laid out and painted again.
    editor_->document()->markContentsDirty(block.position(), std::max(1, block.length() / 2));
    coloured_ = true;
}

void PageHighlighter::spellRest() {
    if (!pending_ || !speller_ || !active()) {
        pending_.reset();
        return;
    }
    PendingSpelling& p = *pending_;
    QElapsedTimer clock;
    clock.start();
    while (p.next < p.words.size()) {
        const SpellChecker::Word& w = p.words[p.next++];
        if (!speller_->isCorrect(p.line.mid(w.start, w.length))) p.misspelt.append(w);
        if (p.next % 64 == 0 && clock.elapsed() >= kSliceMs) {
            spellingTimer_.start();
            return;
        }
    }
    // A line changed meanwhile is coloured afresh anyway.
    QTextBlock block = p.where.block();
    if (block.isValid() && block.userState() != kUnknown && block.text() == p.line) {
        QList<QTextLayout::FormatRange> ranges = p.colours;
        for (const SpellChecker::Word& w : p.misspelt)
            ranges.append({w.start, w.length, misspeltFormat()});
        block.layout()->setFormats(ranges);
        setSpelledSpan(block, 0, static_cast<int>(p.line.size()));
        editor_->document()->markContentsDirty(block.position(), std::max(1, block.length() / 2));
    } else {
        schedule();  // the lines on screen, whichever they are now
    }
    pending_.reset();
}

bool PageHighlighter::spelledWhereSeen(const QTextBlock& block, int seenFrom, int seenTo) const {
    if (!speller_ || block.length() <= kSpelledAtOnce) return true;
    if (pending_ && pending_->where.block() == block) return true;  // on its way
    const auto* span = static_cast<const SpelledSpan*>(block.userData());
    return span && span->from <= seenFrom && span->to >= seenTo;
}

void PageHighlighter::highlightVisible() {
    if (!active()) return;
    QWidget* view = editor_->viewport();
    const QTextCursor first = editor_->cursorForPosition(QPoint(0, 0));
    const QTextCursor lastSeen = editor_->cursorForPosition(QPoint(view->width(), view->height()));
    QTextBlock block = first.block();
    const QTextBlock last = lastSeen.block();
    if (!block.isValid()) return;
    State state = startState(block);
    // Each line coloured asks for its own repaint (markContentsDirty): the rest of the view is
    // not painted again.
    while (block.isValid()) {
        // The part of the line on screen, in its own characters.
        const int seenFrom = std::max(0, first.position() - block.position());
        const int seenTo = std::min(block.length(), lastSeen.position() - block.position() + 1);
        const int packed = block.userState();
        if (packed == kUnknown || startOf(packed) != state ||
            !spelledWhereSeen(block, seenFrom, seenTo))
            highlightBlock(block, state, seenFrom, seenTo);
        state = static_cast<State>(endOf(block.userState()));
        if (block == last) break;
        block = block.next();
    }
    // A coloured line below whose start has changed (a comment or quote opened or closed
    // above it) is put right in slices.
    const QTextBlock next = block.isValid() ? block.next() : QTextBlock();
    if (next.isValid() && next.userState() != kUnknown && startOf(next.userState()) != state) {
        cascadeFrom_ = next.blockNumber();
        cascadeTimer_.start();
    }
}

void PageHighlighter::cascade() {
    if (!active() || cascadeFrom_ < 0) return;
    QTextDocument* doc = editor_->document();
    QTextBlock block = doc->findBlockByNumber(cascadeFrom_);
    cascadeFrom_ = -1;
    if (!block.isValid()) return;
    QElapsedTimer clock;
    clock.start();
    State state = startFromAbove(block);
    // Lines not coloured yet are left for when they are seen; a line that starts as it did
    // ends as it did, and the rest holds.
    while (block.isValid() && block.userState() != kUnknown &&
           startOf(block.userState()) != state) {
        highlightBlock(block, state);
        state = static_cast<State>(endOf(block.userState()));
        block = block.next();
        if (clock.elapsed() >= kSliceMs && block.isValid()) {
            cascadeFrom_ = block.blockNumber();
            cascadeTimer_.start();
            break;
        }
    }
}

}  // namespace vantorel
