// SPDX-License-Identifier: GPL-2.0-or-later
// The preview pane: the page as a browser would show it, beside the editor. The page is made
// and parsed into a text document on a worker thread; the window's thread then lays the whole
// page out in slices, a few thousand characters at a time, one batch of slices per turn of
// the event loop, so that no turn takes long. The page laid out so far is built in a second
// view behind the one shown, and takes its place once the part to be shown is in; a new width
// of the pane is laid out the same way. Marks put into the page where each block's text
// begins tie its places to the document's bytes, for following the editor. Pictures and
// stylesheets are read on the worker, from regular files only; nothing is fetched from the
// network.
#pragma once

#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>

#include "commands/document_commands.h"

class QImage;
class QTextBrowser;
class QTextDocument;
class QThread;

namespace vantorel {

class PageDocument;

class PreviewPane final : public QStackedWidget {
    Q_OBJECT
public:
    explicit PreviewPane(QWidget* parent = nullptr);
    ~PreviewPane() override;

    // Makes what to show from the document's bytes (Windows-1251): the page with its marks,
    // each mark's place given as a byte position in the document. Runs on the worker.
    using PageMaker = std::function<MarkedPreviewPage(const std::string& document)>;

    // Shows document as makePage makes it, pictures found from baseFolder, at the place the
    // last follow() named. Returns at once; a request made while one is made replaces any
    // that waits.
    void render(std::string document, PageMaker makePage, const QUrl& baseFolder);

    enum class Follow {
        Reveal,  // scrolled only when the place is out of view, and then to a third down
        AtTop,   // the place at the top of the view
    };
    // Brings the place of documentPos (bytes, 0-based) of the document into view, and keeps
    // doing so for the pages shown later until another place is named.
    void follow(size_t documentPos, Follow how);

    // What a picture that cannot be read (not there, not a regular file, not a picture) is
    // shown as.
    static const QImage& MissingPicture();

    // The view shown.
    QTextBrowser* view() const;
    // A page is being made or laid out.
    bool rendering() const { return worker_ != nullptr || build_.has_value(); }
    // How many pages have been shown, and how many of them laid out to their end.
    int pagesShown() const { return pagesShown_; }
    int pagesLaidOut() const { return pagesLaidOut_; }

signals:
    // A page has been put in place; the rest of it may still be being laid out.
    void pageShown();
    // The page shown is laid out to its end.
    void pageLaidOut();
    // A link was clicked: its address, for the status line.
    void linkClicked(const QString& address);

protected:
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Request {
        std::string document;
        PageMaker makePage;
        QUrl base;
    };
    // A page being laid out into a view, slice by slice, from a document parsed whole.
    struct Build {
        PageDocument* source = nullptr;
        PageDocument* shown = nullptr;
        QTextBrowser* into = nullptr;
        size_t next = 0;               // the next slice of source->sliceEnds()
        bool swapped = false;          // into is the view shown
        std::optional<int> keepAtTop;  // a place of the page to keep at the top (a rewrap)
    };
    void start(Request request);
    void adopt(PageDocument* page);
    void startBuild(PageDocument* source, std::optional<int> keepAtTop);
    void buildSlices();
    void swapIn();
    void endBuild(bool finished);
    void rewrap();
    void release(PageDocument* page);
    // Scrolls v to the place of document position pos; false while that place is not laid
    // out yet. keepOffset: where in the view the place is to stand, or -1.
    bool place(QTextBrowser* v, int pos, Follow how, int keepOffset = -1) const;
    QTextBrowser* backView() const;
    QTextDocument* blankFor(const QTextBrowser* v) const;
    int wrapWidth() const;

    QTextBrowser* views_[2] = {};
    QTextDocument* blanks_[2] = {};  // what a view shows while it shows no page
    QThread* worker_ = nullptr;
    std::optional<Request> waiting_;  // the request to make once the worker is done
    std::optional<Build> build_;
    QTimer slices_;  // lays out the next slices of the page built
    QTimer rewrap_;  // waits for the width to settle before the page is laid out anew
    struct Place {
        size_t documentPos = 0;
        Follow how = Follow::Reveal;
    };
    std::optional<Place> followed_;  // the place last named by follow()
    bool followPending_ = false;     // that place is not laid out yet in the view shown
    int pagesShown_ = 0;
    int pagesLaidOut_ = 0;
};

}  // namespace vantorel
