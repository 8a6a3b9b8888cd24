// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBlock>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "app/access_letters.h"
#include "app/document_editor.h"
#include "app/find_bar.h"
#include "app/go_to_line_prompt.h"
#include "app/line_number_gutter.h"
#include "app/page_highlighter.h"
#include "app/pictures.h"
#include "app/preview_pane.h"
#include "app/qt_ui.h"
#include "app/spelling.h"
#include "app/window_preferences.h"
#include "commands/document_commands.h"
#include "commands/program_commands.h"
#include "commands/program_state.h"
#include "core/cp1251.h"

namespace vantorel {
namespace {

constexpr int kButtonTop = 8;
// The progress bar shares its middle with a button of the usual height: a button from 8 to 33 and
// a bar from 16 to 25 are both centred on 20.5. Changing one of these heights or tops alone puts
// them out of line.
constexpr int kProgressTop = 16;
constexpr int kProgressHeight = 9;
// Widths and places of the controls at the window's first size; a control whose text needs
// more room on this platform gets it.
constexpr int kConvertButtonWidth = 65;
constexpr int kButtonHeight = 25;
constexpr int kTextToHtmlLeft = 4;
// Follows from the first button: 4 + 65 + 7 = 76. LayOutMainWindow takes the larger of this and
// the same sum with the real button width, so wider captions push the second button right instead
// of being overlapped.
constexpr int kHtmlToTextLeft = 76;
// Likewise 76 + 65 + 19 = 160, the least left edge of the progress bar.
constexpr int kProgressLeft = 160;
constexpr int kBrowserWidth = 89;
// Between the browser button's right side and the window's right edge. (A button whose
// right side stood on the edge would lose its border there.)
constexpr int kBrowserRightMargin = 4;
constexpr int kProgressGap = 24;  // between the progress bar and the browser button
// Typing pauses this long before the preview follows it.
constexpr int kPreviewDelayMs = 300;
// Above this many bytes the preview follows the document only on F5: making and laying out
// the page of a longer one keeps the worker busy for longer than typing pauses.
constexpr size_t kPreviewFollowLimit = 5 * 1000 * 1000;
// In points; zoomEditor clamps to this range.
constexpr double kSmallestFont = 6, kLargestFont = 48;
// How long a note of the shell's own (not a command's status) stays in the status line.
constexpr int kNoticeMs = 15000;
// The preview pane's marks, one a paragraph (fewer among blocks of a few characters, such as
// the cells of a long table): what ties its page to the source.
constexpr size_t kPreviewMarkSpacing = 64;

// The length is passed along because a string_view need not end in a zero byte.
QString qs(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The buttons' caption moves one pixel right and down while pressed.
class PressShiftStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        // Only these two metrics are changed; the rest come from the style this proxy stands on,
        // so the buttons otherwise look like the platform's.
        if (metric == PM_ButtonShiftHorizontal || metric == PM_ButtonShiftVertical) return 1;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

}  // namespace

MainWindow::MainWindow(Locations where, QWidget* parent, const QString& preferencesFile)
    : QMainWindow(parent),
      preferences_(std::make_unique<WindowPreferences>(
          preferencesFile.isEmpty() ? WindowPreferences::DefaultFile() : preferencesFile)),
      locations_(std::move(where)) {
    setWindowTitle(QStringLiteral("Vantorel v1.03"));
    setAcceptDrops(true);
    setWindowIcon(QIcon(ProgramIconPicture()));
    // Place and size for a first start. They must be set before restoreGeometry, which overrides
    // them when a geometry was kept.
    move(168, 128);
    resize(544, 375);
    // The size and place the window had when it was last closed.
    if (const QByteArray kept = preferences_->windowGeometry(); !kept.isEmpty())
        restoreGeometry(kept);
    // The order matters from here on: the menus read the gutter's and the editor's state and need
    // the highlighter, the context menu's entries act on the editor, and startUp uses all of them
    // together with state_.
    buildControls();
    buildMainMenu();
    contextMenu_ = new QMenu(this);
    // The editor's own entries head the menu the tables give.
    const auto head = [this](const char* caption, QKeySequence::StandardKey key, auto slot) {
        QAction* a = contextMenu_->addAction(qs(caption), editor_, slot);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetShortcut);  // the editor has these keys itself
        return a;
    };
    // These three are kept in members because popUpContextMenu enables or disables them each time;
    // "Выделить все" needs no such care.
    cutEntry_ = head("Вырезать", QKeySequence::Cut, &QPlainTextEdit::cut);
    copyEntry_ = head("Копировать", QKeySequence::Copy, &QPlainTextEdit::copy);
    pasteEntry_ = head("Вставить", QKeySequence::Paste, &QPlainTextEdit::paste);
    head("Выделить все", QKeySequence::SelectAll, &QPlainTextEdit::selectAll);
    contextMenu_->addSeparator();
    buildMenu(contextMenu_, ContextMenuTable());
    GiveAccessLetters(contextMenu_);
    connect(editor_, &QWidget::customContextMenuRequested, this, &MainWindow::popUpContextMenu);
    startUp();
}

MainWindow::~MainWindow() {
    // The editor's change notifications must not reach a window half taken apart.
    disconnect(editor_, nullptr, this, nullptr);
}

// Creates the widgets, then ui_ and state_, then the buttons' commands. Nothing is placed here:
// LayOutMainWindow sets the geometry, using the strip height worked out at the end.
void MainWindow::buildControls() {
    client_ = new QWidget(this);
    setCentralWidget(client_);
    // The filter turns each resize of the client area into a call of LayOutMainWindow, as no
    // layout object manages these children.
    client_->installEventFilter(this);

    // The editor and the preview pane share the width; the user drags the border between.
    splitter_ = new QSplitter(Qt::Horizontal, client_);
    splitter_->setObjectName(QStringLiteral("PreviewSplitter"));
    splitter_->setChildrenCollapsible(false);
    editor_ = new DocumentEditor(splitter_);
    editor_->setObjectName(QStringLiteral("DocumentEditor"));
    editor_->viewport()->installEventFilter(this);
    // Must be read before the kept size is applied, since resetZoom returns to this value.
    firstFontSize_ = editor_->font().pointSizeF();
    // Zero stands for no size of the user's own, which is what resetZoom stores; the editor then
    // keeps its first font.
    if (const double size = preferences_->fontSize(); size > 0) {
        QFont font = editor_->font();
        font.setPointSizeF(size);
        editor_->setFont(font);
    }
    highlighter_ = new PageHighlighter(editor_);
    gutter_ = new LineNumberGutter(editor_);
    gutter_->setShown(preferences_->lineNumbers());
    // The menu entry for wrapping does not exist yet; setWordWrap checks for that before it
    // touches the entry.
    if (!preferences_->wordWrap()) setWordWrap(false);
    findBar_ = new FindBar(
        editor_, [this](const Command& c) { run(c); }, client_);
    findBar_->hide();
    connect(findBar_, &FindBar::visibilityChanged, this, &MainWindow::LayOutMainWindow);

    pane_ = new PreviewPane(splitter_);
    pane_->hide();
    // The order of these two calls puts the editor left and the pane right, and LayOutMainWindow
    // gives its sizes to setSizes in the same order.
    splitter_->addWidget(editor_);
    splitter_->addWidget(pane_);
    connect(splitter_, &QSplitter::splitterMoved, this, [this] {
        // A share is kept rather than a width in pixels, so that it fits a window of another size:
        // an editor of 300 and a pane of 200 give 200 / 500 = 0.4. The check avoids dividing by
        // zero while neither has a width.
        const int total = editor_->width() + pane_->width();
        if (total > 0) preferences_->setPreviewShare(static_cast<double>(pane_->width()) / total);
    });
    // The pane follows the source: the cursor's place, or the top of the editor's view while
    // it scrolls, once the events of this turn are handled.
    followTimer_.setSingleShot(true);
    followTimer_.setInterval(0);
    connect(&followTimer_, &QTimer::timeout, this, &MainWindow::followSource);
    connect(editor_, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        // Moving the cursor often scrolls the view too, and both signals start the same timer. The
        // flag lets followSource go by the cursor when both happened in one turn.
        cursorMoved_ = true;
        followTimer_.start();
    });
    connect(editor_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { followTimer_.start(); });
    // Each edit starts this timer anew, so a run of quick keystrokes ends in a single refresh.
    previewTimer_.setSingleShot(true);
    previewTimer_.setInterval(kPreviewDelayMs);
    connect(&previewTimer_, &QTimer::timeout, this, &MainWindow::refreshPreview);

