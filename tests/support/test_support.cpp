/*
 * Carries out the shared test helpers: temporary folders that can be kept for a look, tmpfs mounts
 * that record why they failed, byte builders, off-screen painting and ink search, an event pump
 * with a time limit, a wait for the coarse clock, a folder listing and a capture of logged lines.
 * The capture swaps Qt's message handler for one that appends to a global list guarded by a mutex.
 * Worker threads can log while the call runs, so every access to that list takes the lock.
 */
#include "support/test_support.h"

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/control.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/mount.h>
#include <time.h>

namespace mirelo::test {

TempFolder::TempFolder()
{
    // A folder that could not be made records a test failure, but the constructor still returns.
    EXPECT_TRUE(FDir.isValid());
    // MIRELO_KEEP_TEST_FOLDERS=1 keeps what a test made (its saved windows,
    // its course folder) for a look afterwards.
    if (!qEnvironmentVariableIsEmpty("MIRELO_KEEP_TEST_FOLDERS")) {
        FDir.setAutoRemove(false);
        // The path goes to stderr so the kept folder can be found after the run.
        std::fprintf(stderr, "test folder kept: %s\n", qPrintable(FDir.path()));
    }
}

QString TempFolder::Path() const { return FDir.path() + u'/'; }

void TempFolder::Write(const QString& name, const QByteArray& bytes) const
{
    QFile f(File(name));
    // An ASSERT in a void helper returns from Write only; the calling test goes on after the
    // failure is recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A short write counts as a failure, not only a refused open.
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray TempFolder::Read(const QString& name) const
{
    QFile f(File(name));
    // A missing or unreadable file reads as empty, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

TSmallDisk::TSmallDisk(const QString& options, const QString& folder)
    : FWhere(QFile::encodeName(QDir::cleanPath(folder.isEmpty() ? FFolder.Path() : folder)))
{
    // FFolder is declared before FWhere, so it already exists when FWhere takes its path.
    // cleanPath drops the trailing '/'. ",mode=0700" is appended after the caller's options. On
    // failure Mounted() stays false and FError keeps the strerror text for SKIP_UNLESS_MOUNTED.
    if (::mount("tmpfs", FWhere.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
            (options + QStringLiteral(",mode=0700")).toUtf8().constData())
        == 0)
        FMounted = true;
    else
        FError = std::strerror(errno);
}

TSmallDisk::~TSmallDisk()
{
    if (FMounted)
        ::umount2(FWhere.constData(), MNT_DETACH);
}

QString TSmallDisk::Path() const { return QFile::decodeName(FWhere); }

bool TSmallDisk::Remount(const QString& options, unsigned long flags) const
{
    // The remount ORs flags into MS_REMOUNT and passes the options as given; ",mode=0700" is not
    // added here.
    return ::mount("tmpfs", FWhere.constData(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV | flags,
               options.toUtf8().constData())
        == 0;
}

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(uint8_t(v)));
    return b;
}

QByteArray PatternBytes(int size, uint32_t seed)
{
    QByteArray b(size, Qt::Uninitialized);
    uint32_t s = seed;
    for (int i = 0; i < size; ++i) {
        // Each step multiplies and adds modulo 2^32 and keeps the top 8 bits of the state, so the
        // same size and seed always give the same bytes.
        s = s * 1664525u + 1013904223u;
        b[i] = char(s >> 24);
    }
    return b;
}

namespace {

// Worker threads log too.
std::mutex gLogLock;
QStringList gLoggedLines;

void CollectLine(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    const std::lock_guard lock(gLogLock);
    // A null category is printed as empty, so such a line starts with a space.
    gLoggedLines.append(QString::fromUtf8(context.category ? context.category : "") + u' ' + message);
}

} // namespace

TBitmap PaintAlone(TControl& control, int width, int height)
{
    TBitmap bm(width, height);
    TBitmapCanvas canvas(bm, TCanvasQuality::HighQuality);
    canvas.BeginScene();
    // Clear(0) makes every pixel 0x00000000, fully transparent, before the tree is painted.
    canvas.Clear(0);
    control.PaintTree(canvas);
    canvas.EndScene();
    return bm;
}

TRect InkBox(const TBitmap& bitmap, const TRect& area, const std::function<bool(uint32_t)>& ink)
{
    // The box starts inverted (Left at area.Right, Top at area.Bottom, and so on), so the first
    // inked pixel sets all four edges. One inked pixel at x 3, y 5 gives Left 3, Top 5, Right 4,
    // Bottom 6. With no ink the box stays inverted and the result is an empty TRect.
    TRect box { area.Right, area.Bottom, area.Left, area.Top };
    for (int32_t y = std::max(0, area.Top); y < std::min(area.Bottom, bitmap.Height()); ++y)
        for (int32_t x = std::max(0, area.Left); x < std::min(area.Right, bitmap.Width()); ++x)
            if (ink(bitmap.Pixel(x, y))) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
            }
    return box.IsEmpty() ? TRect {} : box;
}

bool PumpEventsUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The 1 ms sleep keeps the loop from spinning when no events are pending.
        QThread::msleep(1);
    }
    return true;
}

void WaitForClockTick()
{
    const auto tick = [] {
        timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    };
    const int64_t start = tick();
    // The coarse clock's reading changes only when it ticks, so the loop polls every 200 µs until
    // the reading differs from the first one.
    while (tick() == start)
        QThread::usleep(200);
}

QStringList Listing(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        names << it.filePath() + u' ' + QString::number(it.fileInfo().size());
    }
    // Sorting makes the result independent of the order in which the file system lists entries.
    names.sort();
    return names;
}

QStringList LinesOf(const std::function<void()>& call)
{
    {
        const std::lock_guard lock(gLogLock);
        // The list is cleared first, so only lines logged during this call are returned.
        gLoggedLines.clear();
    }
    const QtMessageHandler previous = qInstallMessageHandler(CollectLine);
    call();
    // Lines logged after the previous handler is restored are not collected, even from threads the
    // call started.
    qInstallMessageHandler(previous);
    const std::lock_guard lock(gLogLock);
    return gLoggedLines;
}

} // namespace mirelo::test
