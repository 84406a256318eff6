// The install's decisions: which files of the shipped course go into the
// course folder and when, in what order, under what lock, and when the
// install is complete. What stands where is found by app_folders_places.*,
// the files are copied and put in place by app_folders_copy.*, and why one
// could not be is told by app_folders_faults.*.

#include "app/app_folders.h"

#include "app/app_folders_copy.h"
#include "app/app_folders_faults.h"
#include "app/app_folders_places.h"
#include "app/app_log.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

namespace install {

namespace {

// Names of the install's own files: the mark (and the lock file of earlier
// starts), their temporary files and the temporary copies. No course ships
// one.
bool IsInstallFile(const QString& name) { return name.startsWith(QStringLiteral(".mirelo-")); }

// The files of a course source, relative to it, sorted: regular files only
// (links and special files are not copied), not the install's own files, and
// nothing of target when it lies inside the source, so that a course folder
// kept inside the shipped one is never copied into itself.
QStringList SourceFiles(const QString& from, const QString& target)
{
    struct stat targetStat {};
    const bool targetThere = ::stat(Native(target).constData(), &targetStat) == 0;
    auto isTarget = [&](const QString& folder) {
        struct stat st {};
        return folder == target
            || (targetThere && ::stat(Native(folder).constData(), &st) == 0 && st.st_dev == targetStat.st_dev
                && st.st_ino == targetStat.st_ino);
    };
    QStringList files;
    const std::function<void(const QString&, const QString&)> walk = [&](const QString& folder, const QString& prefix) {
        if (isTarget(folder))
            return;
        const QStringList names =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            if (IsInstallFile(name))
                continue;
            const mode_t kind = KindAt(folder + u'/' + name);
            if (kind == S_IFREG)
                files.append(prefix + name);
            else if (kind == S_IFDIR)
                walk(folder + u'/' + name, prefix + name + u'/');
        }
    };
    walk(from, QString());
    std::sort(files.begin(), files.end());
    return files;
}

// The files the program needs to start, in the order they are copied: the
// resource package (the keyboards, before the menu opens) and the menu scene.
const QStringList& StartFileNames()
{
    static const QStringList names { QStringLiteral("Data/GUI.rsf"), QStringLiteral("Data/Main.gmf") };
    return names;
}

bool IsStartFile(const QString& relative)
{
    return StartFileNames().contains(relative, Qt::CaseInsensitive);
}

// Of files, those the program needs to start (in any letter case), in the
// order above.
QStringList StartFiles(const QStringList& files)
{
    QStringList start;
    for (const QString& name : StartFileNames())
        for (const QString& file : files)
            if (file.compare(name, Qt::CaseInsensitive) == 0)
                start.append(file);
    return start;
}

// files in the order they are copied: the files the program needs to start,
// then the rest from the smallest up (the volume archives last), so that a
// disk that fills keeps what opens the course.
QStringList InstallOrder(const QString& from, const QStringList& files)
{
    const QStringList start = StartFiles(files);
    std::vector<std::pair<int64_t, QString>> rest;
    for (const QString& file : files)
        if (!start.contains(file))
            rest.emplace_back(platform::FileSize(from + u'/' + file), file);
    std::sort(rest.begin(), rest.end());
    QStringList order = start;
    for (const auto& [size, file] : rest)
        order.append(file);
    return order;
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

// Copies files (relative to from, in the order given) into to as
// InstallCourse says; the files the program needs to start are copied again
// where they differ from the shipped ones, and so is every file when
// putBackAll is set. Temporary copies left in the
// folders it looks at are removed when removeLeftovers is set (under the
// lock: without it they may be another start's). stopped tells whether
// hooks.Stop ended the install.
TCourseInstallResult InstallFiles(const QString& from, const QString& to, const QStringList& files,
    const TInstallHooks& hooks, bool removeLeftovers, bool& stopped, bool putBackAll = false)
{
    TCourseInstallResult result;
    // A file the program needs to start is told before anything else.
    bool startTold = false;
    auto missing = [&](const QString& relative, const QString& dest, TInstallFault fault, const QString& where,
                       int err, const QString& leadsTo = {}) {
        const QString file = from + u'/' + relative;
        result.Ok = false;
        ++result.Missing;
        result.MissingBytes += std::max<int64_t>(0, platform::FileSize(file));
        const bool start = IsStartFile(relative);
        if (!startTold && (start || fault > result.Fault)) {
            result.Fault = fault;
            result.Where = where;
            result.LeadsTo = leadsTo;
            result.File = dest;
            result.Error = err;
            result.StartFile = startTold = start;
        }
        qCWarning(lcApp).nospace().noquote()
            << "course: cannot copy " << file << " to " << dest << " (" << InstallFaultText(fault) << ": " << where
            << (leadsTo.isEmpty() ? QString() : " leads to " + leadsTo)
            << (err ? ", " + platform::SystemErrorText(err) : QString()) << ")";
    };
    QSet<QString> looked, written;
    stopped = false;
    for (const QString& relative : files) {
        if (hooks.Stop && hooks.Stop()) {
            stopped = true;
            break;
        }
        const QString file = from + u'/' + relative;
        const TPlace place = Locate(to, relative);
        TPut put = TPut::New;
        switch (place.Kind) {
        case TPlace::TKind::Learners:
            // Counts as the file, wherever it leads; but the program cannot
            // start from a file that is not there.
            if (!place.LeadsTo.isEmpty() && IsStartFile(relative))
                missing(relative, place.Path, TInstallFault::LinkLeadsNowhere, place.Path, 0, place.LeadsTo);
            continue;
        case TPlace::TKind::Nowhere:
            missing(relative, FindInFolder(to, relative), TInstallFault::LinkLeadsNowhere, place.Path, 0,
                place.LeadsTo);
            continue;
        case TPlace::TKind::Folder:
            missing(relative, place.Path, TInstallFault::FolderInPlace, place.Path, 0);
            continue;
        case TPlace::TKind::FileOnTheWay:
            missing(relative, FindInFolder(to, relative), TInstallFault::FileInPlace, place.Path, 0);
            continue;
        case TPlace::TKind::File:
            if ((putBackAll || IsStartFile(relative)) ? SameBytes(file, place.Path)
                                                      : !(IsEmptyFile(place.Path) && platform::FileSize(file) > 0))
                continue;
            // An empty file holds nothing of the learner's.
            put = IsEmptyFile(place.Path) ? TPut::OverEmpty : TPut::OverOwn;
            break;
        case TPlace::TKind::Missing:
            break;
        }
        const QString folder = QFileInfo(place.Path).absolutePath();
        if (const TFolderFault fault = MakeFolders(folder); fault.Error) {
            if (!fault.LeadsTo.isEmpty())
                missing(relative, place.Path, TInstallFault::LinkLeadsNowhere, fault.Where, 0, fault.LeadsTo);
            else
                missing(relative, place.Path, FaultOf(fault.Error, fault.Where), fault.Where, fault.Error);
            continue;
        }
        if (removeLeftovers && !looked.contains(folder)) {
            looked.insert(folder);
            RemoveLeftovers(folder);
        }
        const TCopyEnd end = CopyInto(file, place.Path, hooks, put);
        if (end.Error == ECANCELED) {
            stopped = true;
            break;
        }
        if (end.Error == EEXIST)
            continue; // put there meanwhile, by another hand
        if (end.Unreadable) {
            missing(relative, place.Path, TInstallFault::SourceUnreadable, file, end.Error);
            continue;
        }
        if (end.Error) {
            missing(relative, place.Path, FaultOf(end.Error, folder), folder, end.Error);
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

// The install lock: an advisory lock on the course folder's own descriptor,
// held while the object lives. Nothing that stands at a name in the folder is
// opened for it, so nothing there can be truncated or followed. Without it (a
// folder that cannot be made or opened, a file system without such locks) the
// install goes on unlocked and removes no temporary copy, as it may be
// another start's.
class TInstallLock {
public:
    TInstallLock(const QString& course, const TInstallHooks& hooks)
    {
        MakeFolders(course);
        bool waiting = false;
        for (;;) {
            const platform::TFolderLock::TTry got = FLock.TryLock(course);
            if (got == platform::TFolderLock::TTry::Held)
                return;
            if (got == platform::TFolderLock::TTry::Failed) {
                const QString why = platform::SystemErrorText(errno);
                qCWarning(lcApp).noquote() << "course: installing without a lock; cannot lock" << course << ":" << why;
                return;
            }
            if (!waiting) {
                waiting = true;
                if (hooks.OnWait)
                    hooks.OnWait();
                else
                    qCInfo(lcApp) << "course: another start is installing into" << course << "; waiting for it";
            }
            // No time limit: a slow disk makes a long install, and a start
            // that dies lets its lock go. A quit signal ends the pause at once.
            if (hooks.Stop && hooks.Stop()) {
                FStopped = true;
                return;
            }
            const timespec pause { 0, 100'000'000 };
            ::nanosleep(&pause, nullptr);
        }
    }
    TInstallLock(const TInstallLock&) = delete;
    TInstallLock& operator=(const TInstallLock&) = delete;

    bool Held() const { return FLock.Held(); }
    bool Stopped() const { return FStopped; }

private:
    platform::TFolderLock FLock;
    bool FStopped = false;
};

// The path of the shipped file relative (names matched in any letter case)
// in the course source, when it is a regular file there.
std::optional<QString> ShippedFile(const QString& source, const QString& relative)
{
    const QString file = FindInFolder(source, relative);
    if (KindAt(file) != S_IFREG)
        return std::nullopt;
    return file;
}

} // namespace

} // namespace install

TCourseInstallResult InstallCourse(const QString& source, const QString& target, const TCourseFileCopy& copy)
{
    const QString from = install::CleanAbsolute(source);
    const QString to = install::CleanAbsolute(target);
    bool stopped = false;
    return install::InstallFiles(
        from, to, install::InstallOrder(from, install::SourceFiles(from, to)), TInstallHooks(copy), false, stopped);
}

TCoursePreparation PrepareCourse(
    const QString& courseFolder, const std::optional<QString>& source, const TInstallHooks& hooks)
{
    TCoursePreparation preparation;
    const QString course = install::CleanAbsolute(courseFolder);
    // The course folder, or the data folder or a start file in it, moved to a
    // disk that is not connected: nothing can be installed or opened until it
    // is, and nothing is made where the link leads.
    auto unreachable = [&](const QString& link, const QString& leadsTo, const QString& file) {
        preparation.State = TCoursePreparation::TState::Incomplete;
        preparation.Install.Ok = false;
        preparation.Install.Fault = TInstallFault::LinkLeadsNowhere;
        preparation.Install.Where = link;
        preparation.Install.LeadsTo = leadsTo;
        preparation.Install.File = file;
        preparation.Install.StartFile = true;
        qCWarning(lcApp).nospace().noquote() << "course: " << link << " leads to " << leadsTo << ", which is not there";
        return preparation;
    };
    if (const std::optional<install::TLinkNowhere> link = install::LinkNowhereOnTheWay(course))
        return unreachable(link->Link, link->LeadsTo, install::FindInFolder(course, install::StartFileNames().last()));
    // A source that holds no menu has no course to install (a --course
    // folder given wrongly): the course folder is taken as it is.
    if (source && !CourseInstalled(*source))
        qCWarning(lcApp) << "course: no course to install in" << *source;
    if (!source || !CourseInstalled(*source)) {
        for (const QString& file : install::StartFileNames()) {
            const install::TPlace place = install::Locate(course, file);
            if (!place.LeadsTo.isEmpty())
                return unreachable(place.Path, place.LeadsTo, install::FindInFolder(course, file));
        }
        preparation.State = CourseInstalled(course) ? TCoursePreparation::TState::Ready
                                                    : TCoursePreparation::TState::NoCourse;
        return preparation;
    }
    const QString from = install::CleanAbsolute(*source);
    const QStringList files = install::SourceFiles(from, course);
    const QStringList startFiles = install::StartFiles(files);
    const QByteArray mark = install::InstallMark(files);
    const QString markPath = course + u'/' + QString::fromUtf16(InstallMarkName);
    auto marked = [&] { return platform::ReadFileBounded(markPath, 4096) == mark; };
    // The mark never stands in for the files the program needs to start.
    auto starts = [&] {
        return CourseInstalled(course)
            && std::all_of(startFiles.begin(), startFiles.end(),
                [&](const QString& file) { return install::AsShipped(from, course, file); });
    };
    if (marked() && starts())
        return preparation;
    const install::TInstallLock lock(course, hooks);
    if (lock.Stopped()) {
        preparation.State = TCoursePreparation::TState::Stopped;
        return preparation;
    }
    if (marked() && starts())
        return preparation; // another start completed it meanwhile
    // Complete once: only what the program needs to start is copied again,
    // and what the learner deleted stays deleted.
    const bool complete = marked();
    if (lock.Held())
        install::RemoveLeftovers(course); // of the mark's writing, too
    bool stopped = false;
    preparation.Install = install::InstallFiles(
        from, course, complete ? startFiles : install::InstallOrder(from, files), hooks, lock.Held(), stopped);
    if (stopped) {
        preparation.State = TCoursePreparation::TState::Stopped;
        return preparation;
    }
    if (!preparation.Install.Ok) {
        preparation.State = TCoursePreparation::TState::Incomplete;
        return preparation;
    }
    // Without the mark the next start looks again and finds nothing to copy.
    if (!complete && !platform::SaveFileAtomic(markPath, mark))
        qCWarning(lcApp) << "course: cannot write" << markPath;
    preparation.State = TCoursePreparation::TState::Installed;
    return preparation;
}

bool WithInstallLock(const QString& courseFolder, const TInstallHooks& hooks, const std::function<void(bool held)>& work)
{
    const install::TInstallLock lock(install::CleanAbsolute(courseFolder), hooks);
    if (lock.Stopped())
        return false;
    work(lock.Held());
    return true;
}

TCoursePreparation PutShippedFile(const QString& source, const QString& courseFolder, const QString& relative,
    bool putBack, const TInstallHooks& hooks, bool held)
{
    TCoursePreparation preparation;
    const QString from = install::CleanAbsolute(source);
    const std::optional<QString> shipped = install::ShippedFile(from, relative);
    if (!shipped)
        return preparation;
    bool stopped = false;
    // The source's own letter case, as the install copies it.
    preparation.Install = install::InstallFiles(from, install::CleanAbsolute(courseFolder),
        { shipped->mid(from.size() + 1) }, hooks, held, stopped, putBack);
    if (stopped)
        preparation.State = TCoursePreparation::TState::Stopped;
    else if (!preparation.Install.Ok)
        preparation.State = TCoursePreparation::TState::Incomplete;
    else if (preparation.Install.Copied > 0)
        preparation.State = TCoursePreparation::TState::Installed;
    return preparation;
}

} // namespace mirelo