    // A widget does not take ownership of a style given to setStyle, so the window is made its
    // parent. One object serves all three buttons.
    auto* shift = new PressShiftStyle;
    shift->setParent(this);
    const auto makeButton = [&](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, client_);
        b->setObjectName(QLatin1String(name));
        b->setStyle(shift);
        // A click must not take the keyboard away from the editor.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    textToHtml_ = makeButton(QStringLiteral("Text-->Html"), "TextToHtmlButton");
    htmlToText_ = makeButton(QStringLiteral("Html-->Text"), "HtmlToTextButton");
    browser_ = makeButton(qs("Браузер"), "BrowserButton");
    // "Font height 1": the smallest size that still reads.
    QFont small = textToHtml_->font();
    small.setPointSize(8);
    textToHtml_->setFont(small);
    htmlToText_->setFont(small);
    QFont browserFont = browser_->font();
    browserFont.setPixelSize(14);
    browser_->setFont(browserFont);
    browser_->setIcon(QIcon(BrowserButtonPicture()));
    browser_->setIconSize(QSize(20, 20));

    progress_ = new QProgressBar(client_);
    progress_->setObjectName(QStringLiteral("ProgressBar"));
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);

    status_ = new QLabel(statusBar());
    status_->setObjectName(QStringLiteral("StatusText"));
    statusBar()->addWidget(status_, 1);
    paragraphs_ = new QLabel(statusBar());
    paragraphs_->setObjectName(QStringLiteral("ParagraphsText"));
    statusBar()->addPermanentWidget(paragraphs_);
    cursorPlace_ = new QLabel(statusBar());
    cursorPlace_->setObjectName(QStringLiteral("CursorPlace"));
    statusBar()->addPermanentWidget(cursorPlace_);
    codePage_ = new QLabel(statusBar());
    codePage_->setObjectName(QStringLiteral("CodePage"));
    codePage_->setToolTip(qs("Кодировка, в которой записываются страницы"));
    statusBar()->addPermanentWidget(codePage_);
    connect(editor_, &QPlainTextEdit::cursorPositionChanged, this, &MainWindow::updateCursorPlace);
    statusBar()->setSizeGripEnabled(true);

    // ProgramState is built on the editor and ui_, so both must exist before it. The textChanged
    // connection comes after state_ because onDocumentEdited writes to it at once.
    ui_ = std::make_unique<QtUi>(this, status_, progress_);
    ui_->paragraphs = paragraphs_;
    ui_->onFileOpened = [this](const std::string& path) { rememberOpenedFile(path); };
    ui_->onRecentFileForgotten = [this](const std::string& path) { forgetRecentFile(path); };
    ui_->onTogglePreviewPane = [this] { togglePreviewPane(); };
    state_ = std::make_unique<ProgramState>(*editor_, *ui_, locations_);
    connect(editor_, &QPlainTextEdit::textChanged, this, &MainWindow::onDocumentEdited);
    connect(pane_, &PreviewPane::linkClicked, this,
            [this](const QString& address) { ui_->setStatusText(address.toStdString()); });

    // The editor's font size; Ctrl with the wheel does the same over the editor.
    const auto zoomKeys = [this](const char* keys, int steps) {
        auto* shortcut = new QShortcut(QKeySequence(QLatin1String(keys)), this);
        connect(shortcut, &QShortcut::activated, this, [this, steps] { zoomEditor(steps); });
    };
    zoomKeys("Ctrl++", 1);
    // On many keyboards plus is Shift with the "=" key, so the unshifted key zooms in as well.
    zoomKeys("Ctrl+=", 1);
    zoomKeys("Ctrl+-", -1);
    // F6 takes the keyboard from the editor to the preview pane and back, as browsers' F6
    // goes from pane to pane.
    auto* nextPane = new QShortcut(QKeySequence(Qt::Key_F6), this);
    connect(nextPane, &QShortcut::activated, this, [this] {
        // With the pane hidden, or the keyboard in some other place such as the find bar, F6 goes
        // to the editor.
        if (!pane_->isHidden() && editor_->hasFocus())
            pane_->setFocus();
        else
            editor_->setFocus();
    });
    connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+0")), this), &QShortcut::activated,
            this, &MainWindow::resetZoom);
    // F10 opens the menu bar at its first menu.
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this, [this] {
        const QList<QAction*> menus = menuBar()->actions();
        if (!menus.isEmpty()) menuBar()->setActiveAction(menus.first());
    });

    // A local table: each lambda below holds its own copy of its command, as the table is gone
    // when a button is clicked.
    const ButtonCommands buttons = MainWindowButtonCommands();
    connect(textToHtml_, &QPushButton::clicked, this, [this, c = buttons.textToHtml] { run(c); });
    connect(htmlToText_, &QPushButton::clicked, this, [this, c = buttons.htmlToText] { run(c); });
    connect(browser_, &QPushButton::clicked, this, [this, c = buttons.browser] { run(c); });

    const int buttonHeight =
        std::max({kButtonHeight, textToHtml_->sizeHint().height(), browser_->sizeHint().height()});
    // Space above, button, space below: 8 + 25 + 7 = 40 for a button of the usual height, 8 + 30 +
    // 7 = 45 for one of 30. LayOutMainWindow subtracts the same 8 and 7 to get the button height
    // back, so these numbers must change together.
    stripHeight_ = std::max(40, kButtonTop + buttonHeight + 7);
}

