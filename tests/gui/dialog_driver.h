// SPDX-License-Identifier: GPL-2.0-or-later
// Driving modal windows from a test: the test queues what the user does, then opens the
// window; the actions run inside the window's own modal loop.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace vantorel::test {

// Runs action on the modal window once it is shown. A window the action leaves open is
// cancelled after a few seconds and the test fails, so a broken test cannot hang.
inline void WhenModal(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        action(modal);
        if (!modal->isVisible()) return;
        QTimer::singleShot(3000, modal, [modal] {
            if (!modal->isVisible()) return;
            ADD_FAILURE() << "the modal window was left open";
            modal->hide();
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        });
    });
    timer->start();
}

// Types text into a widget one key at a time, as the keyboard would.
inline void TypeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        const int key = c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

inline void PressKey(QWidget* widget, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

}  // namespace vantorel::test
