#pragma once

// Where the program keeps the course, and the install that puts a course
// there.
//
// The program runs from its install folder, which it never writes. The course
// lives in a writable course folder: the one given on the command line, else
// "mirelo" in the user's data folder ($XDG_DATA_HOME, normally
// ~/.local/share). A course to start with (the menu, its resource package and
// the volume archives) ships in a read-only course source folder, whose files
// are copied into the course folder.
//
// An install is complete when every file of the source is in the course
// folder; the course folder then holds a mark naming the source's files
// (InstallMarkName). At each start PrepareCourse compares that mark with the
// source and the files the program needs to start (the resource package and
// the menu scene) with the shipped ones: when the mark differs (a first start,
// an install cut short, a program installed again with another course) the
// files still missing are copied and the mark is written once nothing is
// missing; when only a file the program needs to start is missing or differs
// from the shipped one (cut short, damaged), that file is copied again, the
// damaged one kept beside it. The program's own files go first, the large
// volume archives last, so that a disk too small for the whole course still
// opens the menu. Any other file the course folder holds already (in any
// letter case) is never written over, so the learner's tables stay as they
// are; only an empty file where the shipped one is not empty is replaced, as
// it holds nothing. A link the learner made in the course folder (to a file or
// a folder moved to another disk) counts as the file or folder it stands for:
// a link to a file is never replaced or written through, while a linked folder
// is the folder itself, so new shipped files are made in it and a start file
// there that differs is put back. A link the course needs that leads nowhere
// (the other disk is not connected) is told as such, and nothing is made where
// it leads. An install that cannot be completed is reported with its cause
// (InstallFailureMessage) and tried again at the next start.
//
// A start installs under an advisory lock of the course folder itself (so no
// file that something else may stand at is opened for it): a second start at
// the same time waits for the first one's install and then finds the course
// complete; a quit signal ends the wait. The lock goes with its process, so a
// start that was killed holds up no other. The install's temporary copies bear
// a name of their own (".mirelo-copy-" and six letters or digits); those left
// by a start that was killed are removed under the lock.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace mirelo {

// The course folder: option when it is not empty, else the user's data folder
// + "/mirelo". Without a trailing '/'.
QString ChooseCourseFolder(const QString& option);

// The folder holding a course to install: option when not empty, else the
// first of <install>/../share/mirelo/course and <install>/course that holds
// "Data/Main.gmf"; nothing when there is none.
std::optional<QString> FindCourseSource(const QString& option);

// The name under which the course folder holds its subfolder name ("Data",
// "English1" …): the folder of that name in any letter case (the exact case
// first), else name itself. The install and the data module find their
// folders by this one rule.
QString CourseSubfolder(const QString& courseFolder, const QString& name);

// True when the course folder holds a menu scene ("Data/Main.gmf", in any
// letter case).
bool CourseInstalled(const QString& courseFolder);

// The path of one of the program's own files (the resource package, the menu
// and volume scenes the window opens) in folder: name in any letter case (the
// exact case first), else name itself. Links are the learner's to make, so
// the path may lead through them; the rules for the files a scene names do not
// apply.
QString CourseFile(const QString& folder, const QString& name);

// Writes the bytes of the file from into the new empty file to (a temporary
// file beside its final place); false, with errno telling why, when it could
// not write them all (ECANCELED: asked to stop).
using TCourseFileCopy = std::function<bool(const QString& from, const QString& to)>;

// Why files of the course are missing, in rising order of what is told first
// (what must be mended before any install can go on).
enum class TInstallFault {
    None,
    Failed, // a copy failed otherwise: a disk error
    SourceUnreadable, // a file of the shipped course cannot be read (no permission, a damaged install)
    FolderInPlace, // a folder stands where a shipped file belongs
    OtherInPlace, // something neither a file nor a folder (a named pipe, a device) stands where a file belongs
    FileInPlace, // a file stands where a folder of the course belongs
    NoSpace, // the file system has no free space left
    NoFileSlots, // the file system can hold no more files (its inodes are used up)
    Quota, // the user's disk quota is used up
    CannotWrite, // the course folder cannot be written (a read-only disk, no permission)
    LinkLeadsNowhere, // a link the course needs leads to a place that is not there (a disk not connected)
};

struct TCourseInstallResult {
    // Every file of the source is in the course folder.
    bool Ok = true;
    // Why files are missing (the cause told first when there are several: a
    // file the program needs to start, else the one to mend first), and
    // where: the folder that cannot be written, the folder in a file's place,
    // the file in a folder's place, the shipped file that cannot be read, the
    // link that leads nowhere (and LeadsTo, where it leads).
    TInstallFault Fault = TInstallFault::None;
    QString Where;
    QString LeadsTo;
    // The file of the course whose failure gave Fault (its full path in the
    // course folder), whether the program needs it to start, and the
    // system's error number, when there was one.
    QString File;
    bool StartFile = false;
    int Error = 0;
    // Files copied now; files of the source still missing, and their bytes.
    int32_t Copied = 0;
    int32_t Missing = 0;
    int64_t MissingBytes = 0;
};