// Turns one table entry into an action and appends it to menu, which may be the menu bar or a
// popup menu. Submenus go through buildMenu, which calls back here for each child, so tables may
// nest to any depth.
QAction* MainWindow::addEntry(QWidget* menu, const MenuEntry& entry) {
    QAction* action = nullptr;
    if (entry.isSeparator()) {
        action = new QAction(menu);
        action->setSeparator(true);
        menu->addAction(action);
    } else if (entry.isSubmenu()) {
        auto* sub = new QMenu(qs(entry.caption), menu);
        buildMenu(sub, entry.children);
        action = sub->menuAction();
        menu->addAction(action);
    } else if (entry.isRecentFiles()) {
        // The member has to be set before rebuildRecentFilesMenu is called, for that method
        // returns at once when there is no menu. Later changes of the list refill this same menu.
        recentMenu_ = new QMenu(qs(entry.caption), menu);
        recentMenu_->setObjectName(QStringLiteral("RecentFilesMenu"));
        action = recentMenu_->menuAction();
        menu->addAction(action);
        rebuildRecentFilesMenu();
    } else {
        action = new QAction(qs(entry.caption), menu);
        if (!entry.shortcut.empty()) {
            // The text may list several shortcuts. The loop's bound is taken before it starts, so
            // the sequences it appends are not visited again: "Ctrl+Return" gains "Ctrl+Enter" and
            // nothing more.
            QList<QKeySequence> keys =
                QKeySequence::listFromString(qs(entry.shortcut), QKeySequence::PortableText);
            // Return's keys work with the keypad's Enter too.
            for (qsizetype k = 0, n = keys.size(); k < n; ++k)
                if (QString key = keys[k].toString(QKeySequence::PortableText);
                    key.contains(QLatin1String("Return")))
                    keys << QKeySequence(
                        key.replace(QLatin1String("Return"), QLatin1String("Enter")),
                        QKeySequence::PortableText);
            action->setShortcuts(keys);
            // The menu bar's actions work from the editor and the pane alike.
            action->setShortcutContext(Qt::WindowShortcut);
        }
        // The command is copied into the lambda, so the action does not depend on the table
        // entry's lifetime.
        connect(action, &QAction::triggered, this, [this, c = entry.command] { run(c); });
        menu->addAction(action);
    }
    action->setVisible(entry.visible);
    return action;
}

