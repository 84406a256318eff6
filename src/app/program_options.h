#pragma once

// The program's command line, read before anything of the user interface
// starts (so --help and --version work without a display):
//
//   mirelo [--frames N | --first-frame] [--screenshot FILE]
//   mirelo --help | --version
//
// --frames N ends the program after N frames (N a whole number from 1);
// --screenshot FILE, which needs --frames, then saves the window to FILE as
// PNG. --first-frame ends it as soon as the window has painted the scene's
// first frame, printing the monotonic clock's time of it in nanoseconds
// ("first frame <ns>", for timing the start-up). Qt's own options
// (-platform, -display, ...) pass through to Qt.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace mirelo {

struct TProgramOptions {
    // Run the program; otherwise print Text (to stdout for status 0, else to
    // stderr) and end with ExitStatus.
    bool Run = true;
    int ExitStatus = 0;
    QString Text;
    int64_t Frames = 0;
    bool FirstFrame = false;
    QString Screenshot;
};

// Bad values and unknown options give exit status 2 with a message.
TProgramOptions ReadProgramOptions(const QStringList& arguments, const QString& version);

} // namespace mirelo
