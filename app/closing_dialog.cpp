// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/closing_dialog.h"

#include <QCloseEvent>

namespace vantorel {

CloseResult ClosingDialog::run() {
    ending_ = false;
    closeResult_ = CloseResult::Cancelled;
    exec();
    return closeResult_;
}

void ClosingDialog::end(CloseResult result) {
    // The first way out counts: done() may lead back here through the close machinery.
    if (ending_) return;
    ending_ = true;
    closeResult_ = result;
}

void ClosingDialog::apply() {
    end(CloseResult::Applied);
    accept();
}

void ClosingDialog::reject() {
    end(CloseResult::Cancelled);
    QDialog::reject();
}

void ClosingDialog::closeEvent(QCloseEvent* event) {
    if (!ending_ && isVisible()) {
        end(CloseResult::Closed);
        accept();
    }
    event->accept();
}

}  // namespace vantorel