void MainWindow::buildMenu(QMenu* menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& e : entries) addEntry(menu, e);
}

void MainWindow::buildMainMenu() {
    for (const MenuEntry& e : MainMenuTable()) addEntry(menuBar(), e);
    // If the tables have no such menu, the shell's entries are left out, but buildSpelling still
    // runs with a null menu because popUpContextMenu needs spelling_.
    const QAction* editor = FindMenuAction(menuBar()->actions(), {"Редактор"});
    QMenu* editorMenu = editor ? editor->menu() : nullptr;
    if (editorMenu) addShellEntries(editorMenu);
    buildSpelling(editorMenu);
    // Comes last so that the menus already hold the shell's entries and the spelling switch when
    // letters are given out.
    GiveAccessLetters(menuBar());
}

// The window's own entries, after the tables' entries of "Редактор" (menu): the find bar,
// going to a line, and the switches of the editor's look.
void MainWindow::addShellEntries(QMenu* menu) {
    const auto entry = [&](const char* caption, const char* keys, auto slot) {
        QAction* a = menu->addAction(qs(caption), this, slot);
        a->setShortcut(QKeySequence(QLatin1String(keys)));
        a->setShortcutContext(Qt::WindowShortcut);
        return a;
    };
    menu->addSeparator();
    entry("Найти...", "Ctrl+F", [this] { findBar_->openFind(); });
    entry("Заменить...", "Ctrl+H", [this] { findBar_->openReplace(); });
    entry("Найти далее", "F3", [this] { findBar_->findNext(); });
    entry("Найти назад", "Shift+F3", [this] { findBar_->findPrevious(); });
    entry("Перейти к строке...", "Ctrl+G", [this] { goToLine(); });
    menu->addSeparator();
    lineNumbersEntry_ = menu->addAction(qs("Номера строк"));
    lineNumbersEntry_->setCheckable(true);
    // The check mark is set before toggled is connected, so showing the present state does not
    // store it as if the user had chosen it. The same holds for word wrap below.
    lineNumbersEntry_->setChecked(gutter_->shown());
    connect(lineNumbersEntry_, &QAction::toggled, this, &MainWindow::setLineNumbersShown);
    wordWrapEntry_ = menu->addAction(qs("Перенос строк"));
    wordWrapEntry_->setCheckable(true);
    wordWrapEntry_->setChecked(editor_->lineWrapMode() != QPlainTextEdit::NoWrap);
    connect(wordWrapEntry_, &QAction::toggled, this, &MainWindow::setWordWrap);
}

