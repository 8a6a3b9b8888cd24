// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/qt_ui.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include "app/document_viewer.h"
#include "app/settings_dialog.h"
#include "app/value_prompt.h"
#include "commands/document_commands.h"
#include "core/desktop_entries.h"

namespace vantorel {
namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QStringList QtNameFilters(std::string_view filterList) {
    const QStringList parts = fromUtf8(filterList).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return filters;
}

QString SuffixOfNameFilter(const QString& nameFilter) {
    // "description (pattern pattern)": the patterns are in the last parentheses.
    const qsizetype open = nameFilter.lastIndexOf(u'(');
    const qsizetype close = nameFilter.lastIndexOf(u')');
    const QString patterns =
        open >= 0 && close > open ? nameFilter.mid(open + 1, close - open - 1) : nameFilter;
    const QString first = patterns.split(u' ', Qt::SkipEmptyParts).value(0);
    if (!first.startsWith(QStringLiteral("*.")) || first.size() == 2) return {};
    const QString suffix = first.mid(2);
    for (const QChar c : suffix)
        if (c == u'*' || c == u'?' || c == u'[' || c == u'.') return {};
    return suffix;
}

QtUi::QtUi(QWidget* owner, QLabel* status, QProgressBar* progress)
    : owner_(owner), status_(status), progress_(progress), dialog_(new QFileDialog(owner)) {
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setDefaultSuffix(QString());
    QObject::connect(dialog_, &QFileDialog::filterSelected, dialog_,
                     [this](const QString& nameFilter) { followFilter(nameFilter); });
}

// In the save dialog a name typed without an extension gets the one of the filter selected:
// QFileDialog adds its default suffix before it asks whether to replace a file. (A name with
// an extension already has it changed to the new filter's by QFileDialog itself.)
void QtUi::followFilter(const QString& nameFilter) {
    if (dialog_->acceptMode() != QFileDialog::AcceptSave) return;
    dialog_->setDefaultSuffix(SuffixOfNameFilter(nameFilter));
}

void QtUi::showNotice(std::string_view text) {
    // No owner window: the box is titled with the program's name, not the window caption.
    // Like the colour dialog it is application-modal (exec() without an owner): the command
    // that shows it waits inside it, so the main window takes no other command meanwhile.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Vantorel"), fromUtf8(text),
                    QMessageBox::Ok);
    box.exec();
}

std::string QtUi::askValue(std::string_view caption, std::string_view question) {
    return AskValue(owner_, caption, question);
}

// The colour dialog has no owner window and is application-modal: the command that asked for
// the colour waits inside it for the answer, so the main window must not run another command
// on the same document until it is closed.
std::string QtUi::chooseColorCode() { return colors_.chooseColorCode(nullptr); }

FileDialogResult QtUi::runFileDialog(FileDialogMode mode, std::string_view filterList,
                                     const FileDialogStart& start) {
    const bool open = mode == FileDialogMode::Open;
    dialog_->setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog_->setFileMode(open ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
    dialog_->setOption(QFileDialog::DontConfirmOverwrite, false);
    if (!start.folder.empty()) dialog_->setDirectory(fromUtf8(start.folder));
    const QStringList filters = QtNameFilters(filterList);
    dialog_->setNameFilters(filters);
    const int preselected = start.filter >= 0 ? start.filter : filterIndex_;
    const QString selected = filters.value(preselected < filters.size() ? preselected : 0);
    if (!filters.isEmpty()) dialog_->selectNameFilter(selected);
    dialog_->setDefaultSuffix(open ? QString() : SuffixOfNameFilter(selected));
    // The name box: the name asked for. Saving without one, the box is emptied: selectFile
    // ignores an empty name, and the name the last dialog chose (a picture's, say) would stay
    // there to be saved over.
    if (!start.name.empty()) {
        dialog_->selectFile(fromUtf8(start.name));
    } else if (!open) {
        if (auto* list = dialog_->findChild<QAbstractItemView*>(QStringLiteral("listView")))
            list->clearSelection();
        if (auto* nameBox = dialog_->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            nameBox->clear();
    }
    if (dialog_->exec() != QDialog::Accepted) return {};

    const int confirmedFilter =
        std::max<int>(0, static_cast<int>(filters.indexOf(dialog_->selectedNameFilter())));
    filterIndex_ = confirmedFilter;
    const QStringList files = dialog_->selectedFiles();
    if (files.isEmpty()) return {};
    // Each file's whole path, separated by CR.
    QStringList paths;
    for (const QString& f : files) paths << QDir::cleanPath(f);
    return {true, paths.join(u'\r').toStdString(), confirmedFilter};
}

void QtUi::setStatusText(std::string_view text) {
    status_->setText(fromUtf8(text));
    // A note of the window's own that covers the status line gives way to a command's text.
    if (auto* bar = qobject_cast<QStatusBar*>(status_->parentWidget())) bar->clearMessage();
    // Commands run without returning to the event loop; show the text now.
    status_->repaint();
}

void QtUi::setParagraphsText(std::string_view text) {
    if (!paragraphs) return;
    paragraphs->setText(fromUtf8(text));
    paragraphs->repaint();
}

void QtUi::setProgress(int percent) {
    // QProgressBar paints itself at once on each visible change; a few times a second is all
    // the eye needs while a command runs, and painting at every step slows a long conversion
    // down. A step held back is shown as soon as the program is idle again.
    constexpr qint64 kPaintIntervalMs = 40;
    pendingProgress_ = percent;
    if (percent == 0 || !sincePaint_.isValid() || sincePaint_.elapsed() >= kPaintIntervalMs) {
        showPendingProgress();
        return;
    }
    if (!progressQueued_) {
        progressQueued_ = true;
        QTimer::singleShot(0, progress_, [this] { showPendingProgress(); });
    }
}

void QtUi::showPendingProgress() {
    progressQueued_ = false;
    if (pendingProgress_ < 0) return;
    progress_->setValue(pendingProgress_);
    pendingProgress_ = -1;
    sincePaint_.start();
}

std::string QtUi::clipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }

void QtUi::setClipboardText(std::string_view text) {
    QGuiApplication::clipboard()->setText(fromUtf8(text));
}

int QtUi::askChoice(std::string_view question, const std::vector<std::string>& answers) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Vantorel"), fromUtf8(question),
                    QMessageBox::NoButton, owner_);
    std::vector<QAbstractButton*> buttons;
    for (size_t i = 0; i < answers.size(); ++i) {
        // The first answer is the default; the last is what Escape and the title-bar button
        // give.
        const QMessageBox::ButtonRole role = i == 0 ? QMessageBox::AcceptRole
                                             : i + 1 == answers.size()
                                                 ? QMessageBox::RejectRole
                                                 : QMessageBox::DestructiveRole;
        buttons.push_back(box.addButton(fromUtf8(answers[i]), role));
    }
    if (!buttons.empty()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
        box.setEscapeButton(buttons.back());
    }
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
    return -1;
}

