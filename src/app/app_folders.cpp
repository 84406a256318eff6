#include "app/app_folders.h"

#include "app/app_log.h"
#include "platform/disk_space.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace mirelo {

QString ChooseCourseFolder(const QString& option)
{
    if (!option.isEmpty())
        return QDir::cleanPath(QFileInfo(option).absoluteFilePath());
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/mirelo"));
}

bool CourseInstalled(const QString& courseFolder)
{
    const std::optional<QString> menu = platform::ResolveInFolder(
        QStringLiteral("Data/Main.gmf"), platform::IncludeTrailingPathDelimiter(courseFolder));
    return menu && QFileInfo(*menu).isFile();
}

std::optional<QString> FindCourseSource(const QString& option)
{
    if (!option.isEmpty())
        return QDir::cleanPath(QFileInfo(option).absoluteFilePath());
    const QString install = platform::ExecutableFolder();
    for (const QString& candidate :
        { install + QStringLiteral("../share/mirelo/course"), install + QStringLiteral("course") }) {
        const QString folder = QDir::cleanPath(candidate);
        if (CourseInstalled(folder))
            return folder;
    }
    return std::nullopt;
}

namespace {

// The files of a course source, relative to it, sorted; links and special
// files left out (they are not copied), and so is an install mark.
QStringList SourceFiles(const QString& from)
{
    QStringList files;
    const QDir root(from);
    QDirIterator it(from, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        if (relative.startsWith(QStringLiteral("..")) || relative == QString::fromUtf16(InstallMarkName))
            continue;
        files.append(relative);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The plain copy: every byte of from into to, checked to the end.
bool CopyBytes(const QString& from, const QString& to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    constexpr qint64 kPiece = qint64(1) << 20;
    while (true) {
        const QByteArray piece = in.read(kPiece);
        if (in.error() != QFile::NoError)
            return false;
        if (piece.isEmpty())
            break;
        if (out.write(piece) != piece.size())
            return false;
    }
    if (!out.flush())
        return false;
    out.close();
    return out.error() == QFile::NoError;
}

// Gives temp the name dest unless dest exists (whatever it is); true when temp
// is dest now.
bool NameWithoutReplacing(const QString& temp, const QString& dest)
{
    const QByteArray t = QFile::encodeName(temp);
    const QByteArray d = QFile::encodeName(dest);
    if (::renameat2(AT_FDCWD, t.constData(), AT_FDCWD, d.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // A file system without that rename: a second link, then the temporary
    // name goes.
    if (::link(t.constData(), d.constData()) == 0) {
        ::unlink(t.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    // Nor links (FAT): checked, then renamed.
    return !QFileInfo::exists(dest) && !QFileInfo(dest).isSymLink() && ::rename(t.constData(), d.constData()) == 0;
}

// Removes from folder the temporary files of copies that an earlier install
// did not finish: "<name>.tmp-XXXXXX" (and "<name>.part" of older installs)
// where name is a file of sourceFolder.
void RemoveStaleCopies(const QString& folder, const QString& sourceFolder)
{
    static const QRegularExpression pattern(QStringLiteral("^(.+)(\\.tmp-[A-Za-z0-9]{6}|\\.part)$"));
    for (const QString& name : platform::ListFolder(folder)) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch() || !QFileInfo(sourceFolder + u'/' + m.captured(1)).isFile())
            continue;
        if (QFile::remove(folder + u'/' + name))
            qCInfo(lcApp) << "course: removed the unfinished copy" << folder + u'/' + name;
    }
}

// Copies from to the free name dest through a temporary file beside it.
bool CopyInto(const QString& from, const QString& dest, const TCourseFileCopy& copy)
{
    const QString temp = platform::CreateTempFileBeside(dest);
    if (temp.isEmpty())
        return false;
    bool ok = false;
    try {
        ok = copy ? copy(from, temp) : CopyBytes(from, temp);
    } catch (...) {
        ok = false;
    }
    ok = ok && platform::SyncToDisk(temp) && NameWithoutReplacing(temp, dest);
    if (!ok)
        QFile::remove(temp);
    return ok;
}

QByteArray InstallMark(const QStringList& files)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& file : files) {
        hash.addData(file.toUtf8());
        hash.addData(QByteArrayView("\n"));
    }
    return QByteArrayLiteral("mirelo course install 1\n") + hash.result().toHex() + '\n';
}

} // namespace

TCourseInstallResult InstallCourse(const QString& source, const QString& target, const TCourseFileCopy& copy)
{
    TCourseInstallResult result;
    const QString from = QDir::cleanPath(QFileInfo(source).absoluteFilePath());
    const QString to = QDir::cleanPath(QFileInfo(target).absoluteFilePath());
    const QStringList files = SourceFiles(from);
    auto missing = [&](const QString& file, const QString& folder, const char* what) {
        result.Ok = false;
        ++result.Missing;
        const int64_t free = platform::GetDiskFreeBytes(folder);
        if (free >= 0 && free < platform::FileSize(file))
            result.NoSpace = true;
        qCWarning(lcApp) << "course:" << what << file << "into" << folder << "(free bytes:" << free << ")";
    };
    if (!QDir().mkpath(to)) {
        for (const QString& relative : files)
            missing(from + u'/' + relative, to, "cannot create the folder for");
        return result;
    }
    const QString base = platform::IncludeTrailingPathDelimiter(to);
    QSet<QString> looked, written;
    for (const QString& relative : files) {
        const QString file = from + u'/' + relative;
        // In any letter case, as content names its files: a file the learner's
        // course has under another case is the same file.
        const std::optional<QString> resolved = platform::ResolveInFolder(relative, base);
        if (!resolved) {
            missing(file, to, "refused");
            continue;
        }
        const QString dest = *resolved;
        const QString folder = QFileInfo(dest).absolutePath();
        if (!looked.contains(folder)) {
            looked.insert(folder);
            RemoveStaleCopies(folder, QFileInfo(file).absolutePath());
        }
        if (QFileInfo::exists(dest) || QFileInfo(dest).isSymLink())
            continue;
        if (!QDir().mkpath(folder)) {
            missing(file, folder, "cannot create the folder for");
            continue;
        }
        if (!CopyInto(file, dest, copy)) {
            missing(file, folder, "cannot copy");
            continue;
        }
        ++result.Copied;
        written.insert(folder);
    }
    // The new names on the disk too.
    for (const QString& folder : written)
        platform::SyncToDisk(folder, true);
    return result;
}

TCoursePreparation PrepareCourse(
    const QString& courseFolder, const std::optional<QString>& source, const TCourseFileCopy& copy)
{
    TCoursePreparation preparation;
    if (!source) {
        preparation.State = CourseInstalled(courseFolder) ? TCoursePreparation::TState::Ready
                                                          : TCoursePreparation::TState::NoCourse;
        return preparation;
    }
    const QString from = QDir::cleanPath(QFileInfo(*source).absoluteFilePath());
    const QByteArray mark = InstallMark(SourceFiles(from));
    const QString markPath = QDir::cleanPath(courseFolder) + u'/' + QString::fromUtf16(InstallMarkName);
    if (CourseInstalled(courseFolder) && platform::ReadFileBounded(markPath, 4096) == mark)
        return preparation;
    preparation.Install = InstallCourse(from, courseFolder, copy);
    if (!preparation.Install.Ok) {
        preparation.State = TCoursePreparation::TState::Incomplete;
        return preparation;
    }
    // Without the mark the next start looks again and finds nothing to copy.
    if (!platform::SaveFileAtomic(markPath, mark))
        qCWarning(lcApp) << "course: cannot write" << markPath;
    preparation.State = TCoursePreparation::TState::Installed;
    return preparation;
}

QString InstallFailureMessage(const TCoursePreparation& preparation)
{
    if (preparation.State != TCoursePreparation::TState::Incomplete)
        return {};
    if (preparation.Install.NoSpace)
        return QStringLiteral("Chưa cài đặt xong dữ liệu của chương trình vì thiết bị không còn đủ chỗ trống.\n"
                              "Vui lòng xóa bớt những gì không cần thiết rồi mở lại ứng dụng để cài đặt tiếp.");
    return QStringLiteral("Chưa cài đặt xong dữ liệu của chương trình.\n"
                          "Vui lòng mở lại ứng dụng để cài đặt tiếp; nếu vẫn lỗi, hãy gỡ bỏ ứng dụng và cài đặt lại.");
}

} // namespace mirelo