// For a scrolling widget such as the editor, Qt gives pos in the viewport's coordinates. That is
// why cursorForPosition can use it as it is and the viewport, not the editor, maps it to the
// screen.
void MainWindow::popUpContextMenu(const QPoint& pos) {
    const bool selection = editor_->textCursor().hasSelection();
    cutEntry_->setEnabled(selection);
    copyEntry_->setEnabled(selection);
    pasteEntry_->setEnabled(editor_->canPaste());
    // Over a misspelt word its suggestions come first.
    spelling_->prepareMenu(contextMenu_, editor_->cursorForPosition(pos).position());
    contextMenu_->popup(editor_->viewport()->mapToGlobal(pos));
}

void MainWindow::updateCursorPlace() {
    const QTextCursor c = editor_->textCursor();
    cursorPlace_->setText(
        qs("Строка %1, столбец %2").arg(c.blockNumber() + 1).arg(c.positionInBlock() + 1));
}

void MainWindow::updateCodePage() {
    const QString name = state_->settings.charset == PageCharset::Utf8
                             ? QStringLiteral("UTF-8")
                             : QStringLiteral("Windows-1251");
    if (codePage_->text() != name) codePage_->setText(name);
}

// Uses the same numbering as the status line, hence the + 1 when asking and the - 1 when looking
// up the block. An answer of zero or less leaves the cursor and the focus alone.
void MainWindow::goToLine() {
    const int line =
        AskLineNumber(this, editor_->textCursor().blockNumber() + 1, editor_->blockCount());
    if (line <= 0) return;
    QTextCursor c(editor_->document()->findBlockByNumber(line - 1));
    editor_->setTextCursor(c);
    editor_->centerCursor();
    editor_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::setWordWrap(bool wrap) {
    editor_->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    editor_->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    preferences_->setWordWrap(wrap);
    // Keeps the menu in step when the call did not come from it. Changing the mark emits toggled
    // and enters this method once more with the same value; the comparison then finds nothing to
    // change, which ends the recursion.
    if (wordWrapEntry_ && wordWrapEntry_->isChecked() != wrap) wordWrapEntry_->setChecked(wrap);
}

void MainWindow::setLineNumbersShown(bool shown) {
    gutter_->setShown(shown);
    preferences_->setLineNumbers(shown);
    // The comparison ends the recursion through toggled, as in setWordWrap.
    if (lineNumbersEntry_ && lineNumbersEntry_->isChecked() != shown)
        lineNumbersEntry_->setChecked(shown);
}

void MainWindow::buildSpelling(QMenu* editorMenu) {
    spelling_ = new Spelling(highlighter_, this);
    // The switch closes the "Редактор" menu.
    if (editorMenu) {
        editorMenu->addSeparator();
        editorMenu->addAction(spelling_->switchAction());
    }
    connect(spelling_, &Spelling::switched, this,
            [this](bool on) { preferences_->setSpellingOn(on); });
    connect(spelling_, &Spelling::notice, this,
            [this](const QString& text) { statusBar()->showMessage(text, kNoticeMs); });
    connect(spelling_, &Spelling::replaceWord, this,
            [this](int position, int length, const QString& was, const QString& word) {
                // The editor's positions and the document's are two different counts. Both ends
                // are converted and the length is their difference, because the editor's length
                // need not hold in the document's count.
                const Pos start = editor_->documentPosition(position);
                run(Spelling::ReplaceWordCommand(
                    start, editor_->documentPosition(position + length) - start,
                    Utf8ToCp1251(was.toStdString()), Utf8ToCp1251(word.toStdString())));
            });
    // Called after the connections above, so that whatever switching on reports reaches the
    // preferences and the status line.
    spelling_->setOn(preferences_->spellingOn());
}

// The last step of the constructor. The changed flag is cleared after StartUp, since text put into
// the editor there would set it through onDocumentEdited; the title is made after that, and the
// pane is shown last, when there is a state to render.
void MainWindow::startUp() {
    LayOutMainWindow();
    StartUp(*state_);
    state_->documentChanged = false;
    updateTitle();
    updateCursorPlace();
    updateCodePage();
    if (preferences_->previewShown()) showPreviewPane(true);
}

// main calls this from a zero timer, so it runs once the event loop is going and the window has
// been shown.
void MainWindow::startWithFiles(const std::vector<std::string>& files) {
    StartWithFiles(*state_, files);
    updateTitle();
}

// The common path for commands from menus, buttons, dropped files and spelling corrections. A
// command may change the file name, the changed flag or the charset, so the title and the code
// page are brought up to date after it.
void MainWindow::run(const Command& command) {
    RunCommand(*state_, command);
    updateTitle();
    updateCodePage();
}

void MainWindow::updateTitle() {
    const QString title = qs(WindowTitle(*state_));
    if (title != windowTitle()) setWindowTitle(title);
}

void MainWindow::onDocumentEdited() {
    // The title is rebuilt only on the first change after the flag was cleared, not on every
    // keystroke.
    if (!state_->documentChanged) {
        state_->documentChanged = true;
        updateTitle();
    }
    // A hidden pane needs no stale mark: showPreviewPane renders afresh whenever it shows the
    // pane.
    if (pane_->isHidden()) return;
    previewStale_ = true;
    // Exactly 5,000,000 bytes still follows typing. Beyond that a refresh already waiting is
    // stopped as well, and previewStale_ stays set until togglePreviewPane or another refresh
    // deals with it.
    if (static_cast<size_t>(editor_->textLength()) <= kPreviewFollowLimit)
        previewTimer_.start();
    else
        previewTimer_.stop();
}

void MainWindow::togglePreviewPane() {
    // A visible but outdated pane with no refresh on the way, as with a document over the limit,
    // is refreshed instead of hidden; a second press then hides it. While the timer runs the pane
    // will catch up by itself, so the press toggles it as usual.
    if (!pane_->isHidden() && previewStale_ && !previewTimer_.isActive()) {
        refreshPreview();
        return;
    }
    showPreviewPane(pane_->isHidden());
}

void MainWindow::showPreviewPane(bool shown) {
    // Visibility is set first because both LayOutMainWindow and refreshPreview ask the pane
    // whether it is hidden.
    pane_->setVisible(shown);
    preferences_->setPreviewShown(shown);
    LayOutMainWindow();
    if (shown) refreshPreview();
}

void MainWindow::refreshPreview() {
    // Whoever calls this, a refresh still waiting would only repeat the work.
    previewTimer_.stop();
    if (pane_->isHidden()) return;
    previewStale_ = false;
    // The page is made off the window's thread from a copy of the text and of what the
    // conversion needs.
    PreviewPane::PageMaker makePage = [settings = state_->settings,
                                       page = state_->pageTemplate](const std::string& text) {
        const std::string shown = PreviewPage(text, settings, page);
        MarkedPreviewPage marked = MarkPreviewPage(shown, kPreviewMarkSpacing);
        // A text made into a page: its marks stand at the text's places in proportion, the
        // page's head (before the first mark) standing for the text's start.
        if (shown.size() != text.size() && !marked.marks.empty()) {
            // For 1000 bytes of text, a page of 1500 and a first mark at 250, the scale is 1000 /
            // 1250 = 0.8, and a mark at 750 becomes (750 - 250) * 0.8 = 400. When page and text
            // are of equal size the marks are used unchanged.
            const double head = static_cast<double>(marked.marks.front());
            const double scale = static_cast<double>(text.size()) / (shown.size() - head);
            for (size_t& m : marked.marks) m = static_cast<size_t>((m - head) * scale);
        }
        return marked;
    };
    const std::string& file = DocumentFileName(*state_);
    // Relative addresses in the page are resolved against the document's folder, or the current
    // folder while it has no file name. The closing slash is needed: without it the last folder
    // would count as a file name and be dropped.
    const QUrl base =
        file.empty()
            ? QUrl::fromLocalFile(QDir::currentPath() + u'/')
            : QUrl::fromLocalFile(QFileInfo(QString::fromStdString(file)).absolutePath() + u'/');
    pane_->render(editor_->text(), std::move(makePage), base);
    pane_->follow(static_cast<size_t>(editor_->selectionStart()), PreviewPane::Follow::Reveal);
}

void MainWindow::followSource() {
    // The flag is cleared even when the pane is hidden, so an old cursor move is not mistaken for
    // a new one after the pane is shown.
    const bool cursorMoved = std::exchange(cursorMoved_, false);
    if (pane_->isHidden()) return;
    if (cursorMoved) {
        pane_->follow(static_cast<size_t>(editor_->selectionStart()), PreviewPane::Follow::Reveal);
        return;
    }
    // The character at the viewport's top left corner marks the first text in view; its position
    // is converted to the document's count before the pane gets it.
    const int top = editor_->cursorForPosition(QPoint(0, 0)).position();
    pane_->follow(static_cast<size_t>(editor_->documentPosition(top)), PreviewPane::Follow::AtTop);
}

void MainWindow::zoomEditor(int steps) {
    QFont font = editor_->font();
    // Steps past either end stop there: 47 points and 3 steps up give 48. The clamped size is the
    // one stored.
    const double size = std::clamp(font.pointSizeF() + steps, kSmallestFont, kLargestFont);
    font.setPointSizeF(size);
    editor_->setFont(font);
    preferences_->setFontSize(size);
}

void MainWindow::resetZoom() {
    QFont font = editor_->font();
    font.setPointSizeF(firstFontSize_);
    editor_->setFont(font);
    // Zero, not the first size itself, so that the next start uses whatever font the editor then
    // has.
    preferences_->setFontSize(0);
}

void MainWindow::rememberOpenedFile(const std::string& path) {
    // Stored as an absolute path, so the entry still works when the program is started from
    // another folder.
    const QString absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    preferences_->setRecentFiles(
        WithRecentFile(preferences_->recentFiles(), absolute.toStdString()));
    rebuildRecentFilesMenu();
}

void MainWindow::forgetRecentFile(const std::string& path) {
    std::vector<std::string> files = preferences_->recentFiles();
    // Removes entries that match exactly, so path has to be spelt as it is in the list.
    std::erase(files, path);
    preferences_->setRecentFiles(files);
    rebuildRecentFilesMenu();
}

void MainWindow::rebuildRecentFilesMenu() {
    if (!recentMenu_) return;
    recentMenu_->clear();
    const std::vector<std::string> files = preferences_->recentFiles();
    for (size_t i = 0; i < files.size(); ++i) {
        // The first nine entries get their digit as access key; the tenth reads 10 with 0 as its
        // key. Number and name are filled in by one arg call, so a "%1" within a file name is left
        // as it stands.
        const QString path = QString::fromStdString(files[i]);
        // "&1 story.htm", the folder in the tip.
        QAction* a = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(
            i + 1 < 10 ? QString::number(i + 1) : QStringLiteral("1&0"),
            QFileInfo(path).fileName()));
        a->setToolTip(path);
        a->setData(path);
        connect(a, &QAction::triggered, this, [this, file = files[i]] {
            run([file](ProgramState& st) { OpenRecentFile(st, file); });
        });
    }
    recentMenu_->setEnabled(!files.empty());
}