namespace {

// How long xdg-settings may take to name the web browser before the page goes to xdg-open.
constexpr int kAskingBrowserMs = 3000;

// The desktop file id of the desktop's web browser (the handler of http and https links), as
// xdg-settings names it; empty when it names none or is not installed.
std::string DefaultWebBrowserId() {
    const QString settings = QStandardPaths::findExecutable(QStringLiteral("xdg-settings"));
    if (settings.isEmpty()) return {};
    QProcess query;
    query.setStandardInputFile(QProcess::nullDevice());
    query.setStandardErrorFile(QProcess::nullDevice());
    query.start(settings, {QStringLiteral("get"), QStringLiteral("default-web-browser")});
    // One that does not answer in time is ended by the QProcess going out of scope.
    if (!query.waitForFinished(kAskingBrowserMs) || query.exitStatus() != QProcess::NormalExit ||
        query.exitCode() != 0)
        return {};
    return query.readAllStandardOutput().split('\n').value(0).trimmed().toStdString();
}

// Starts program with arguments and returns at once; false when it could not be started.
// onQuickFailure runs when it ends badly soon after: a browser, or an xdg-open that waited for
// one, that ends badly much later did show the page.
bool StartOpener(QObject* context, const QString& program, const QStringList& arguments,
                 const QString& workingDir, const std::function<void()>& onQuickFailure) {
    // No parent: closing the program must not end the browser.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setWorkingDirectory(workingDir);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    auto* since = new QElapsedTimer;
    since->start();
    QObject::connect(process, &QProcess::finished, context,
                     [process, since, onQuickFailure](int code, QProcess::ExitStatus status) {
                         constexpr qint64 kOpeningMs = 15000;
                         const bool failed = status != QProcess::NormalExit || code != 0;
                         if (failed && since->elapsed() < kOpeningMs) onQuickFailure();
                         delete since;
                         process->deleteLater();
                     });
    process->start();
    if (!process->waitForStarted(5000)) {
        delete since;
        delete process;
        return false;
    }
    return true;
}

}  // namespace

bool QtUi::openInBrowser(const std::filesystem::path& file) {
    const QUrl url = QUrl::fromLocalFile(QFile::decodeName(file.c_str()));
    const auto sayFailed = [this] { showNotice(kBrowserFailedMessage); };
    // The web browser itself, not the program of the page's file type: the desktop may well
    // hand .htm files to this very program, whose desktop entry offers to open them.
    const PageToOpen page{file.string(), url.toString(QUrl::FullyEncoded).toStdString()};
    const auto browser =
        WebBrowserCommand(DefaultWebBrowserId(), page, DesktopEnvironment::FromProcess(),
                          QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
    if (browser) {
        QStringList arguments;
        for (const std::string& argument : browser->arguments)
            arguments << QFile::decodeName(QByteArray::fromStdString(argument));
        return StartOpener(owner_, QFile::decodeName(browser->program.c_str()), arguments,
                           QFile::decodeName(browser->workingDir.c_str()), sayFailed);
    }
    // xdg-open tells by its exit status whether it found a program that took the page; Qt's
    // own opening only tells whether xdg-open could be started.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return QDesktopServices::openUrl(url);
    return StartOpener(owner_, opener, {url.toString()}, QString(), sayFailed);
}

void QtUi::noteOpenedFile(const std::string& path) {
    if (onFileOpened) onFileOpened(path);
}

void QtUi::forgetRecentFile(const std::string& path) {
    if (onRecentFileForgotten) onRecentFileForgotten(path);
}

void QtUi::togglePreviewPane() {
    if (onTogglePreviewPane) onTogglePreviewPane();
}

void QtUi::showHelpDocument(const RtfDocument& document) { ShowHelpViewer(document); }

void QtUi::runSettingsDialog(ConversionSettings& settings) { ShowSettingsDialog(owner_, settings); }

}  // namespace vantorel
