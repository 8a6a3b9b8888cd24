#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QStatusBar>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "app/document_editor.h"
#include "app/pictures.h"
#include "app/qt_ui.h"
#include "commands/program_commands.h"
#include "commands/program_state.h"

namespace vantorel {
namespace {

constexpr int kButtonTop = 8;
constexpr int kProgressTop = 16;
constexpr int kProgressHeight = 9;
// Widths and places of the controls at the window's first size; a control whose text needs
// more room on this platform gets it.
constexpr int kConvertButtonWidth = 65;
constexpr int kButtonHeight = 25;
constexpr int kTextToHtmlLeft = 4;
constexpr int kHtmlToTextLeft = 76;
constexpr int kProgressLeft = 160;
constexpr int kBrowserWidth = 89;
// Between the browser button's right side and the window's right edge. (A button whose
// right side stood on the edge would lose its border there.)
constexpr int kBrowserRightMargin = 4;
constexpr int kProgressGap = 24;  // between the progress bar and the browser button

QString qs(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The buttons' caption moves one pixel right and down while pressed.
class PressShiftStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_ButtonShiftHorizontal || metric == PM_ButtonShiftVertical) return 1;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

}  // namespace

MainWindow::MainWindow(Locations where, QWidget* parent)
    : QMainWindow(parent), locations_(std::move(where)) {
    setWindowTitle(QStringLiteral("Vantorel v1.03"));
    setWindowIcon(QIcon(ProgramIconPicture()));
    move(168, 128);
    resize(544, 375);
    buildControls();
    buildMainMenu();
    contextMenu_ = new QMenu(this);
    buildMenu(contextMenu_, ContextMenuTable());
    connect(editor_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        contextMenu_->popup(editor_->viewport()->mapToGlobal(pos));
    });
    startUp();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls() {
    client_ = new QWidget(this);
    setCentralWidget(client_);
    client_->installEventFilter(this);

    editor_ = new DocumentEditor(client_);
    editor_->setObjectName(QStringLiteral("DocumentEditor"));

    auto* shift = new PressShiftStyle;
    shift->setParent(this);
    const auto makeButton = [&](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, client_);
        b->setObjectName(QLatin1String(name));
        b->setStyle(shift);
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
    statusBar()->setSizeGripEnabled(true);

    ui_ = std::make_unique<QtUi>(this, status_, progress_);
    state_ = std::make_unique<ProgramState>(*editor_, *ui_, locations_);

    const ButtonCommands buttons = MainWindowButtonCommands();
    connect(textToHtml_, &QPushButton::clicked, this, [this, c = buttons.textToHtml] { run(c); });
    connect(htmlToText_, &QPushButton::clicked, this, [this, c = buttons.htmlToText] { run(c); });
    connect(browser_, &QPushButton::clicked, this, [this, c = buttons.browser] { run(c); });

    const int buttonHeight =
        std::max({kButtonHeight, textToHtml_->sizeHint().height(), browser_->sizeHint().height()});
    stripHeight_ = std::max(40, kButtonTop + buttonHeight + 7);
}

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
    } else {
        action = new QAction(qs(entry.caption), menu);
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
}

void MainWindow::startUp() {
    LayOutMainWindow();
    StartUp(*state_);
}

void MainWindow::run(const Command& command) {
    if (command) command(*state_);
}

void MainWindow::LayOutMainWindow() {
    const int width = client_->width();
    const int height = client_->height();
    editor_->setGeometry(0, stripHeight_, width, std::max(0, height - stripHeight_));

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
    progress_->setGeometry(progressLeft, kProgressTop,
                           std::max(0, browserLeft - kProgressGap - progressLeft), kProgressHeight);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) LayOutMainWindow();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::runCloseSequence(bool interactive) {
    if (closed_) return;
    closed_ = true;
    const std::optional<std::string> failure = CloseProgram(*state_);
    if (!failure) return;
    if (interactive)
        ui_->showNotice(*failure);
    else
        std::fprintf(stderr, "%s\n", failure->c_str());
}

void MainWindow::closeQuietly() {
    quiet_ = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    runCloseSequence(!quiet_);
    event->accept();
}

}  // namespace vantorel
