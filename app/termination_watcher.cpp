// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/termination_watcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace vantorel {
namespace {

// The handler may only write to the pipe; the event loop reads it (the self-pipe idiom).
int pipeFds[2] = {-1, -1};

void onSignal(int) {
    // write can change errno, and the handler may interrupt code that is about to read it after a
    // failed call, so the old value is put back.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

}  // namespace

TerminationWatcher::TerminationWatcher(QObject* parent) : QObject(parent) {
    // Neither end blocks: a full pipe makes the handler's write fail at once, and an emptied one
    // ends the read loop in onReadable. Without a pipe the handlers are not installed.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationWatcher::onReadable);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

TerminationWatcher::~TerminationWatcher() {
    // The handlers go before the descriptors, so that no signal writes to a closed or reused
    // number.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    for (int& fd : pipeFds) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void TerminationWatcher::onReadable() {
    char buffer[16];
    // Signals that came before the event loop got here are drained together and give one emission.
    while (::read(pipeFds[0], buffer, sizeof buffer) > 0) {
    }
    emit terminationRequested();
}

}  // namespace vantorel
