// The zip archive operations of zip_archive.h over libzip. Only this folder
// includes libzip's header.

#include "platform/zip_archive.h"

#include "platform/disk_space.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/zip/libzip_api.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirelo::platform {

namespace {

// The library's functions; every operation checks that they loaded first.
const TLibzipApi& Zip() { return *LibzipApi(); }

constexpr int64_t kBlock = int64_t(256) << 10;

struct TArchiveCloser {
    void operator()(zip_t* archive) const { Zip().discard(archive); }
};
using TArchive = std::unique_ptr<zip_t, TArchiveCloser>;

struct TFileCloser {
    void operator()(zip_file_t* file) const { Zip().fclose(file); }
};
using TEntryFile = std::unique_ptr<zip_file_t, TFileCloser>;

TZipResult Failure(TZipError error, const QString& message, const QString& entry = {})
{
    TZipResult result;
    result.Error = error;
    result.Message = message;
    result.Entry = entry;
    if (error != TZipError::Cancelled)
        qCWarning(lcPlatform).noquote() << "zip:" << message << (entry.isEmpty() ? QString() : u'(' + entry + u')');
    return result;
}

// A failure to write, with the system's error number err.
TZipResult WriteFailure(int err, const QString& message, const QString& entry = {})
{
    TZipResult result = Failure(TZipError::Write,
        err ? QStringLiteral("%1: %2").arg(message, SystemErrorText(err)) : message, entry);
    result.SystemError = err;
    return result;
}

std::mutex gWriteFaultLock;
std::function<int(const QString&)>& WriteFault()
{
    static std::function<int(const QString&)> fault;
    return fault;
}

// The error a test asks the writing of entry to fail with; 0 for none.
int TestWriteFault(const QString& entry)
{
    std::lock_guard lock(gWriteFaultLock);
    return WriteFault() ? WriteFault()(entry) : 0;
}

std::function<TZipReadFault(const QString&)>& ReadFault()
{
    static std::function<TZipReadFault(const QString&)> fault;
    return fault;
}

// How a test asks the reading of the archive at path to fail; Error 0 for
// not at all.
TZipReadFault TestReadFault(const QString& path)
{
    std::lock_guard lock(gWriteFaultLock);
    return ReadFault() ? ReadFault()(path) : TZipReadFault {};
}

std::atomic<bool> gLibraryMissing { false };

// True when err tells that the file system holding folder can make no more
// files or folders: out of space, with no free inodes left (seen before the
// extraction's own files and folders are removed, which frees some again).
bool OutOfNames(int err, const QString& folder)
{
    return err == ENOSPC && GetDiskRoom(folder).FreeNames == 0;
}

// A file or folder that could not be made for want of inodes.
TZipResult NoNamesFailure(const QString& folder, const QString& entry = {})
{
    TZipResult result = Failure(TZipError::NoFileSlots,
        QStringLiteral("no more files or folders can be made on the file system of %1").arg(folder), entry);
    result.SystemError = ENOSPC;
    return result;
}

// The archive cannot be read on this machine (err: why).
TZipResult ReadFailure(int err, const QString& message, const QString& entry = {})
{
    TZipResult result
        = Failure(TZipError::Unreadable, QStringLiteral("%1: %2").arg(message, SystemErrorText(err)), entry);
    result.SystemError = err;
    return result;
}

// The archive's file, read through its own descriptor, so that what the
// system answers reaches libzip's errors as it is (ZIP_ER_READ with errno):
// a failed read is this machine's, not the archive's.
struct TFileSource {
    int Fd = -1;
    int64_t Size = 0;
    int64_t Offset = 0;
    TZipReadFault Fault; // a test's
    zip_error_t Error {};
};

// The system's error number of the last read of an archive file that failed
// on this thread (libzip calls its source on the thread that reads, and
// reports a failed read of an entry's data as a premature end of the file).
thread_local int tFailedRead = 0;

// Records a failed read (err) for libzip and for this thread.
zip_int64_t ReadFailed(TFileSource& source, int err)
{
    tFailedRead = err;
    Zip().error_set(&source.Error, ZIP_ER_READ, err);
    return -1;
}

zip_int64_t FileSourceCall(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* source = static_cast<TFileSource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        source->Offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const int64_t want = std::min<int64_t>(int64_t(std::min<zip_uint64_t>(length, INT64_MAX)),
            std::max<int64_t>(0, source->Size - source->Offset));
        if (source->Fault.Error && source->Offset <= source->Fault.At && source->Fault.At < source->Offset + want)
            return ReadFailed(*source, source->Fault.Error);
        int64_t done = 0;
        while (done < want) {
            const ssize_t n = ::pread(source->Fd, static_cast<char*>(data) + done, size_t(want - done),
                off_t(source->Offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return ReadFailed(*source, errno);
            if (n == 0)
                break;
            done += n;
        }
        source->Offset += done;
        return done;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        if (length < sizeof(zip_stat_t)) {
            Zip().error_set(&source->Error, ZIP_ER_INVAL, 0);
            return -1;
        }
        auto* st = static_cast<zip_stat_t*>(data);
        Zip().stat_init(st);
        st->size = zip_uint64_t(source->Size);
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return Zip().error_to_data(&source->Error, data, length);
    case ZIP_SOURCE_SEEK: {
        const zip_int64_t at = Zip().source_seek_compute_offset(
            zip_uint64_t(source->Offset), zip_uint64_t(source->Size), data, length, &source->Error);
        if (at < 0)
            return -1;
        source->Offset = at;
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return source->Offset;
    case ZIP_SOURCE_FREE:
        ::close(source->Fd);
        Zip().error_fini(&source->Error);
        delete source;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return Zip().source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
            ZIP_SOURCE_ERROR, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
    default:
        Zip().error_set(&source->Error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// The system's error number of a libzip error that this machine caused (a
// read of the archive's file that failed, memory that ran out), or 0 for one
// the archive's bytes caused. tFailedRead must have been cleared before the
// call that failed.
int LocalCause(const zip_error_t* error)
{
    if (tFailedRead)
        return tFailedRead;
    const int system = Zip().error_code_system(error);
    switch (Zip().error_code_zip(error)) {
    case ZIP_ER_READ:
    case ZIP_ER_OPEN:
    case ZIP_ER_TELL:
        return system ? system : EIO;
    case ZIP_ER_MEMORY:
        return ENOMEM;
    case ZIP_ER_ZLIB:
        return system == Z_MEM_ERROR ? ENOMEM : 0;
    default:
        return 0;
    }
}

// The archive from a file or from bytes (which must outlive it); a failure
// tells whether the archive or this machine is to blame.
TArchive OpenArchive(const QString* path, const QByteArray* data, std::optional<TZipResult>& failed)
{
    const QString name = path ? *path : QString();
    zip_error_t error;
    Zip().error_init(&error);
    zip_source_t* source = nullptr;
    if (path) {
        const TZipReadFault fault = TestReadFault(*path);
        if (fault.Error && fault.At < 0) {
            failed = ReadFailure(fault.Error, QStringLiteral("cannot open the archive"), name);
            return nullptr;
        }
        // Not blocking on a pipe: only a regular file is read.
        const int fd = ::open(QFile::encodeName(*path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            const int err = errno;
            if (fd >= 0)
                ::close(fd);
            // No archive there is none to read, rather than one this
            // machine cannot read.
            failed = err == ENOENT || err == ENOTDIR
                ? Failure(TZipError::Open, QStringLiteral("cannot open the archive: no such file"), name)
                : ReadFailure(err, QStringLiteral("cannot open the archive"), name);
            return nullptr;
        }
        if (!S_ISREG(st.st_mode)) {
            ::close(fd);
            failed = Failure(TZipError::Open, QStringLiteral("cannot open the archive: not a regular file"), name);
            return nullptr;
        }
        // libzip reads an empty file as an archive without entries; it is none.
        if (st.st_size == 0) {
            ::close(fd);
            failed = Failure(TZipError::Open, QStringLiteral("cannot open the archive: empty file"), name);
            return nullptr;
        }
        auto* state = new TFileSource { fd, int64_t(st.st_size), 0, fault, {} };
        Zip().error_init(&state->Error);
        source = Zip().source_function_create(&FileSourceCall, state, &error);
        if (!source) {
            ::close(fd);
            Zip().error_fini(&state->Error);
            delete state;
        }
    } else if (data->isEmpty()) {
        Zip().error_fini(&error);
        failed = Failure(TZipError::Open, QStringLiteral("cannot open the archive: empty data"));
        return nullptr;
    } else {
        source = Zip().source_buffer_create(data->constData(), zip_uint64_t(data->size()), 0, &error);
    }
    zip_t* archive = nullptr;
    tFailedRead = 0;
    if (source) {
        archive = Zip().open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!archive)
            Zip().source_free(source);
    }
    if (!archive) {
        const QString why = QString::fromUtf8(Zip().error_strerror(&error));
        if (const int err = LocalCause(&error))
            failed = ReadFailure(err, QStringLiteral("cannot read the archive"), name);
        else
            failed = Failure(TZipError::Open, QStringLiteral("cannot open the archive: %1").arg(why), name);
    }
    Zip().error_fini(&error);
    return TArchive(archive);
}

// One entry as checked before anything is written.
struct TEntryPlan {
    zip_uint64_t Index = 0;
    QString Name; // as stored
    QString Path; // relative, safe
    bool Folder = false;
    int64_t Size = 0;
    uint32_t Crc = 0;
};

struct TPlan {
    std::vector<TEntryPlan> Entries;
    int64_t TotalBytes = 0;
    int32_t Files = 0;
};

// A name as a disk that ignores letter case sees it (FAT, exFAT, NTFS, a
// folder of ext4 that folds case): composed, case-folded, without the
// trailing dots and blanks FAT and NTFS drop.
QString FoldedName(const QString& part)
{
    QString folded = part.normalized(QString::NormalizationForm_C).toCaseFolded();
    while (folded.endsWith(u'.') || folded.endsWith(u' '))
        folded.chop(1);
    return folded;
}

// The names of an archive's files and folders as one disk or another may
// see them: two names that are one on a disk that ignores letter case, or a
// file and a folder of one name, cannot both be put in place. Refusing them
// on every disk (rather than asking how the target folds, which no file
// system tells for every letter) keeps an archive's meaning the same
// wherever it is unpacked; the course's own names are looked up in any
// letter case anyway.
class TFoldedNames {
public:
    // The refusal, when path (a folder or a file) clashes with a name seen
    // before.
    std::optional<QString> Claim(const QString& path, bool folder)
    {
        QStringList folded;
        for (const QString& part : path.split(u'/'))
            folded.push_back(FoldedName(part));
        const auto [at, added] = FNames.try_emplace(folded.join(u'/'), path, folder);
        if (added || (at->second.first == path && folder && at->second.second))
            return std::nullopt;
        if (folder != at->second.second)
            return QStringLiteral("a file and a folder of one name");
        return QStringLiteral("two names that are one on a disk that ignores letter case");
    }
    // The same for the folders path lies in.
    std::optional<QString> ClaimFolders(const QString& path)
    {
        for (qsizetype slash = path.indexOf(u'/'); slash > 0; slash = path.indexOf(u'/', slash + 1))
            if (std::optional<QString> clash = Claim(path.left(slash), true))
                return clash;
        return std::nullopt;
    }

private:
    std::map<QString, std::pair<QString, bool>> FNames;
};

// True when the top of an entry's path is a name the extraction keeps for
// its own files in the target folder (its mark, the mark's temporary file,
// its private folders): an entry of that name would be taken for them.
bool ExtractionsOwnName(const QString& path)
{
    return FoldedName(path.section(u'/', 0, 0)).startsWith(QStringLiteral(".unzip-"));
}

// Checks every entry's name, kind and size; a refusal fails the archive.
std::optional<TZipResult> PlanEntries(zip_t* archive, const TZipLimits& limits, TPlan& plan)
{
    const zip_int64_t count = Zip().get_num_entries(archive, 0);
    if (count < 0)
        return Failure(TZipError::Open, QStringLiteral("cannot count the archive's entries"));
    if (count > limits.MaxEntries)
        return Failure(TZipError::TooManyEntries, QStringLiteral("%1 entries, more than %2").arg(count).arg(limits.MaxEntries));
    std::set<QString> paths;
    TFoldedNames folded;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_t st;
        Zip().stat_init(&st);
        if (Zip().stat_index(archive, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE)
            || !(st.valid & ZIP_STAT_CRC))
            return Failure(TZipError::Open, QStringLiteral("entry %1 cannot be read").arg(i));
        TEntryPlan entry;
        entry.Index = i;
        entry.Name = QString::fromUtf8(st.name);
        const std::optional<QString> path = SafeZipEntryPath(entry.Name);
        if (!path)
            return Failure(TZipError::UnsafeEntry, QStringLiteral("entry name leaves the folder"), entry.Name);
        entry.Path = *path;
        entry.Folder = entry.Name.endsWith(u'/') || entry.Name.endsWith(u'\\');
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (Zip().file_get_external_attributes(archive, i, 0, &system, &attributes) == 0) {
            if (system == ZIP_OPSYS_UNIX) {
                const mode_t type = mode_t(attributes >> 16) & S_IFMT;
                if (type == S_IFDIR)
                    entry.Folder = true;
                else if (type != 0 && type != S_IFREG)
                    return Failure(TZipError::UnsafeEntry,
                        type == S_IFLNK ? QStringLiteral("entry is a symbolic link")
                                        : QStringLiteral("entry is a device, pipe or socket"),
                        entry.Name);
            } else if (attributes & 0x10) {
                entry.Folder = true; // the DOS folder attribute
            }
        }
        if (!entry.Folder && !paths.insert(entry.Path).second)
            return Failure(TZipError::Corrupt, QStringLiteral("file entry appears twice"), entry.Name);
        if (ExtractionsOwnName(entry.Path))
            return Failure(TZipError::UnsafeEntry, QStringLiteral("a name the extraction keeps for its own files"),
                entry.Name);
        if (std::optional<QString> clash = folded.ClaimFolders(entry.Path); clash
            || (clash = folded.Claim(entry.Path, entry.Folder)))
            return Failure(TZipError::UnsafeEntry, *clash, entry.Name);
        if (entry.Folder && st.size > 0)
            return Failure(TZipError::Corrupt, QStringLiteral("folder entry holds data"), entry.Name);
        if (st.size > zip_uint64_t(limits.MaxTotalBytes) || plan.TotalBytes + int64_t(st.size) > limits.MaxTotalBytes)
            return Failure(TZipError::TooLarge,
                QStringLiteral("the files hold more than %1 bytes").arg(limits.MaxTotalBytes), entry.Name);
        entry.Size = int64_t(st.size);
        entry.Crc = st.crc;
        plan.TotalBytes += entry.Size;
        if (!entry.Folder)
            ++plan.Files;
        plan.Entries.push_back(std::move(entry));
    }
    return std::nullopt;
}

// What the planned entries hold: their files, and the folders they go in.
TZipContents ContentsOf(const TPlan& plan)
{
    TZipContents contents;
    std::set<QString> folders;
    auto addFolders = [&folders](QString path) {
        for (qsizetype slash; (slash = path.lastIndexOf(u'/')) > 0;) {
            path.truncate(slash);
            if (!folders.insert(path).second)
                break;
        }
    };
    for (const TEntryPlan& entry : plan.Entries) {
        if (entry.Folder) {
            if (folders.insert(entry.Path).second)
                addFolders(entry.Path);
            continue;
        }
        contents.Files.push_back({ entry.Path, entry.Size });
        addFolders(entry.Path);
    }
    contents.Folders = int32_t(folders.size());
    return contents;
}

// Reads an entry whole, handing each block to sink; checks size and CRC-32.
template<typename Sink>
std::optional<TZipResult> ReadEntry(zip_t* archive, const TEntryPlan& entry, std::vector<char>& buffer,
    const std::atomic<bool>* cancel, Sink sink)
{
    tFailedRead = 0;
    TEntryFile file(Zip().fopen_index(archive, entry.Index, 0));
    if (!file) {
        if (const int err = LocalCause(Zip().get_error(archive)))
            return ReadFailure(err, QStringLiteral("cannot read the archive"), entry.Name);
        return Failure(TZipError::Corrupt, QString::fromUtf8(Zip().strerror(archive)), entry.Name);
    }
    int64_t total = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        if (cancel && cancel->load())
            return Failure(TZipError::Cancelled, QStringLiteral("cancelled"), entry.Name);
        const zip_int64_t n = Zip().fread(file.get(), buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) {
            if (const int err = LocalCause(Zip().file_get_error(file.get())))
                return ReadFailure(err, QStringLiteral("cannot read the archive"), entry.Name);
            return Failure(TZipError::Corrupt, QString::fromUtf8(Zip().file_strerror(file.get())), entry.Name);
        }
        if (n == 0)
            break;
        total += n;
        if (total > entry.Size)
            return Failure(TZipError::Corrupt, QStringLiteral("more data than the entry states"), entry.Name);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), uInt(n));
        errno = 0;
        if (!sink(buffer.data(), int64_t(n)))
            return WriteFailure(errno, QStringLiteral("cannot write the file"), entry.Name);
    }
    if (total != entry.Size || uint32_t(crc) != entry.Crc)
        return Failure(TZipError::Corrupt, QStringLiteral("size or CRC does not match"), entry.Name);
    return std::nullopt;
}

// Makes the folders of relative path rel below root, refusing anything in the
// way that is not a real folder (a link among them would lead outside).
// failedAt, when given, gets the folder that could not be made, and errno
// ENOTDIR tells that something else stands there.
bool MakeFolders(const QString& root, const QString& rel, QString* failedAt = nullptr)
{
    QString path = root;
    for (const QString& part : rel.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
        if (failedAt)
            *failedAt = path;
        const QByteArray native = QFile::encodeName(path);
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0) {
            if (errno != ENOENT || (::mkdir(native.constData(), 0755) != 0 && errno != EEXIST))
                return false;
            // Made, or made meanwhile; a file system that folds names may
            // have taken it for a file of another name.
            if (::lstat(native.constData(), &st) != 0)
                return false;
        }
        if (!S_ISDIR(st.st_mode)) {
            if (failedAt)
                errno = ENOTDIR;
            return false;
        }
    }
    return true;
}

// True when err, met while an entry's file or folder was made in the private
// folder, may be the name's: the file system refuses it (too long, a
// character it cannot hold; some answer that as a permission) or takes it
// for a name made before.
bool MayBeTheName(int err)
{
    switch (err) {
    case EPERM:
    case EACCES:
    case EINVAL:
    case ENAMETOOLONG:
    case EILSEQ:
    case EEXIST:
    case EISDIR:
    case ENOTDIR:
        return true;
    default:
        return false;
    }
}

// True when a file of a plain name can be made in folder (it is made and
// removed again): what failed there was the name, not the folder.
bool TakesPlainName(const QString& folder)
{
    for (int i = 0; i < 8; ++i) {
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/p%1").arg(i));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(path.constData());
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// An entry the target's file system cannot hold as the archive names it.
TZipResult NotHeldFailure(int err, const QString& folder, const QString& entry)
{
    TZipResult result = Failure(TZipError::NotHeld,
        QStringLiteral("the file system of %1 cannot hold the entry: %2").arg(folder, SystemErrorText(err)), entry);
    result.SystemError = err;
    return result;
}

QString ParentOf(const QString& rel)
{
    const qsizetype slash = rel.lastIndexOf(u'/');
    return slash < 0 ? QString() : rel.left(slash);
}

// Removes the private folder on every path.
class TStaging {
public:
    explicit TStaging(const QString& folder)
    {
        QByteArray pattern = QFile::encodeName(folder + QStringLiteral("/.unzip-XXXXXX"));
        if (::mkdtemp(pattern.data()))
            FPath = QFile::decodeName(pattern);
    }
    ~TStaging()
    {
        if (!FPath.isEmpty())
            QDir(FPath).removeRecursively();
    }
    const QString& Path() const { return FPath; }

private:
    QString FPath;
};

TZipResult Extract(zip_t* archive, const QString& folderIn, const TZipLimits& limits, const std::atomic<bool>* cancel)
{
    TPlan plan;
    if (auto refused = PlanEntries(archive, limits, plan))
        return *refused;
    const QString folder = QDir::cleanPath(QFileInfo(folderIn).absoluteFilePath());
    errno = 0;
    if (!QDir().mkpath(folder))
        return WriteFailure(errno, QStringLiteral("cannot make the folder %1").arg(folder));
    const TZipContents contents = ContentsOf(plan);
    const TDiskRoom room = GetDiskRoom(folder);
    const int64_t needed = contents.BytesOnDisk(room.BlockSize);
    // Free space that cannot be told: the writes tell.
    if (room.FreeBytes >= 0 && room.FreeBytes - limits.SpareBytes < needed)
        return Failure(TZipError::NoSpace,
            QStringLiteral("%1 bytes needed, %2 free in %3").arg(needed).arg(room.FreeBytes).arg(folder));
    if (room.FreeNames >= 0 && room.FreeNames < contents.NamesOnDisk())
        return Failure(TZipError::NoFileSlots,
            QStringLiteral("%1 files and folders to make, room for %2 in %3")
                .arg(contents.NamesOnDisk())
                .arg(room.FreeNames)
                .arg(folder));
    // A failure to make a file or folder (its private folder there or not).
    auto writeFailure = [&folder](int err, const QString& message, const QString& entry = {}) {
        return OutOfNames(err, folder) ? NoNamesFailure(folder, entry) : WriteFailure(err, message, entry);
    };

    TStaging staging(folder);
    if (staging.Path().isEmpty())
        return writeFailure(errno, QStringLiteral("cannot make a private folder in %1").arg(folder));

    // A file or folder of an entry that could not be made in the private
    // folder (which holds nothing but the archive's own names): the name's
    // fault when a plain name can be made in the same folder, else this
    // machine's.
    auto entryFailure
        = [&](int err, const QString& where, const QString& message, const TEntryPlan& entry) -> TZipResult {
        if (MayBeTheName(err) && TakesPlainName(QFileInfo(where).path()))
            return NotHeldFailure(err, folder, entry.Name);
        return writeFailure(err, message, entry.Name);
    };
    std::vector<char> buffer(static_cast<size_t>(kBlock));
    for (const TEntryPlan& entry : plan.Entries) {
        if (cancel && cancel->load())
            return Failure(TZipError::Cancelled, QStringLiteral("cancelled"));
        errno = 0;
        QString failedAt;
        if (!MakeFolders(staging.Path(), entry.Folder ? entry.Path : ParentOf(entry.Path), &failedAt))
            return entryFailure(errno, failedAt, QStringLiteral("cannot make the entry's folder"), entry);
        if (entry.Folder)
            continue;
        const QString staged = staging.Path() + u'/' + entry.Path;
        // Something there already is another of the archive's names, as
        // this file system sees them (it folds names its own way).
        struct stat st {};
        if (::lstat(QFile::encodeName(staged).constData(), &st) == 0)
            return NotHeldFailure(EEXIST, folder, entry.Name);
        TFileHandle file;
        if (!file.Open(staged, { TOpenAccess::Create, true }))
            return entryFailure(errno, staged, QStringLiteral("cannot make the file"), entry);
        const int fault = TestWriteFault(entry.Path);
        std::optional<TZipResult> failed
            = ReadEntry(archive, entry, buffer, cancel, [&file, fault](const char* data, int64_t size) {
                  if (fault) {
                      errno = fault;
                      return false;
                  }
                  return file.WriteAll(data, size) == size;
              });
        errno = 0;
        const bool synced = failed || file.Sync();
        const int syncError = errno;
        file.Close();
        // A file larger than the file system takes (FAT's 4 GiB).
        if (failed && failed->Error == TZipError::Write && failed->SystemError == EFBIG)
            return NotHeldFailure(EFBIG, folder, entry.Name);
        if (failed)
            return *failed;
        if (!synced)
            return WriteFailure(syncError, QStringLiteral("cannot push the file to the disk"), entry.Name);
    }

    // Everything is good: move it into place, the mark on the disk first
    // (written through and named in the folder on the disk), so that a move
    // cut short leaves it.
    const QString mark = folder + u'/' + QString::fromUtf16(ZipUnfinishedMarkName);
    if (!SaveFileAtomic(mark, {}))
        return writeFailure(errno, QStringLiteral("cannot write the mark of an unfinished extraction"));
    TZipResult result;
    // A failure before the first file moved leaves the folder as it was.
    auto failed = [&](const QString& message, const QString& entry) {
        const TZipResult failure = writeFailure(errno, message, entry);
        if (result.Files == 0 && QFile::remove(mark))
            SyncToDisk(folder, true);
        return failure;
    };
    std::set<QString> touched { folder };
    for (const TEntryPlan& entry : plan.Entries) {
        const QString parent = entry.Folder ? entry.Path : ParentOf(entry.Path);
        errno = 0;
        if (!MakeFolders(folder, parent))
            return failed(QStringLiteral("something that is no folder is in the way"), entry.Name);
        if (entry.Folder)
            continue;
        const QString from = staging.Path() + u'/' + entry.Path;
        const QString to = folder + u'/' + entry.Path;
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
            return failed(QStringLiteral("cannot put the file in place"), entry.Name);
        touched.insert(parent.isEmpty() ? folder : folder + u'/' + parent);
        ++result.Files;
        result.Bytes += entry.Size;
    }
    bool synced = true;
    for (const QString& path : touched)
        synced = SyncToDisk(path, true) && synced;
    // The mark goes only once every new name is on the disk.
    if (!synced || !QFile::remove(mark) || !SyncToDisk(folder, true))
        return WriteFailure(errno, QStringLiteral("cannot put the files on the disk"));
    return result;
}

TZipResult Verify(zip_t* archive, const QString& folderIn, const TZipLimits& limits)
{
    TPlan plan;
    if (auto refused = PlanEntries(archive, limits, plan))
        return *refused;
    const QString folder = QDir::cleanPath(QFileInfo(folderIn).absoluteFilePath());
    TZipResult result;
    std::vector<char> buffer(static_cast<size_t>(kBlock));
    for (const TEntryPlan& entry : plan.Entries) {
        if (entry.Folder)
            continue;
        const QString path = folder + u'/' + entry.Path;
        // Only a regular file is opened (a pipe would block the open).
        struct stat st {};
        TFileHandle file;
        bool same = ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)
            && int64_t(st.st_size) == entry.Size && file.Open(path, { TOpenAccess::Read, true });
        if (same) {
            uLong crc = crc32(0L, Z_NULL, 0);
            int64_t total = 0;
            for (int64_t n; (n = file.ReadAll(buffer.data(), int64_t(buffer.size()))) > 0;) {
                total += n;
                crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), uInt(n));
            }
            same = total == entry.Size && uint32_t(crc) == entry.Crc;
        }
        if (same) {
            ++result.Files;
            result.Bytes += entry.Size;
        } else {
            result.Mismatched.push_back(entry.Path);
        }
    }
    if (!result.Mismatched.isEmpty()) {
        result.Error = TZipError::Mismatch;
        result.Message = QStringLiteral("%1 files missing or different").arg(result.Mismatched.size());
        result.Entry = result.Mismatched.front();
    }
    return result;
}

