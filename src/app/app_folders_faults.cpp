// Telling why the install, or a volume made ready as it is, failed: the
// cause of a failed write, the messages that tell the causes and their words
// for the log.

#include "app/app_folders_faults.h"

#include "app/app_folders.h"
#include "app/app_folders_places.h"
#include "app/app_strings.h"
#include "platform/disk_space.h"
#include "platform/file_handle.h"
#include "platform/files.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <sys/statvfs.h>

namespace mirelo {

namespace install {

namespace {

// True when the file system holding folder (which exists) has no free inodes
// left.
bool NoFileSlotsLeft(const QString& folder)
{
    struct statvfs st {};
    return ::statvfs(Native(folder).constData(), &st) == 0 && st.f_files > 0 && st.f_favail == 0;
}

} // namespace

TInstallFault FaultOf(int err, const QString& where)
{
    switch (err) {
    case ENOSPC:
        return NoFileSlotsLeft(where) ? TInstallFault::NoFileSlots : TInstallFault::NoSpace;
    case EDQUOT:
        return TInstallFault::Quota;
    case EROFS:
    case EACCES:
    case EPERM:
        return TInstallFault::CannotWrite;
    case ENOTDIR:
        return TInstallFault::FileInPlace;
    default:
        return TInstallFault::Failed;
    }
}

} // namespace install

TInstallFault InstallFaultOf(int err, const QString& where) { return install::FaultOf(err, where); }

QString InstallFailureMessage(const TCoursePreparation& preparation)
{
    if (preparation.State != TCoursePreparation::TState::Incomplete)
        return {};
    const TCourseInstallResult& install = preparation.Install;
    // A file the program needs to start is named with its folder.
    const QFileInfo file(install.File);
    return InstallFaultMessage(install,
        install.StartFile ? strings::InstallFileNotPlaced(file.fileName(), file.absolutePath())
                          : strings::InstallIncomplete());
}

QString InstallFaultMessage(const TCourseInstallResult& install, const QString& what, const QString& again)
{
    switch (install.Fault) {
    case TInstallFault::LinkLeadsNowhere:
        // At the start: the program's data did not open, whatever was done.
        return strings::InstallLinkLeadsNowhere(
            install.Where, install.LeadsTo, again.isEmpty() ? QString() : what, again);
    case TInstallFault::SourceUnreadable:
        return strings::InstallSourceUnreadable(what, install.Where,
            install.Error ? platform::SystemErrorText(install.Error) : QString(),
            install.Error == EACCES || install.Error == EPERM, again);
    case TInstallFault::NoSpace: {
        // What is missing: the bytes still to write less the free space.
        const int64_t free = std::max<int64_t>(0, platform::GetDiskFreeBytes(install.Where));
        return strings::InstallNoSpace(what, install.MissingBytes - free, again);
    }
    case TInstallFault::NoFileSlots:
        return strings::InstallNoFileSlots(what, again);
    case TInstallFault::Quota:
        return strings::InstallQuotaUsedUp(what, again);
    case TInstallFault::CannotWrite:
        return strings::InstallCannotWrite(what, install.Where, again);
    case TInstallFault::FolderInPlace:
        return strings::InstallFolderInPlace(what, install.Where, again);
    case TInstallFault::OtherInPlace:
        return strings::InstallOtherInPlace(what, install.Where, again);
    case TInstallFault::FileInPlace:
        return strings::InstallFileInPlace(what, install.Where, again);
    case TInstallFault::None:
    case TInstallFault::Failed:
        break;
    }
    return strings::InstallFailed(what, install.Error ? platform::SystemErrorText(install.Error) : QString(), again);
}

const char* InstallFaultText(TInstallFault fault)
{
    switch (fault) {
    case TInstallFault::None:
        return "nothing missing";
    case TInstallFault::Failed:
        return "a copy failed";
    case TInstallFault::SourceUnreadable:
        return "the shipped course cannot be read";
    case TInstallFault::LinkLeadsNowhere:
        return "a link leads nowhere";
    case TInstallFault::FolderInPlace:
        return "a folder stands in a file's place";
    case TInstallFault::OtherInPlace:
        return "something that is no file stands in a file's place";
    case TInstallFault::FileInPlace:
        return "a file stands in a folder's place";
    case TInstallFault::NoSpace:
        return "no free space";
    case TInstallFault::NoFileSlots:
        return "no free inodes";
    case TInstallFault::Quota:
        return "the disk quota is used up";
    case TInstallFault::CannotWrite:
        return "the folder cannot be written";
    }
    return "";
}

} // namespace mirelo