bool MainWindow::holdsLocalFiles(const QMimeData* mime) {
    // Accepts a null pointer. One local file among other addresses is enough; openDroppedFiles
    // leaves the others out.
    if (!mime || !mime->hasUrls()) return false;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) return true;
    return false;
}

// Callers check holdsLocalFiles first; mime must not be null here.
bool MainWindow::openDroppedFiles(const QMimeData* mime) {
    std::vector<std::string> files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
    if (files.empty()) return false;
    run([files](ProgramState& st) { OpenGivenFiles(st, files); });
    return true;
}

// Places everything in the client area from its present size. It asks isHidden rather than
// isVisible because startUp calls it before the window is on screen, when isVisible is false for
// every child.
void MainWindow::LayOutMainWindow() {
    const int width = client_->width();
    const int height = client_->height();
    // The find bar, when shown, takes the bottom of the client area below the editor.
    const int barHeight = findBar_->isHidden() ? 0 : findBar_->sizeHint().height();
    findBar_->setGeometry(0, height - barHeight, width, barHeight);
    const int editorHeight = std::max(0, height - stripHeight_ - barHeight);
    splitter_->setGeometry(0, stripHeight_, width, editorHeight);
    // The pane keeps its share of the width as the window is resized.
    if (!pane_->isHidden()) {
        // The handle's width is taken off before sharing. With 544 pixels, a handle of 4 and a
        // share of 0.4, the pane gets 216 of 540 and the editor 324.
        const int shared = width - splitter_->handleWidth();
        const int paneWidth = static_cast<int>(shared * preferences_->previewShare());
        splitter_->setSizes({shared - paneWidth, paneWidth});
    }

    const int buttonHeight = stripHeight_ - kButtonTop - 7;
    const int convertWidth = std::max(
        {kConvertButtonWidth, textToHtml_->sizeHint().width(), htmlToText_->sizeHint().width()});
    textToHtml_->setGeometry(kTextToHtmlLeft, kButtonTop, convertWidth, buttonHeight);
    const int secondLeft = std::max(kHtmlToTextLeft, kTextToHtmlLeft + convertWidth + 7);
    htmlToText_->setGeometry(secondLeft, kButtonTop, convertWidth, buttonHeight);

    const int browserWidth = std::max(kBrowserWidth, browser_->sizeHint().width());
    const int browserLeft = width - browserWidth - kBrowserRightMargin;
    browser_->setGeometry(browserLeft, kButtonTop, browserWidth, buttonHeight);

    const int progressLeft = std::max(kProgressLeft, secondLeft + convertWidth + 19);
    // At the first width of 544 with no caption needing more room, the browser button starts at
    // 544 - 89 - 4 = 451 and the bar is 451 - 24 - 160 = 267 wide. In a narrow window the width
    // stops at 0 instead of going negative.
    progress_->setGeometry(progressLeft, kProgressTop,
                           std::max(0, browserLeft - kProgressGap - progressLeft), kProgressHeight);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) LayOutMainWindow();
    // The client area's filter is installed before the editor is created, so editor_ is checked
    // first. In the cases below, returning true keeps the event from the editor, while break lets
    // it through.
    if (editor_ && watched == editor_->viewport()) {
        switch (event->type()) {
            // A file dropped on the editor is opened, not inserted as its address.
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
                // Drags without local files, such as selected text, are left to the editor.
                auto* drag = static_cast<QDragMoveEvent*>(event);
                if (!holdsLocalFiles(drag->mimeData())) break;
                drag->acceptProposedAction();
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                if (!holdsLocalFiles(drop->mimeData())) break;
                drop->acceptProposedAction();
                openDroppedFiles(drop->mimeData());
                return true;
            }
            case QEvent::Wheel: {
                auto* wheel = static_cast<QWheelEvent*>(event);
                if (!(wheel->modifiers() & Qt::ControlModifier)) break;
                // Qt reports 120 units for a usual wheel notch, so 240 gives two steps. Smaller
                // movements give none, but the event is still consumed so that Ctrl with the wheel
                // does not also scroll.
                const int steps = wheel->angleDelta().y() / 120;
                if (steps != 0) zoomEditor(steps);
                return true;
            }
            default:
                break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first showing is recorded. runCloseSequence compares this geometry with the last
    // one to see whether the user moved or resized the window.
    if (shownOnce_) return;
    shownOnce_ = true;
    geometryAtStart_ = saveGeometry();
}

