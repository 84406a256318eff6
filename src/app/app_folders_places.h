#pragma once

// The install's look at what stands where (app_folders.h): names matched in
// any letter case, the kind of what stands at a path, links that lead
// nowhere, folders made as the install makes them, and what stands at a
// shipped file's name in the course folder. For the install's own sources.

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>
#include <utility>

namespace mirelo::install {

// The path in the file-name encoding.
QByteArray Native(const QString& path);

// The path of relative (names separated by '/') in folder, each name matched
// in any letter case as the data module matches them, else kept as given.
QString FindInFolder(const QString& folder, const QString& relative);

// The path made absolute and cleaned, links not followed.
QString CleanAbsolute(const QString& path);

// The kind of what stands at path (S_IFREG, S_IFDIR, S_IFLNK …), a link not
// followed; 0 when nothing does.
mode_t KindAt(const QString& path);

// Where the link at path leads (an absolute path: the place that is not
// there, at the end of a chain of links), when nothing stands there: a folder
// moved to a disk that is not connected, or moved away (or links that lead
// round in a loop). Nothing when path is no link or its target is there.
std::optional<QString> LeadsNowhere(const QString& path);

// A link that leads nowhere, and where it leads.
struct TLinkNowhere {
    QString Link;
    QString LeadsTo;
};

// The first link on the way to folder (an absolute path; folder itself
// included) that leads nowhere.
std::optional<TLinkNowhere> LinkNowhereOnTheWay(const QString& folder);

// Why a folder could not be made: the system's error number, and the folder
// it concerns: the existing folder that could not take a new one, what stands
// where a folder belongs (ENOTDIR), or a link that leads nowhere (ENOENT, and
// LeadsTo where it leads).
struct TFolderFault {
    TFolderFault() = default;
    TFolderFault(int error, QString where, QString leadsTo = {})
        : Error(error)
        , Where(std::move(where))
        , LeadsTo(std::move(leadsTo))
    {
    }

    int Error = 0;
    QString Where;
    QString LeadsTo;
};

// Makes folder and the folders above it (links on the way are followed: the
// user set them up). Nothing is made where a link that leads nowhere points:
// that may be the bare mount point of a disk that is not connected.
TFolderFault MakeFolders(const QString& folder);

// What stands at a shipped file's name in the course folder.
struct TPlace {
    enum class TKind {
        Missing, // nothing: Path is where the file goes
        File, // a regular file at Path
        Folder, // a folder at Path, where the file belongs
        FileOnTheWay, // something other than a folder at Path, where a folder on the way belongs
        Learners, // a link at Path, the file's name (LeadsTo: where, when it leads nowhere), or a special file
        Nowhere, // a link at Path, where a folder on the way belongs, that leads nowhere (to LeadsTo)
    };
    TPlace(TKind kind, QString path, QString leadsTo = {})
        : Kind(kind)
        , Path(std::move(path))
        , LeadsTo(std::move(leadsTo))
    {
    }

    TKind Kind = TKind::Missing;
    QString Path;
    QString LeadsTo;
};

// Finds the shipped file relative in the course folder, each name matched in
// any letter case (FindInFolder's rule). A link to a folder on the way is
// that folder; a link at the file's name is never followed.
TPlace Locate(const QString& course, const QString& relative);

// True when the regular files a and b hold the same bytes.
bool SameBytes(const QString& a, const QString& b);

// True when the course folder holds the shipped file relative as the program
// needs it to start: as shipped, byte for byte, or a link the learner made
// that leads somewhere.
bool AsShipped(const QString& from, const QString& course, const QString& relative);

// True when path is an empty regular file (not a link).
bool IsEmptyFile(const QString& path);

} // namespace mirelo::install
