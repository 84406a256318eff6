#pragma once

// Programs started under a virtual X server of their own (xvfb-run, a screen
// of 1280 x 800), for the tests of the real program's window: Qt on the X
// server rather than offscreen, audio on the dummy device, and the settings
// folder (XDG_CONFIG_HOME) the test's own.

#include <QString>
#include <QStringList>

#include <string>

namespace mirelo::test {

// xvfb-run is installed.
bool XvfbRunAvailable();

struct TXvfbRun {
    bool Ended = false;  // it ended by itself within the time (else killed)
    bool Crashed = false;
    int ExitCode = -1;
    std::string Errors;  // what it wrote to stderr
};

// Runs command (a program and its arguments) and waits up to timeoutMs.
TXvfbRun RunUnderXvfb(const QStringList& command, const QString& configHome, int timeoutMs);

} // namespace mirelo::test
