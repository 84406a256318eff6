#pragma once

// Zip archives: extracting one into a folder, checking a folder against one,
// and writing one (our own course volumes and test archives).
//
// Extraction treats the archive as hostile. Before anything is written, every
// entry is checked: its name must stay inside the folder (no absolute names,
// drive letters or ".." components; backslashes count as separators), it must
// be a plain file or a folder (symbolic links, devices, pipes and sockets are
// refused), no two of its names may be one on a disk that ignores letter case
// (nor a file and a folder share a name), no name at the top may be one the
// extraction keeps for its own files (".unzip-" and what follows), the entries
// must be few enough and their total size within the cap, and the folder's
// file system must have room for them: for their bytes,
// each file taking whole blocks, and for as many new files and folders (its
// free inodes) as the extraction makes (room that cannot be told is left to
// the writes). Any refusal fails the whole archive and writes nothing. The
// files are then extracted into a private folder made inside the target
// folder, each checked against its stated size and CRC-32 and pushed to the
// disk (a name the folder's file system cannot hold, or takes for one made
// before, fails the archive there: NotHeld), and only when all of them are
// good are they moved into place
// (replacing files of the same names). The private folder is removed on every
// path. While the files are moved, a mark (ZipUnfinishedMarkName) stands in
// the folder, written to the disk before the first move and removed once the
// last one is there: a folder an extraction left half filled (the power cut,
// the stick pulled) shows it.
//
// Everything here runs on the calling thread; a cancel flag lets a worker
// thread's owner stop an extraction between blocks.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace mirelo::platform {

struct TZipLimits {
    // Files and folders in one archive.
    int32_t MaxEntries = 20000;
    // The extracted size of all files together.
    int64_t MaxTotalBytes = int64_t(4) << 30;
    // Free space left over on the target's file system after extracting.
    int64_t SpareBytes = int64_t(1) << 20;
};

// What the archive is to blame for (Open, Corrupt, UnsafeEntry,
// TooManyEntries, TooLarge, NotHeld) and what this machine is (Unreadable,
// NoLibrary, NoSpace, NoFileSlots, Write) are told apart: an archive that
// cannot be read here is not known to be damaged.
enum class TZipError {
    None = 0,
    Open, // not a zip archive we can read (or truncated)
    Corrupt, // an entry's data is damaged (bad size, CRC or compression)
    // A name leaving the folder, a link or a device, two names that are one
    // on a disk that ignores letter case, a file and a folder of one name, a
    // name the extraction keeps for its own files.
    UnsafeEntry,
    TooManyEntries,
    TooLarge, // over MaxTotalBytes
    NoSpace, // the file system has no room for the files
    // The file system can hold no more files and folders (its inodes are used
    // up), seen before anything was written or when a file or folder could
    // not be made for want of them.
    NoFileSlots,
    Write, // a file or folder could not be made or put in place (SystemError says why)
    Mismatch, // verification: a file is missing or differs
    Cancelled,
    // The folder's file system cannot hold an entry as the archive has it: a
    // name too long or of characters it refuses, a name it takes for one made
    // before (it folds letter case its own way), a file larger than it takes.
    // Found in the private folder: nothing was put in place. Entry names it.
    NotHeld,
    // The archive cannot be read on this machine now (SystemError says why:
    // its mode, too many open files, too little memory (ENOMEM), a read
    // error): nothing is known about what it holds.
    Unreadable,
    // libzip cannot be loaded.
    NoLibrary,
};

struct TZipResult {
    TZipError Error = TZipError::None;
    QString Message;
    // The entry the error concerns, when there is one.
    QString Entry;
    // Files extracted or verified, and their bytes.
    int32_t Files = 0;
    int64_t Bytes = 0;
    // Write, NotHeld, Unreadable: the system's error number, when there was
    // one (ENOSPC: the disk filled while the files were written).
    int SystemError = 0;
    // Verification: every file entry that is missing or differs.
    QStringList Mismatched;
    bool Ok() const { return Error == TZipError::None; }
};

