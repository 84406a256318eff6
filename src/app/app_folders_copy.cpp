// Copying the install's files and putting them in place.

#include "app/app_folders_copy.h"

#include "app/app_folders.h"
#include "app/app_folders_places.h"
#include "app/app_log.h"
#include "platform/file_handle.h"
#include "platform/files.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace mirelo::install {

int ErrnoOr(int fallback) { return errno != 0 ? errno : fallback; }

namespace {

// The install's temporary copies and the mark's temporary files: names only
// the install makes, so removing them never touches another program's file
// (nor a window's own saves, "<name>.tmp-XXXXXX").
bool IsInstallLeftover(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.mirelo-(copy-|install\\.tmp-)[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

// The plain copy's pieces, and how many of them may wait for the disk.
constexpr int64_t kCopyPiece = int64_t(1) << 20;
constexpr int64_t kPiecesUnwritten = 8;

// Starts the disk writing the piece of fd at offset, and waits for the piece
// written kPiecesUnwritten before it: a large copy then keeps few pages
// waiting for the disk, so neither its final sync nor a stop waits for the
// whole file to reach a slow disk.
void WriteBehind(int fd, int64_t offset, int64_t length)
{
    if (!platform::DiskSyncEnabled())
        return;
    ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
    const int64_t before = offset - kPiecesUnwritten * kCopyPiece;
    if (before >= 0)
        ::sync_file_range(fd, before, kCopyPiece,
            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
}

// The plain copy: every byte of from into to, checked to the end, with errno
// telling why when it fails (ECANCELED when stop answered true between two
// pieces). unreadable tells that the fault was the source's: it could not be
// opened or read (no permission, a damaged install), which is no fault of the
// course folder.
bool CopyBytes(const QString& from, const QString& to, const std::function<bool()>& stop, bool& unreadable)
{
    platform::TFileHandle in, out;
    if (!in.Open(from, { platform::TOpenAccess::Read })) {
        errno = ErrnoOr(EIO);
        unreadable = true;
        return false;
    }
    if (!out.Open(to, { platform::TOpenAccess::Write, true }))
        return false;
    std::vector<char> piece(static_cast<size_t>(kCopyPiece));
    for (int64_t offset = 0;; offset += kCopyPiece) {
        if (stop && stop()) {
            errno = ECANCELED;
            return false;
        }
        errno = 0;
        const int64_t n = in.ReadAll(piece.data(), kCopyPiece);
        if (n < kCopyPiece && errno != 0) {
            errno = ErrnoOr(EIO);
            unreadable = true;
            return false;
        }
        errno = 0;
        if (n > 0 && out.WriteAll(piece.data(), n) != n) {
            errno = ErrnoOr(EIO);
            return false;
        }
        if (n > 0)
            WriteBehind(out.Fd(), offset, n);
        if (n < kCopyPiece)
            break;
    }
    // A file system that reports a failed write only now (a network one).
    if (!out.Sync())
        return false;
    return ::close(out.Release()) == 0 || errno == EINTR;
}

// A new empty file in folder for a copy, under a name only the install uses,
// with the mode a new file gets under the umask; its path, or empty with errno
// telling why.
QString NewCopyFile(const QString& folder)
{
    const QString path = platform::CreateUniqueFile(folder + QStringLiteral("/.mirelo-copy-"), 0666);
    if (path.isEmpty() && errno == EEXIST)
        errno = EIO; // not EEXIST: that would mean the file is in place
    return path;
}

// Gives temp the name dest unless dest exists (whatever it is); 0 when temp
// is dest now, else the system's error number (EEXIST: dest was there).
int NameWithoutReplacing(const QString& temp, const QString& dest)
{
    const QByteArray t = Native(temp);
    const QByteArray d = Native(dest);
    if (::renameat2(AT_FDCWD, t.constData(), AT_FDCWD, d.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // A file system without that rename: a second link, then the temporary
    // name goes.
    if (::link(t.constData(), d.constData()) == 0) {
        ::unlink(t.constData());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    // Nor links (FAT): checked, then renamed.
    if (KindAt(dest) != 0)
        return EEXIST;
    return ::rename(t.constData(), d.constData()) == 0 ? 0 : errno;
}

// True when a file kept beside path ("<name>.old", "<name>.old-N") holds the
// same bytes as path: two program versions that share a course folder put
// their own start files back in turn, and each is kept once.
bool KeptAlready(const QString& path)
{
    const QFileInfo info(path);
    const QRegularExpression kept(
        QStringLiteral("^%1\\.old(-[0-9]+)?$").arg(QRegularExpression::escape(info.fileName())));
    for (const QString& name : platform::ListFolder(info.absolutePath()))
        if (kept.match(name).hasMatch() && SameBytes(path, info.absolutePath() + u'/' + name))
            return true;
    return false;
}

// Keeps the file at path beside itself as "<name>.old" (else "<name>.old-2"
// …), never over anything; 0, or the system's error number. why: what is
// wrong with it, for the log.
int KeepAside(const QString& path, const char* why)
{
    for (int n = 1; n <= 10000; ++n) {
        const QString aside = path + (n == 1 ? QStringLiteral(".old") : QStringLiteral(".old-%1").arg(n));
        const int err = NameWithoutReplacing(path, aside);
        if (!err)
            qCWarning(lcApp).nospace() << "course: " << path << " " << why << "; kept as " << aside;
        if (err != EEXIST)
            return err;
    }
    return EIO; // not EEXIST: that would mean the copy is in place
}

// Puts the finished copy temp at dest as put says; 0, or the system's error
// number (EEXIST: dest is something else now, and is left alone).
int Put(const QString& temp, const QString& dest, TPut put)
{
    switch (put) {
    case TPut::OverEmpty:
        if (!IsEmptyFile(dest))
            return EEXIST;
        return ::rename(Native(temp).constData(), Native(dest).constData()) == 0 ? 0 : errno;
    case TPut::OverOwn:
        if (KeptAlready(dest)) {
            qCInfo(lcApp) << "course:" << dest << "differs from the shipped file and is kept beside it already";
            return ::rename(Native(temp).constData(), Native(dest).constData()) == 0 ? 0 : errno;
        }
        if (const int err = KeepAside(dest, "differs from the shipped file"); err && err != ENOENT)
            return err;
        break;
    case TPut::New:
        break;
    }
    return NameWithoutReplacing(temp, dest);
}

} // namespace

TCopyEnd CopyInto(const QString& from, const QString& dest, const TInstallHooks& hooks, TPut put)
{
    const QString temp = NewCopyFile(QFileInfo(dest).absolutePath());
    if (temp.isEmpty())
        return { ErrnoOr(EIO) };
    TCopyEnd end;
    try {
        errno = 0;
        if (!(hooks.Copy ? hooks.Copy(from, temp) : CopyBytes(from, temp, hooks.Stop, end.Unreadable)))
            end.Error = ErrnoOr(EIO);
    } catch (...) {
        end.Error = EIO;
    }
    if (!end.Error && !platform::SyncToDisk(temp))
        end.Error = ErrnoOr(EIO);
    if (!end.Error)
        end.Error = Put(temp, dest, put);
    if (end.Error)
        QFile::remove(temp);
    return end;
}

void RemoveLeftovers(const QString& folder)
{
    for (const QString& name : platform::ListFolder(folder)) {
        if (IsInstallLeftover(name) && QFile::remove(folder + u'/' + name))
            qCInfo(lcApp) << "course: removed the unfinished copy" << folder + u'/' + name;
    }
}

} // namespace mirelo::install

namespace mirelo {

int KeepFileAside(const QString& path, const char* why) { return install::KeepAside(path, why); }

} // namespace mirelo
