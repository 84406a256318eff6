#pragma once

// Where the program keeps the course, and the first start that puts a course
// there.
//
// The program runs from its install folder, which it never writes. The course
// lives in a writable course folder: the one given on the command line, else
// "mirelo" in the user's data folder ($XDG_DATA_HOME, normally
// ~/.local/share). A course to start with (the menu, its resource package and
// the volume archives) ships in a read-only course source folder; when the
// course folder holds no menu scene yet, the source's files are copied into it.

#include <QString>

#include <optional>

namespace mirelo {

// The course folder: option when it is not empty, else the user's data folder
// + "/mirelo". Without a trailing '/'.
QString ChooseCourseFolder(const QString& option);

// The folder holding a course to install on first start: option when not
// empty, else the first of <install>/../share/mirelo/course and
// <install>/course that holds "Data/Main.gmf"; nothing when there is none.
std::optional<QString> FindCourseSource(const QString& option);

// True when the course folder holds a menu scene ("Data/Main.gmf", in any
// letter case).
bool CourseInstalled(const QString& courseFolder);

// Copies every regular file below source into target (keeping the folder
// structure) that target does not hold yet; links and other special files are
// skipped, nothing outside target is written. Each file is copied to a
// temporary name and renamed into place. Answers false, with a log line, when
// a file or folder could not be made (what was copied stays).
bool InstallCourse(const QString& source, const QString& target);

} // namespace mirelo