// Handles drags over the rest of the window; those over the editor's viewport are dealt with in
// eventFilter.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (holdsLocalFiles(event->mimeData())) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    if (!holdsLocalFiles(event->mimeData())) return;
    event->acceptProposedAction();
    openDroppedFiles(event->mimeData());
}

void MainWindow::runCloseSequence(bool interactive) {
    // Closing the window, the end of the session and aboutToQuit can all lead here in one run of
    // the program. The first call does the work and the rest return, so a recovery file discarded
    // after the user's answer is not written again on quitting.
    if (closed_) return;
    closed_ = true;
    // The size and place are kept once the user has changed them: a window left as it opened
    // leaves no preferences file behind.
    if (const QByteArray now = saveGeometry(); shownOnce_ && now != geometryAtStart_)
        preferences_->setWindowGeometry(now);
    preferences_->sync();
    // Interactive means the user was asked about the document or had nothing to lose, so the
    // recovery file can go. Otherwise nobody was asked, and the document is handed to
    // WriteRecoveryFile.
    if (interactive) {
        DiscardOwnRecoveryFile(*state_);
    } else if (const auto lost = WriteRecoveryFile(*state_)) {
        // No one to tell but the session's log.
        std::fprintf(stderr, "%s\n", lost->c_str());
    }
    const std::optional<std::string> failure = CloseProgram(*state_);
    if (!failure) return;
    if (interactive)
        ui_->showNotice(*failure);
    else
        std::fprintf(stderr, "%s\n", failure->c_str());
}

void MainWindow::closeQuietly() {
    // Must be set before close(), which calls closeEvent before it returns.
    quiet_ = true;
    close();
}

// Leaves the window open. If it is closed later, closeEvent sees closed_ and asks nothing.
void MainWindow::endSession() { runCloseSequence(false); }

void MainWindow::closeEvent(QCloseEvent* event) {
    // The user closes: a changed document is asked about, and the close may be cancelled.
    if (!quiet_ && !closed_ && !MayDiscardDocument(*state_)) {
        // The title is refreshed because the question may have changed the document's state even
        // though the window stays open.
        updateTitle();
        event->ignore();
        return;
    }
    // Without quiet_ this is the user's own close, and failures are shown in a notice; with it
    // they go to stderr.
    runCloseSequence(!quiet_);
    event->accept();
}

}  // namespace vantorel
