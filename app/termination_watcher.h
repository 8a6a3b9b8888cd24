// SPDX-License-Identifier: GPL-2.0-or-later
// Turns SIGTERM and SIGHUP into a Qt signal, so the window can close in order.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace vantorel {

class TerminationWatcher final : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one watcher per program.
    explicit TerminationWatcher(QObject* parent = nullptr);
    ~TerminationWatcher() override;

signals:
    void terminationRequested();

private:
    void onReadable();
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vantorel
