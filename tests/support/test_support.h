#pragma once

// Helpers shared by the tests of every layer.

#include "platform/types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace mirelo {
class TBitmap;
class TControl;
}

namespace mirelo::test {

// A private temporary folder, removed with everything in it at the end of the test.
class TempFolder {
public:
    TempFolder();
    // The folder with a trailing '/'.
    QString Path() const;
    QString File(const QString& name) const { return Path() + name; }
    void Write(const QString& name, const QByteArray& bytes) const;
    QByteArray Read(const QString& name) const;

private:
    QTemporaryDir FDir;
};

// A small file system of its own (tmpfs) mounted on a folder for the test, and
// let go at the end; Mounted() is false where mounting is not allowed (the
// test then skips: SKIP_UNLESS_MOUNTED).
class TSmallDisk {
public:
    // Mounts on a new temporary folder, or on folder; options as mount(8)
    // gives them for tmpfs ("size=4m,nr_inodes=100").
    explicit TSmallDisk(const QString& options, const QString& folder = {});
    ~TSmallDisk();
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;

    bool Mounted() const { return FMounted; }
    const char* Error() const { return FError; }
    QString Path() const;
    // Mounts it again with other options (flags: MS_RDONLY).
    bool Remount(const QString& options, unsigned long flags = 0) const;

private:
    TempFolder FFolder;
    QByteArray FWhere;
    bool FMounted = false;
    const char* FError = "";
};

#define SKIP_UNLESS_MOUNTED(disk)                                                                             \
    if (!(disk).Mounted())                                                                                    \
    GTEST_SKIP() << "cannot mount a small file system here: " << (disk).Error()

// Bytes from a list of small numbers: Bytes({0x01, 0xFF}).
QByteArray Bytes(std::initializer_list<int> values);

// A repeatable pseudo-random block.
QByteArray PatternBytes(int size, uint32_t seed = 1);

// The lines logged while call runs (on any thread), each as "<category>
// <message>".
QStringList LinesOf(const std::function<void()>& call);

// The path and size of everything below folder (links not followed), sorted:
// what a test compares to see that nothing was written there.
QStringList Listing(const QString& folder);

// Runs the event loop (posted messages, timers) until done answers true or
// timeoutMs have passed; answers done's last answer. The default is long
// enough for work that takes a moment to finish on a machine whose cores are
// busy with other tests (an instrumented build, say): only a hang reaches it.
bool PumpEventsUntil(const std::function<bool()>& done, int timeoutMs = 60000);

// Waits until the system's coarse clock (CLOCK_MONOTONIC_COARSE) has ticked
// (1-10 ms), by whose ticks the file cache times its looks at the file: a read
// after it is made in a later tick than any look before.
void WaitForClockTick();

// A control painted on its own (with its children) onto a transparent bitmap
// of the given size, at high quality.
TBitmap PaintAlone(TControl& control, int width, int height);

// The box of the pixels of area (cut to the bitmap) whose colour ($AARRGGBB)
// ink takes: what a test finds of something drawn in its own colour. Empty
// when there is none.
TRect InkBox(const TBitmap& bitmap, const TRect& area, const std::function<bool(uint32_t)>& ink);

} // namespace mirelo::test
