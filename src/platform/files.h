#pragma once

// Whole-file helpers the layers share: atomic replacement, bounded reads,
// folder listings and private temporary folders. They take full paths; names
// that come from content are resolved first (paths.h).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace mirelo::platform {

// Replaces (or creates) path with data: written to a temporary file in the
// same folder, pushed to the disk, then renamed over path. On any failure the
// old file is untouched, no temporary file is left, and the answer is false.
// A new file gets the mode any new file gets under the umask (0644 under
// 022); a replaced file keeps its mode.
bool SaveFileAtomic(const QString& path, const QByteArray& data);

// SaveFileAtomic for content produced by a writer: write gets the temporary
// file's path and answers whether it wrote it completely; the rename happens
// only then.
bool SaveFileAtomicWith(const QString& path, const std::function<bool(const QString& tempPath)>& write);

// A new empty file named stem and six letters or digits, made with mode under
// the umask and never over anything (nor through a link); its path, or empty
// with errno telling why (EEXIST: every name tried was taken).
QString CreateUniqueFile(const QString& stem, uint32_t mode);

// A new empty file with a unique name beside path (in the same folder, so that a
// rename onto path stays on one file system), readable and writable by its
// owner only; its path, or empty (with a log line, errno telling why) when
// none could be made.
QString CreateTempFileBeside(const QString& path);

// Makes path a new empty file, readable and writable by its owner only; false
// when anything is there already (a file, a folder, a link, even a dangling
// one) or it cannot be made. A name taken this way is the caller's alone, so a
// file it later replaces (SaveFileAtomic) or removes is its own.
bool CreateFileExclusive(const QString& path);

// This process's id: with a counter, names that processes sharing a folder
// do not ask for twice (CreateFileExclusive still decides who has one).
int64_t ProcessId();

// Pushes a file's data, or a folder's entries, to the disk; false when the
// system refuses.
bool SyncToDisk(const QString& path, bool folder = false);

// The whole of a regular file of at most maxBytes; nothing when it cannot be
// read, is no regular file or is larger.
std::optional<QByteArray> ReadFileBounded(const QString& path, int64_t maxBytes);

// The size of a regular file in bytes; -1 when path is no regular file.
int64_t FileSize(const QString& path);
// True when path is a regular file.
bool FileExists(const QString& path);
// Removes a file; true when it is gone afterwards (also when it never was).
bool RemoveFile(const QString& path);

// Names (not paths) of the regular files in folder, in byte order of their
// names; nameFilters are wildcard patterns matched without regard to case
// ("*.fnp"), all files when empty.
QStringList ListFolder(const QString& folder, const QStringList& nameFilters = {});

// A new private folder (mode 0700) under the system's temporary folder, removed
// with everything in it when the object goes. Valid() is false when it could
// not be made.
class TTempFolder {
public:
    explicit TTempFolder(const QString& prefix = QStringLiteral("mirelo"));
    ~TTempFolder();

    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    bool Valid() const { return !FPath.isEmpty(); }
    // The folder's path, without a trailing '/'.
    const QString& Path() const { return FPath; }
    // The path of name inside the folder.
    QString FilePath(const QString& name) const { return FPath + u'/' + name; }

private:
    QString FPath;
};

} // namespace mirelo::platform