bool LibraryThere() { return !gLibraryMissing.load() && LibzipApi(); }

template<typename Work>
TZipResult WithArchive(const QString* path, const QByteArray* data, Work work)
{
    if (!LibraryThere())
        return Failure(TZipError::NoLibrary, QStringLiteral("cannot open the archive: libzip is not available"),
            path ? *path : QString());
    std::optional<TZipResult> failed;
    TArchive archive = OpenArchive(path, data, failed);
    if (!archive)
        return *failed;
    return work(archive.get());
}

} // namespace

int64_t TZipContents::BytesOnDisk(int64_t blockSize) const
{
    const int64_t block = std::max<int64_t>(1, blockSize);
    int64_t bytes = (2 * int64_t(Folders) + 1) * block;
    for (const TZipFile& file : Files)
        bytes += WholeBlocks(file.Size, block);
    return bytes;
}

int64_t TZipContents::NamesOnDisk() const { return int64_t(Files.size()) + 2 * int64_t(Folders) + 3; }

TZipResult ListZip(const QString& archivePath, TZipContents& contents, const TZipLimits& limits)
{
    contents = {};
    return WithArchive(&archivePath, nullptr, [&](zip_t* archive) {
        TPlan plan;
        if (auto refused = PlanEntries(archive, limits, plan))
            return *refused;
        contents = ContentsOf(plan);
        TZipResult result;
        result.Files = plan.Files;
        result.Bytes = plan.TotalBytes;
        return result;
    });
}