// The files an archive holds, read from its directory alone.
struct TZipFile {
    QString Path; // relative, safe ('/' between components)
    int64_t Size = 0;
};
struct TZipContents {
    std::vector<TZipFile> Files;
    // The folders the files go in (folder entries among them), the target
    // folder not counted.
    int32_t Folders = 0;

    // The bytes extracting them takes on a file system of blocks of
    // blockSize bytes: every file and folder in whole blocks, the folders
    // twice (made in the private folder and in place), and the private folder.
    int64_t BytesOnDisk(int64_t blockSize) const;
    // The files and folders (inodes) extracting them makes at most at once:
    // every file, every folder twice, the private folder and the mark with its
    // temporary file.
    int64_t NamesOnDisk() const;
};

// Reads the archive's directory and checks every entry as an extraction does
// before it writes anything (names, kinds, counts, total size: every refusal
// but for room); Ok when they pass, with contents filled (Files and Bytes of
// the answer count the files).
TZipResult ListZip(const QString& archivePath, TZipContents& contents, const TZipLimits& limits = {});

// Extracts an archive file, or archive bytes, into folder (which is made when
// missing). The answer says what went wrong; Ok only when every file is in
// place.
TZipResult ExtractZip(const QString& archivePath, const QString& folder, const TZipLimits& limits = {},
    const std::atomic<bool>* cancel = nullptr);
TZipResult ExtractZipData(const QByteArray& archive, const QString& folder, const TZipLimits& limits = {},
    const std::atomic<bool>* cancel = nullptr);

// The mark of an extraction whose files are not all moved into place yet.
inline constexpr char16_t ZipUnfinishedMarkName[] = u".unzip-unfinished";
// True when folder holds that mark.
bool ZipExtractionUnfinished(const QString& folder);
// Removes from folder the private folders (".unzip-" and six letters or
// digits) of extractions that were cut short; only where no extraction into
// folder runs.
void RemoveZipLeftovers(const QString& folder);

// Tests make the writing of extracted files fail: fault gets the entry's
// relative path and answers the system's error number to fail its writing
// with (0: written). An empty function restores the real writing.
void SetZipWriteFaultForTesting(std::function<int(const QString& entry)> fault);

// Tests make reading an archive file fail as the system would: fault gets
// the archive's path and answers where and how: opening it fails with Error
// when At is negative, a read of the byte at At fails with Error (a bad
// block); Error 0 reads it as it is. An empty function restores the real
// reading.
struct TZipReadFault {
    int64_t At = -1;
    int Error = 0;
};
void SetZipReadFaultForTesting(std::function<TZipReadFault(const QString& archive)> fault);

// Tests take libzip away (true), as when it cannot be loaded, and give it
// back (false).
void SetZipLibraryMissingForTesting(bool missing);

// Checks that every file entry of the archive is in folder as a regular file
// of the entry's size and CRC-32; folder entries are skipped. Mismatch lists
// the files that are missing or differ.
TZipResult VerifyZip(const QString& archivePath, const QString& folder, const TZipLimits& limits = {});
TZipResult VerifyZipData(const QByteArray& archive, const QString& folder, const TZipLimits& limits = {});

// The relative path an entry name stands for inside the folder ('/' between
// components, no "." or empty components, no trailing '/'), or nothing when
// the name is empty or would leave the folder.
std::optional<QString> SafeZipEntryPath(const QString& name);

struct TZipEntry {
    QString Name; // '/' between components; a folder's name ends with '/'
    QByteArray Data;
};

// Writes the entries as a zip archive (deflated), replacing path atomically;
// false when it could not.
bool WriteZip(const QString& path, const std::vector<TZipEntry>& entries);
// The same archive as bytes; empty when it could not be made.
QByteArray BuildZip(const std::vector<TZipEntry>& entries);

} // namespace mirelo::platform
