#pragma once

// Quitting from outside: SIGINT (Ctrl+C), SIGTERM and SIGHUP make the event
// loop end as a close of the window does, so the program removes what it made
// (its temporary data folder) on the way out. The handler only writes a byte
// into a pipe; the event loop reads it and quits.

#include <memory>

class QSocketNotifier;

namespace mirelo {

class TQuitOnSignals {
public:
    // Installs the handlers (one object at a time); they stay until it goes.
    TQuitOnSignals();
    ~TQuitOnSignals();
    TQuitOnSignals(const TQuitOnSignals&) = delete;
    TQuitOnSignals& operator=(const TQuitOnSignals&) = delete;

    // The signal that asked to quit, 0 when none did.
    int Received() const;
    // Runs the application's event loop and answers what it ended with; 0 at
    // once when a signal asked to quit before the loop ran. A quit asked
    // while events were handled before it (a blocking call's own loop reads
    // the pipe too) does nothing in Qt, and the program would play on.
    int Exec() const;

private:
    std::unique_ptr<QSocketNotifier> FNotifier;
};

} // namespace mirelo
