// SPDX-License-Identifier: GPL-2.0-or-later
// A modal window that tells how it was closed: by its apply button, by its cancel button (or
// Escape), or by the title-bar close button.
#pragma once

#include <QDialog>

namespace vantorel {

// Only Cancelled discards what the window holds.
enum class CloseResult { Applied, Cancelled, Closed };

class ClosingDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    // Shows the window modally and waits; how it was closed.
    CloseResult run();
    CloseResult closeResult() const { return closeResult_; }

public slots:
    // The apply button's action.
    void apply();
    // The cancel button's action, and Escape's.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void end(CloseResult result);

    bool ending_ = false;
    CloseResult closeResult_ = CloseResult::Cancelled;
};

}  // namespace vantorel
