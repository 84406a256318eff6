#pragma once

// The program's command line, read before anything of the user interface
// starts (so --help and --version work without a display):
//
//   mirelo [--data DIR] [--course DIR] [--content-url URL] [--windowed]
//          [--frames N | --first-frame] [--screenshot FILE] [--frame-times]
//   mirelo --scene FILE [--frames N | --first-frame] [--screenshot FILE]
//          [--frame-times]
//   mirelo --help | --version
//
// --data DIR keeps the course in DIR instead of the user's data folder;
// --course DIR names the course to install there on a first start;
// --content-url URL is the address volume archives are downloaded from (an
// http or https address); --windowed shows a window instead of the whole
// screen. --frames N ends the program after the menu played N frames (N a
// whole number from 1); --screenshot FILE, which needs --frames or --first-frame, then saves
// the window to FILE as PNG. --first-frame ends it as soon as the window has
// painted the menu's first frame, printing the monotonic clock's time of it
// in nanoseconds ("first frame <ns>", for timing the start-up). When the
// course does not start (its message box waits for OK), both end the run
// once the box has shown for N frames or been painted, with status 3 (main.cpp). --scene FILE
// plays one scene file in a window of the scene's size instead of the course
// (for those who write scenes; --frames, --first-frame and --screenshot then
// count and save its frames, and the course options are not used).
// --frame-times prints a line "frame <n> <ns>" as the window starts painting,
// n the player's frame count then (-1 before the player exists) and ns the
// monotonic clock in nanoseconds (for measuring the frame pace), and a line
// "wait <ns>" as the course's start-up ends its wait of a second before the
// menu opens. Qt's own options (-platform, -display, ...) pass through to Qt.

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
    bool FrameTimes = false;
    QString Screenshot;
    QString Scene;
    QString Data;
    QString Course;
    // Set only when the option was given (an empty value included).
    bool ContentUrlSet = false;
    QString ContentUrl;
    bool Windowed = false;
};

// Bad values and unknown options give exit status 2 with a message.
TProgramOptions ReadProgramOptions(const QStringList& arguments, const QString& version);

} // namespace mirelo
