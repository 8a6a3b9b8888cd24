// SPDX-License-Identifier: GPL-2.0-or-later
// The preview pane: the page as a browser would show it, beside the editor. The page is made
// and laid out into a text document on a worker thread, so a refresh does not hold the window;
// pictures come from local files only and nothing is fetched from the network.
#pragma once

#include <QTextBrowser>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>

#include "commands/document_commands.h"

class QThread;

namespace vantorel {

class PreviewPane final : public QTextBrowser {
    Q_OBJECT
public:
    explicit PreviewPane(QWidget* parent = nullptr);
    ~PreviewPane() override;

    // Makes what to show from the document's bytes (Windows-1251): the page, or the part of
    // it around the cursor, and where the cursor falls in it. Runs on the worker.
    using PageMaker = std::function<PreviewExcerpt(const std::string& document)>;

    // Shows document as makePage makes it, pictures found from baseFolder, scrolled to where
    // the cursor falls. Returns at once; a request made while one is rendered replaces any
    // that waits.
    void render(std::string document, PageMaker makePage, const QUrl& baseFolder);
    // Scrolls to fraction (0 to 1) of the page's height.
    void scrollToFraction(double fraction);
    bool rendering() const { return worker_ != nullptr; }
    // How many pages have been shown.
    int pagesShown() const { return pagesShown_; }

signals:
    // A page has been put in place.
    void pageShown();
    // A link was clicked: its address, for the status line.
    void linkClicked(const QString& address);

private:
    struct Request {
        std::string document;
        PageMaker makePage;
        QUrl base;
    };
    void start(Request request);
    void adopt(QTextDocument* page, double fraction);

    QThread* worker_ = nullptr;
    std::optional<Request> waiting_;  // the request to render once the worker is done
    QTextDocument* page_ = nullptr;
    int pagesShown_ = 0;
};

}  // namespace vantorel
