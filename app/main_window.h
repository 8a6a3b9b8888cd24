// SPDX-License-Identifier: GPL-2.0-or-later
// The main window: menu bar, the three buttons, the progress bar, the document editor and
// the status line; the start-up step, the layout rule and the close sequence.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "commands/menus.h"
#include "core/locations.h"

class QLabel;
class QMenu;
class QMimeData;
class QProgressBar;
class QPushButton;
class QSplitter;

namespace vantorel {

class DocumentEditor;
class FindBar;
class LineNumberGutter;
class PageHighlighter;
class PreviewPane;
class QtUi;
class Spelling;
class WindowPreferences;
struct ProgramState;

class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window and runs the start-up step; the program's files live where says, the
    // window's preferences in preferencesFile (by default the user's configuration folder).
    explicit MainWindow(Locations where, QWidget* parent = nullptr,
                        const QString& preferencesFile = QString());
    ~MainWindow() override;

    ProgramState& state() { return *state_; }
    DocumentEditor* documentEditor() const { return editor_; }
    QPushButton* textToHtmlButton() const { return textToHtml_; }
    QPushButton* htmlToTextButton() const { return htmlToText_; }
    QPushButton* browserButton() const { return browser_; }
    QProgressBar* progressBar() const { return progress_; }
    QLabel* statusLabel() const { return status_; }
    QMenu* contextMenu() const { return contextMenu_; }
    QWidget* clientArea() const { return client_; }
    PreviewPane* previewPane() const { return pane_; }
    QSplitter* previewSplitter() const { return splitter_; }
    PageHighlighter* highlighter() const { return highlighter_; }
    Spelling* spelling() const { return spelling_; }
    QMenu* recentFilesMenu() const { return recentMenu_; }
    FindBar* findBar() const { return findBar_; }
    LineNumberGutter* lineNumbers() const { return gutter_; }
    // The caret's line and column, and the code page pages are written in.
    QLabel* cursorPlaceLabel() const { return cursorPlace_; }
    QLabel* codePageLabel() const { return codePage_; }
    QtUi& ui() const { return *ui_; }

    // After the window is shown: offers a document left unsaved at the last end, then opens
    // the first of files (the command line's).
    void startWithFiles(const std::vector<std::string>& files);

    // "Просмотр" and F5: shows the preview pane, or hides it; a pane left behind by edits of a
    // document too large to follow them is brought up to date instead of hidden.
    void togglePreviewPane();
    // Renders the document into the preview pane now.
    void refreshPreview();
    // The editor's font one point larger (steps > 0) or smaller.
    void zoomEditor(int steps);
    // Ctrl+0: the editor's font back at its first size.
    void resetZoom();
    // "Перейти к строке...": asks for a line and puts the caret at its start.
    void goToLine();
    // "Перенос строк": long lines wrap at the editor's width, or scroll sideways.
    void setWordWrap(bool wrap);
    // "Номера строк".
    void setLineNumbersShown(bool shown);

    // Places the controls for the current size: the editor (beside the preview pane when it is
    // shown, which keeps its share of the width) fills the client area below the button strip, the
    // browser button keeps its distance from the right edge, the progress bar takes what is left
    // between the buttons.
    void LayOutMainWindow();

    // Deletes the preview file and saves the settings, once. interactive: a failure to write
    // the settings is told in a message box (not while the session ends or on a signal).
    void runCloseSequence(bool interactive);
    // Closes the window without asking anything of the user (signal, end of session): a
    // changed document goes to the recovery file.
    void closeQuietly();
    // The end of the session: the recovery file and the close sequence, without a question.
    void endSession();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMainMenu();
    void addShellEntries(QMenu* menu);
    void popUpContextMenu(const QPoint& pos);
    void updateCursorPlace();
    void updateCodePage();
    QAction* addEntry(QWidget* menu, const MenuEntry& entry);
    void buildMenu(QMenu* menu, const std::vector<MenuEntry>& entries);
    void buildControls();
    void buildSpelling(QMenu* editorMenu);
    void startUp();
    void run(const Command& command);
    void updateTitle();
    void onDocumentEdited();
    void showPreviewPane(bool shown);
    void followSource();
    void rebuildRecentFilesMenu();
    void rememberOpenedFile(const std::string& path);
    void forgetRecentFile(const std::string& path);
    bool openDroppedFiles(const QMimeData* mime);
    static bool holdsLocalFiles(const QMimeData* mime);

    QWidget* client_ = nullptr;
    DocumentEditor* editor_ = nullptr;
    QPushButton* textToHtml_ = nullptr;
    QPushButton* htmlToText_ = nullptr;
    QPushButton* browser_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* paragraphs_ = nullptr;  // how the last text was cut into paragraphs
    QMenu* contextMenu_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QSplitter* splitter_ = nullptr;  // the editor and the preview pane
    PreviewPane* pane_ = nullptr;
    PageHighlighter* highlighter_ = nullptr;
    Spelling* spelling_ = nullptr;
    FindBar* findBar_ = nullptr;
    LineNumberGutter* gutter_ = nullptr;
    QLabel* cursorPlace_ = nullptr;
    QLabel* codePage_ = nullptr;
    QAction* wordWrapEntry_ = nullptr;
    QAction* lineNumbersEntry_ = nullptr;
    // The context menu's head, the editor's own actions.
    QAction* cutEntry_ = nullptr;
    QAction* copyEntry_ = nullptr;
    QAction* pasteEntry_ = nullptr;
    bool shownOnce_ = false;
    QByteArray geometryAtStart_;  // as the window was first shown
    double firstFontSize_ = 0;    // the editor's font size before the kept one was applied
    QTimer previewTimer_;         // waits for typing to pause before the preview is refreshed
    bool previewStale_ = false;   // the pane shows an older text than the editor
    QTimer followTimer_;          // the pane follows the source once this turn's events are done
    bool cursorMoved_ = false;    // since the pane last followed
    std::unique_ptr<WindowPreferences> preferences_;
    std::unique_ptr<QtUi> ui_;
    std::unique_ptr<ProgramState> state_;
    Locations locations_;
    int stripHeight_ = 40;
    bool closed_ = false;
    bool quiet_ = false;
};

}  // namespace vantorel
