// The main window: menu bar, the three buttons, the progress bar, the document editor and
// the status line; the start-up step, the layout rule and the close sequence.
#pragma once

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "commands/menus.h"
#include "core/locations.h"

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;

namespace vantorel {

class DocumentEditor;
class QtUi;
struct ProgramState;

class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window and runs the start-up step; the program's files live where says.
    explicit MainWindow(Locations where, QWidget* parent = nullptr);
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

    // Places the controls for the current size: the editor fills the client area below the
    // button strip, the browser button keeps its distance from the right edge, the progress
    // bar takes what is left between the buttons.
    void LayOutMainWindow();

    // Deletes the preview file and saves the settings, once. interactive: a failure to write
    // the settings is told in a message box (not while the session ends or on a signal).
    void runCloseSequence(bool interactive);
    // Closes the window without asking anything of the user (signal, end of session).
    void closeQuietly();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMainMenu();
    QAction* addEntry(QWidget* menu, const MenuEntry& entry);
    void buildMenu(QMenu* menu, const std::vector<MenuEntry>& entries);
    void buildControls();
    void startUp();
    void run(const Command& command);

    QWidget* client_ = nullptr;
    DocumentEditor* editor_ = nullptr;
    QPushButton* textToHtml_ = nullptr;
    QPushButton* htmlToText_ = nullptr;
    QPushButton* browser_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QMenu* contextMenu_ = nullptr;
    std::unique_ptr<QtUi> ui_;
    std::unique_ptr<ProgramState> state_;
    Locations locations_;
    int stripHeight_ = 40;
    bool closed_ = false;
    bool quiet_ = false;
};

}  // namespace vantorel
