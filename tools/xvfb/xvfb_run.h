#pragma once

// Programs on a virtual X server of their own, for the tests and benchmarks
// of the real program's window: Qt on the X server rather than offscreen,
// audio on the dummy device.
//
// - RunUnderXvfb runs a command under xvfb-run (a screen of 1280 x 800 unless
//   told otherwise) with the settings folder (XDG_CONFIG_HOME) the caller's
//   own, and waits for it.
// - TXvfbServer starts Xvfb itself and keeps it running while it lives, for
//   callers that start and watch the programs on it themselves (the process
//   benchmarks, which read a program's own resource use from its exit).

#include <QString>
#include <QStringList>

#include <string>
#include <sys/types.h>

namespace mirelo::test {

// xvfb-run is installed.
bool XvfbRunAvailable();

struct TXvfbRun {
    bool Ended = false;  // it ended by itself within the time (else killed)
    bool Crashed = false;
    int ExitCode = -1;
    std::string Errors;  // what it wrote to stderr
};

// Runs command (a program and its arguments) on a screen of screenWidth x
// screenHeight and waits up to timeoutMs.
TXvfbRun RunUnderXvfb(const QStringList& command, const QString& configHome, int timeoutMs, int screenWidth = 1280,
    int screenHeight = 800);

// An Xvfb server on a free display with one screen of width x height x 24,
// reachable only through its local socket; stopped by the destructor.
class TXvfbServer {
public:
    TXvfbServer(int width = 1280, int height = 800);
    ~TXvfbServer();
    TXvfbServer(const TXvfbServer&) = delete;
    TXvfbServer& operator=(const TXvfbServer&) = delete;

    // The server runs and accepts clients.
    bool Running() const { return FPid > 0 && !FDisplay.empty(); }
    // The value of DISPLAY for its clients (":<n>"), empty when it did not start.
    const std::string& Display() const { return FDisplay; }

private:
    pid_t FPid = -1;
    std::string FDisplay;
};

} // namespace mirelo::test
