#include "app/quit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace mirelo {

namespace {

int gPipe[2] = {-1, -1};
std::atomic<int> gReceived{0};
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnSignal(int number)
{
    gReceived.store(number);
    const char byte = char(number);
    // Nothing else is safe in a signal handler; a full pipe already asks.
    [[maybe_unused]] const ssize_t written = write(gPipe[1], &byte, 1);
}

} // namespace

TQuitOnSignals::TQuitOnSignals()
{
    if (pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    FNotifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [] {
        char bytes[16];
        while (read(gPipe[0], bytes, sizeof(bytes)) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals)
        sigaction(number, &action, nullptr);
}

TQuitOnSignals::~TQuitOnSignals()
{
    for (int number : kSignals)
        std::signal(number, SIG_DFL);
    FNotifier.reset();
    for (int& fd : gPipe) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

int TQuitOnSignals::Received() const
{
    return gReceived.load();
}

int TQuitOnSignals::Exec() const
{
    // A signal after this check is read by the loop itself, where a quit
    // ends it.
    if (Received() != 0)
        return 0;
    return QCoreApplication::exec();
}

} // namespace mirelo
