#pragma once

// Folders of the running program and the resolver for file names that come from
// course content.
//
// Content was made on Windows: names may use backslashes and any letter case.
// ResolveContentPath turns such a name into a path on this machine and refuses
// names that would leave the allowed folders.

#include <QString>
#include <QStringList>

#include <optional>

namespace mirelo::platform {

inline constexpr QChar kPathDelim = u'/';

// The folder of the running executable, with a trailing '/'.
QString ExecutableFolder();
// Tests point the executable folder elsewhere; an empty text restores the real one.
void SetExecutableFolderForTesting(const QString& folder);

// The folders content may reach (the data folder and the volume folders). The
// application shell sets them at start-up; empty until then.
QStringList ContentRoots();
void SetContentRoots(const QStringList& roots);

// Resolves a content file name:
// - backslashes become '/';
// - a relative name is taken against base (which must be absolute);
// - "." and ".." are folded; each component is matched exactly first, then
//   without regard to letter case; components that do not exist (a file about to
//   be written) are kept as given;
// - the result must lie inside base, or inside one of roots when roots is given.
//   Symbolic links are followed for this check, component by component, to
//   where they really lead whether or not their targets exist (a dangling link
//   may point where a write would create a file); every step must stay inside
//   the allowed folders (where those folders really are, when they are reached
//   through links themselves).
// Answers nothing for an empty name; nothing, with one log line, for a name
// holding a zero character, one that leaves the allowed folders, or one whose
// links loop.
// The answer holds the name as resolved (links not replaced); opening it for
// writing should still not follow a final link, since content may make one
// after the check.
std::optional<QString> ResolveContentPath(const QString& name, const QString& base, const QStringList& roots = {});

// ResolveContentPath with base as the only allowed folder.
inline std::optional<QString> ResolveInFolder(const QString& name, const QString& base)
{
    return ResolveContentPath(name, base, QStringList { base });
}

// The name of folder's entry that is name exactly, else the first in byte
// order that is name in another letter case; links count whether or not their
// targets exist. Nothing when there is none (or folder cannot be read).
std::optional<QString> MatchFolderEntry(const QString& folder, const QString& name);

// True when path (absolute, folded) is folder itself or lies below it.
bool IsPathInside(const QString& path, const QString& folder);

// Full path of a name against the current directory (no case matching).
QString ExpandFileName(const QString& name);
// The file-name part after the last '/' or '\'.
QString ExtractFileName(const QString& path);
// The folder part up to and including the last '/' or '\'.
QString ExtractFilePath(const QString& path);
// The name with its extension (from the last '.' of the file-name part) replaced.
QString ChangeFileExt(const QString& path, const QString& ext);
// The extension with its dot, or empty.
QString ExtractFileExt(const QString& path);
// Joins two folder texts with exactly one '/' between them, none added at the end.
QString CombinePath(const QString& a, const QString& b);
QString IncludeTrailingPathDelimiter(const QString& path);

} // namespace mirelo::platform