bool ZipExtractionUnfinished(const QString& folder)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(folder + u'/' + QString::fromUtf16(ZipUnfinishedMarkName)).constData(), &st) == 0;
}

void RemoveZipLeftovers(const QString& folder)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.unzip-[A-Za-z0-9]{6}$"));
    for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString path = folder + u'/' + name;
        struct stat st {};
        // A folder of the extraction's own making; never a link's target.
        if (!pattern.match(name).hasMatch() || ::lstat(QFile::encodeName(path).constData(), &st) != 0
            || !S_ISDIR(st.st_mode))
            continue;
        if (QDir(path).removeRecursively())
            qCInfo(lcPlatform) << "zip: removed the private folder of an extraction cut short:" << path;
        else
            qCWarning(lcPlatform) << "zip: cannot remove the private folder of an extraction cut short:" << path;
    }
}

void SetZipWriteFaultForTesting(std::function<int(const QString& entry)> fault)
{
    std::lock_guard lock(gWriteFaultLock);
    WriteFault() = std::move(fault);
}

void SetZipReadFaultForTesting(std::function<TZipReadFault(const QString& archive)> fault)
{
    std::lock_guard lock(gWriteFaultLock);
    ReadFault() = std::move(fault);
}

void SetZipLibraryMissingForTesting(bool missing) { gLibraryMissing = missing; }

