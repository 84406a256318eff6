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
// source: when they differ (a first start, an install cut short, a program
// installed again with another course) the files still missing are copied
// and the mark is written once nothing is missing. A file the course folder
// holds already (in any letter case) is never written over, so the learner's
// tables stay as they are; the copy adds files only. An install that cannot
// be completed is reported (InstallFailureMessage) and tried again at the next
// start.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace mirelo {

// The course folder: option when it is not empty, else the user's data folder
// + "/mirelo". Without a trailing '/'.
QString ChooseCourseFolder(const QString& option);

// The folder holding a course to install: option when not empty, else the
// first of <install>/../share/mirelo/course and <install>/course that holds
// "Data/Main.gmf"; nothing when there is none.
std::optional<QString> FindCourseSource(const QString& option);

// True when the course folder holds a menu scene ("Data/Main.gmf", in any
// letter case).
bool CourseInstalled(const QString& courseFolder);

// Writes the bytes of the file from into the new empty file to (a temporary
// file beside its final place); false when it could not write them all.
using TCourseFileCopy = std::function<bool(const QString& from, const QString& to)>;

struct TCourseInstallResult {
    // Every file of the source is in the course folder.
    bool Ok = true;
    // A file was left out for want of free space on the course folder's file
    // system.
    bool NoSpace = false;
    // Files copied now, and files of the source still missing.
    int32_t Copied = 0;
    int32_t Missing = 0;
};

// Copies every regular file below source into target (keeping the folder
// structure) that target does not hold yet in any letter case; links and
// other special files are skipped, nothing outside target is written. Each
// file is written to a temporary file beside its place, pushed to the disk
// and then given its name without replacing a file that took that name
// meanwhile, so a file under its final name is always whole. Temporary files
// left by an install that was stopped are removed. copy writes one file's
// bytes (the plain copy when empty). What could not be copied is counted,
// with a log line; what was copied stays.
TCourseInstallResult InstallCourse(const QString& source, const QString& target, const TCourseFileCopy& copy = {});

// The mark of a complete install, in the course folder.
inline constexpr char16_t InstallMarkName[] = u".mirelo-install";

// What PrepareCourse found and did.
struct TCoursePreparation {
    enum class TState {
        Ready, // complete already (or nothing to install from and a menu there)
        Installed, // the missing files were copied; the install is complete now
        Incomplete, // files are still missing (Install says why)
        NoCourse, // no menu in the course folder and no source to install from
    };
    TState State = TState::Ready;
    TCourseInstallResult Install;
};

// The start's check of the course folder against the source (see above).
TCoursePreparation PrepareCourse(
    const QString& courseFolder, const std::optional<QString>& source, const TCourseFileCopy& copy = {});

// The message the main window shows for an install that is not complete (two
// lines: what happened, what to do); empty for any other state.
QString InstallFailureMessage(const TCoursePreparation& preparation);

} // namespace mirelo