// Copies every regular file below source into target (keeping the folder
// structure) as the install does (see above): what target holds already in
// any letter case, or a link to a file, stays, but for an empty file where
// the source's is not empty and a start file that differs from the shipped
// one. Links and other special files of the source are skipped, and so is
// target when it lies inside source; nothing outside target and the folders
// the learner linked into it is written. The files the program needs to start go first, then the
// rest from the smallest up. Each file is written to a temporary copy beside
// its place, pushed to the disk and then given its name without replacing a
// file that took that name meanwhile (another start's copy, which counts as
// copied), so a file under its final name is always whole. copy writes one
// file's bytes (the plain copy when empty). What could not be copied is
// counted, with a log line; what was copied stays. Takes no lock, and so
// removes no temporary copy it did not make (PrepareCourse locks). A start
// file already kept beside its place with the same bytes is not kept again.
TCourseInstallResult InstallCourse(const QString& source, const QString& target, const TCourseFileCopy& copy = {});

// The mark of a complete install in the course folder.
inline constexpr char16_t InstallMarkName[] = u".mirelo-install";

// What PrepareCourse found and did.
struct TCoursePreparation {
    enum class TState {
        Ready, // complete already (or nothing to install from and a menu there)
        Installed, // the missing files were copied; the install is complete now
        Incomplete, // files are still missing, or cannot be reached (Install says why)
        NoCourse, // no menu in the course folder and no source to install from
        Stopped, // a quit signal ended the start while it waited or installed
    };
    TState State = TState::Ready;
    TCourseInstallResult Install;
};

// What a start's install may be given: copy writes one file's bytes (the
// plain copy when empty); OnWait is called once when another start is
// installing and this one waits for it; Stop is asked while it waits, before
// each file and between the pieces of the plain copy, and true ends the
// start's install there (State Stopped; an unfinished copy is removed).
struct TInstallHooks {
    TInstallHooks(TCourseFileCopy copy = {}) // NOLINT(google-explicit-constructor): a copy alone is hooks enough
        : Copy(std::move(copy))
    {
    }

    TCourseFileCopy Copy;
    std::function<void()> OnWait;
    std::function<bool()> Stop;
};

// The start's check of the course folder against the source (see above). A
// source without a menu ("Data/Main.gmf") counts as none: the course folder is
// Ready with a menu, else NoCourse.
TCoursePreparation PrepareCourse(
    const QString& courseFolder, const std::optional<QString>& source, const TInstallHooks& hooks = {});

// The message the main window shows for an install that is not complete (two
// lines: why, what to do); empty for any other state.
QString InstallFailureMessage(const TCoursePreparation& preparation);
// The same for a fault of install (not None) met while doing what (the
// first line's start: "… could not be …"); a full disk tells what is missing,
// the bytes still to write less the free space in install.Where. again: the
// step that follows the mend (strings::PressVolumeAgain), the start's (open
// the program again) when empty.
QString InstallFaultMessage(const TCourseInstallResult& install, const QString& what, const QString& again = {});

// True when the regular files a and b hold the same bytes.
bool SameFileBytes(const QString& a, const QString& b);

// Keeps the file at path beside itself as "<name>.old" (else "<name>.old-2"
// …), as the install keeps a damaged file of its own, never over anything;
// 0, or the system's error number. why: what is wrong with it, for the log.
int KeepFileAside(const QString& path, const char* why);

// The cause told for a failed write into the existing folder where (err: the
// system's error number): a full disk (NoSpace, NoFileSlots), Quota,
// CannotWrite, FileInPlace, else Failed.
TInstallFault InstallFaultOf(int err, const QString& where);

// The first link on the way to path (path itself included) that leads
// nowhere: Fault LinkLeadsNowhere, Where the link, LeadsTo the place that is
// not there; Ok when there is none.
TCourseInstallResult FindLinkLeadingNowhere(const QString& path);

// Makes a folder of the course and the folders above it as the install does:
// links on the way are followed, and nothing is made where a link that leads
// nowhere points. Ok, or the fault with Where (and LeadsTo).
TCourseInstallResult MakeCourseFolder(const QString& folder);

// Runs work under the install lock of the course folder, waiting for it as a
// start does (hooks.OnWait, hooks.Stop); held tells whether the lock is held
// (a file system without such locks: work must then remove no leftovers).
// False, without running work, when Stop ended the wait.
bool WithInstallLock(const QString& courseFolder, const TInstallHooks& hooks, const std::function<void(bool held)>& work);

// Copies the shipped file relative into the course folder as the install
// does (InstallCourse's rules, its copy, its stop and its faults): when the
// course folder does not hold it, or holds it empty, and with putBack also
// over a regular file there whose bytes differ, which is kept beside it as
// "<name>.old". A link at its name is never replaced. Takes no lock
// (WithInstallLock); held: the lock is held, and the install's temporary
// copies left in the file's folder are removed. State Installed when it was
// copied, Ready when nothing was to copy (the source does not ship it, or
// the course folder holds it), else Incomplete or Stopped.
TCoursePreparation PutShippedFile(const QString& source, const QString& courseFolder, const QString& relative,
    bool putBack, const TInstallHooks& hooks, bool held);

// The cause of an incomplete install in a few English words, for the log.
const char* InstallFaultText(TInstallFault fault);

} // namespace mirelo