TZipResult ExtractZip(const QString& archivePath, const QString& folder, const TZipLimits& limits,
    const std::atomic<bool>* cancel)
{
    return WithArchive(&archivePath, nullptr, [&](zip_t* a) { return Extract(a, folder, limits, cancel); });
}

TZipResult ExtractZipData(const QByteArray& archive, const QString& folder, const TZipLimits& limits,
    const std::atomic<bool>* cancel)
{
    return WithArchive(nullptr, &archive, [&](zip_t* a) { return Extract(a, folder, limits, cancel); });
}

TZipResult VerifyZip(const QString& archivePath, const QString& folder, const TZipLimits& limits)
{
    return WithArchive(&archivePath, nullptr, [&](zip_t* a) { return Verify(a, folder, limits); });
}

TZipResult VerifyZipData(const QByteArray& archive, const QString& folder, const TZipLimits& limits)
{
    return WithArchive(nullptr, &archive, [&](zip_t* a) { return Verify(a, folder, limits); });
}

QByteArray BuildZip(const std::vector<TZipEntry>& entries)
{
    if (!LibraryThere())
        return {};
    zip_error_t error;
    Zip().error_init(&error);
    zip_source_t* target = Zip().source_buffer_create(nullptr, 0, 0, &error);
    Zip().error_fini(&error);
    if (!target)
        return {};
    Zip().source_keep(target);
    QByteArray bytes;
    bool ok = false;
    if (zip_t* archive = Zip().open_from_source(target, ZIP_TRUNCATE, nullptr)) {
        ok = true;
        for (const TZipEntry& entry : entries) {
            const QByteArray name = entry.Name.toUtf8();
            if (entry.Name.endsWith(u'/')) {
                ok = Zip().dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8) >= 0;
            } else {
                zip_source_t* source
                    = Zip().source_buffer(archive, entry.Data.constData(), zip_uint64_t(entry.Data.size()), 0);
                ok = source && Zip().file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) >= 0;
                if (source && !ok)
                    Zip().source_free(source);
            }
            if (!ok)
                break;
        }
        if (ok)
            ok = Zip().close(archive) == 0;
        if (!ok)
            Zip().discard(archive);
    }
    zip_stat_t st;
    Zip().stat_init(&st);
    if (ok && Zip().source_open(target) == 0) {
        if (Zip().source_stat(target, &st) == 0 && (st.valid & ZIP_STAT_SIZE)
            && st.size < zip_uint64_t(std::numeric_limits<int>::max())) {
            bytes.resize(qsizetype(st.size));
            if (Zip().source_read(target, bytes.data(), st.size) != zip_int64_t(st.size))
                bytes.clear();
        }
        Zip().source_close(target);
    }
    Zip().source_free(target);
    if (!ok)
        qCWarning(lcPlatform) << "zip: the archive could not be written";
    return bytes;
}

} // namespace mirelo::platform
