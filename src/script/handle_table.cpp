/*
 * Keeps the objects a scene's scripts reach by number: open files, directory searches, arrays and
 * data buffers are owned in FList, and FIDList holds each object's handle at the same index. Add
 * hands out the smallest unused positive handle not below the table's count, and charges the
 * object's bytes to FMemory when one is set; Delete and Clear give those bytes back. File names
 * pass IsAcceptableScriptName and ResolveScriptFileName, which keep them relative and under the
 * given roots, and every byte written is charged against FWriteQuota until Clear resets the count.
 * Add never hands out 0, so 0 is the failure result of every function that makes a handle.
 */
#include "script/handle_table.h"

#include "platform/arith.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/stream.h"
#include "script/script_caps.h"
#include "script/script_log.h"
#include "script/script_memory.h"
#include "script/script_pictures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <exception>

namespace mirelo {

namespace {

// A file a script opened.
class TVXScriptFile final : public TVXHandleObject {
public:
    // The name is the resolved path, used in the read log lines.
    TVXScriptFile(std::unique_ptr<TFileStream> stream, QString name)
        : FStream(std::move(stream))
        , FName(std::move(name))
    {
    }
    TFileStream& Stream() const { return *FStream; }
    const QString& Name() const { return FName; }

private:
    std::unique_ptr<TFileStream> FStream;
    QString FName;
};

void RefuseName(const QString& name, const char* why)
{
    // Zero characters become '?' in the log line.
    LogScriptRefusal(QStringLiteral("script file name \"%1\" (%2)").arg(QString(name).replace(QChar(0), u'?'), QLatin1String(why)),
                     QString(), 0);
}

// The checks before the resolver: relative names only, no drive letter, no "..".
bool IsAcceptableScriptName(const QString& name)
{
    if (name.isEmpty()) {
        RefuseName(name, "empty");
        return false;
    }
    if (name.contains(QChar(0))) {
        RefuseName(name, "zero character");
        return false;
    }
    // Backslashes count as separators, so "a\b.txt" is checked as a/b.txt and "\x" counts as
    // absolute.
    QString n = name;
    n.replace(u'\\', u'/');
    if (n.startsWith(u'/')) {
        RefuseName(name, "absolute path");
        return false;
    }
    // Any second character ':' counts as a drive, as in c:x.
    if (n.size() >= 2 && n[1] == u':') {
        RefuseName(name, "drive letter");
        return false;
    }
    const QStringList parts = n.split(u'/', Qt::SkipEmptyParts);
    // Only a whole ".." segment is refused: "a/../b" is refused, "..x" is not. Empty segments, as
    // in "a//b", are skipped.
    if (parts.contains(QStringLiteral(".."))) {
        RefuseName(name, "parent folder");
        return false;
    }
    return true;
}

// The date-time number of a file time (local time).
TDateTime DateTimeOf(const QDateTime& time)
{
    if (!time.isValid())
        return 0;
    const QDateTime local = time.toLocalTime();
    const QDate d = local.date();
    // The day number comes from TryEncodeDate, plus the fraction of the day: 18:00 adds 64,800,000
    // / 86,400,000 = 0.75. An invalid time or a date that cannot be encoded gives 0.
    TDateTime day = 0;
    if (!platform::TryEncodeDate(d.year(), d.month(), d.day(), day))
        return 0;
    const QTime t = local.time();
    return day + (t.msecsSinceStartOfDay() / 86'400'000.0);
}

void LogRead(const char* what, const QString& file, int64_t offset, int64_t count)
{
    LogScriptRefusal(QLatin1String(what), file, offset, count);
}

} // namespace

std::optional<QString> ResolveScriptFileName(const QString& name, const QStringList& roots, bool mustExist)
{
    if (!IsAcceptableScriptName(name))
        return std::nullopt;
    // Only non-empty absolute roots count.
    QStringList usable;
    for (const QString& r : roots)
        if (!r.isEmpty() && QDir::isAbsolutePath(r))
            usable.append(r);
    if (usable.isEmpty()) {
        RefuseName(name, "no folder for script files");
        return std::nullopt;
    }
    std::optional<QString> first;
    for (int i = 0; i < usable.size(); ++i) {
        auto resolved = platform::ResolveContentPath(name, usable[i], usable);
        if (!resolved) {
            // The first root decides acceptance: if the name does not resolve under it, no other
            // root is tried.
            if (i == 0) {
                RefuseName(name, "outside the script folders");
                return std::nullopt;
            }
            continue;
        }
        // first is always the first root's path, since a miss there has already returned.
        if (!first)
            first = resolved;
        // Without mustExist that path is returned at once. With mustExist the first root where the
        // file exists wins, and when none has it the first root's path is returned. Example: roots
        // data and vol, with a.txt only under vol, gives vol/a.txt; with a.txt under neither, it
        // gives data/a.txt.
        if (!mustExist || QFileInfo(*resolved).exists())
            return mustExist ? resolved : first;
    }
    return first;
}

TVXObjectManager::TVXObjectManager()
    : FPictures(std::make_unique<TScriptPictures>())
{
}

TVXObjectManager::~TVXObjectManager() = default;

// ---- handles ---------------------------------------------------------------

int32_t TVXObjectManager::Add(std::unique_ptr<TVXHandleObject> object)
{
    // Every refusal returns 0, and the object, owned by the parameter, is destroyed on return.
    if (!object)
        return 0;
    if (Count() >= kMaxScriptHandles) {
        LogScriptRefusal(QStringLiteral("script handle beyond the table's limit"), QString(), 0, Count());
        return 0;
    }
    // FMemory is optional; without one nothing is counted.
    if (FMemory && !FMemory->Take(object->HeldBytes(), "a script array or buffer"))
        return 0;
    FList.push_back(std::move(object));
    // NewID runs before FIDList gets the new handle, so it checks only handles already in use.
    const int32_t id = NewID();
    FIDList.push_back(id);
    return id;
}

int32_t TVXObjectManager::NewID() const
{
    // Starts at the table's count, at least 1, and steps past handles in use, so handles are
    // positive and unique within the table.
    int32_t id = std::max(Count(), 1);
    while (std::find(FIDList.begin(), FIDList.end(), id) != FIDList.end())
        ++id;
    return id;
}

void TVXObjectManager::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    // Taken out first, so that the object's destructor sees a consistent table.
    std::unique_ptr<TVXHandleObject> object = std::move(FList[size_t(index)]);
    // FIDList stays parallel to FList: both lose the same index.
    FList.erase(FList.begin() + index);
    FIDList.erase(FIDList.begin() + index);
    // The memory is given back before the object is destroyed at the end of the function.
    if (FMemory && object)
        FMemory->Give(object->HeldBytes());
}

void TVXObjectManager::Clear()
{
    // The table is emptied before any object is touched. Files are then flushed and memory given
    // back, and the objects are destroyed when the local vector goes out of scope.
    std::vector<std::unique_ptr<TVXHandleObject>> objects;
    objects.swap(FList);
    FIDList.clear();
    for (auto& object : objects) {
        if (auto* file = dynamic_cast<TVXScriptFile*>(object.get()))
            file->Stream().Flush();
        if (FMemory)
            FMemory->Give(object->HeldBytes());
    }
    FPictures->Clear();
    // The quota counts afresh, and its refusal may be logged again.
    FWritten = 0;
    FWriteQuotaLogged = false;
}

bool TVXObjectManager::TakeWrite(TFileStream& s, int64_t n)
{
    // Writing past the end also charges the gap it fills: with size 100 and position 150, writing
    // 10 bytes charges 60. The refusal is logged only once until Clear.
    const int64_t gap = std::max<int64_t>(s.Position() - s.Size(), 0);
    const int64_t bytes = n + gap;
    if (bytes <= FWriteQuota - FWritten) {
        FWritten += bytes;
        return true;
    }
    if (!FWriteQuotaLogged) {
        FWriteQuotaLogged = true;
        LogScriptRefusal(QStringLiteral("script file writes beyond the scene's quota refused"), QString(),
                         s.Position(), FWriteQuota);
    }
    return false;
}

TVXHandleObject* TVXObjectManager::GetObjects(int32_t handle) const
{
    // Handles are found by a linear search of FIDList; an unknown handle gives null, and IndexOfID
    // gives -1 for it.
    const int index = IndexOfID(handle);
    return index < 0 ? nullptr : FList[size_t(index)].get();
}

int TVXObjectManager::IndexOfID(int32_t handle) const
{
    auto it = std::find(FIDList.begin(), FIDList.end(), handle);
    return it == FIDList.end() ? -1 : int(it - FIDList.begin());
}

// ---- files -----------------------------------------------------------------

TFileStream* TVXObjectManager::FileStream(int32_t fileID) const
{
    auto* file = Find<TVXScriptFile>(fileID);
    return file ? &file->Stream() : nullptr;
}

int32_t TVXObjectManager::CreateFile(const QString& fileName, const QStringList& roots)
{
    // Created files always go under the first root, since mustExist is false.
    const auto path = ResolveScriptFileName(fileName, roots, false);
    if (!path)
        return 0;
    // A stream that cannot be created throws; that is logged as a warning and gives 0.
    try {
        auto stream = std::make_unique<TFileStream>(*path, fmCreate, true);
        return Add(std::make_unique<TVXScriptFile>(std::move(stream), *path));
    } catch (const std::exception&) {
        qCWarning(lcScript).noquote() << "script file not created:" << *path;
        return 0;
    }
}

int32_t TVXObjectManager::OpenFile(const QString& fileName, bool writeMode, const QStringList& roots)
{
    // Writes go to the first folder only; reads to the first that has the file.
    const auto path = ResolveScriptFileName(fileName, roots, !writeMode);
    if (!path)
        return 0;
    try {
        // Read-only opens let others open the file too; write opens use fmOpenReadWrite.
        const uint16_t mode = writeMode ? uint16_t(fmOpenReadWrite) : uint16_t(fmOpenRead | fmShareDenyNone);
        auto stream = std::make_unique<TFileStream>(*path, mode, true);
        return Add(std::make_unique<TVXScriptFile>(std::move(stream), *path));
    } catch (const std::exception&) {
        qCWarning(lcScript).noquote() << "script file not opened (missing or unreadable):" << *path;
        return 0;
    }
}

bool TVXObjectManager::CloseFile(int32_t fileID)
{
    // Flushed before removal; false for a handle that is no open file.
    TFileStream* stream = FileStream(fileID);
    if (!stream)
        return false;
    stream->Flush();
    Delete(IndexOfID(fileID));
    return true;
}

QString TVXObjectManager::FileReadLn(int32_t fileID)
{
    auto* file = Find<TVXScriptFile>(fileID);
    if (!file)
        return {};
    TFileStream& s = file->Stream();
    // Reads 4096-byte blocks from the current position until a line feed. The line excludes the LF
    // but consumed counts it, and the stream is set to start + consumed, since the last block may
    // have read past the line. Example: "ab\r\ncd" gives "ab" (the CR chopped) and leaves the
    // position at 4; the next call gives "cd", and a call at the end of the file gives an empty
    // string.
    const int64_t start = s.Position();
    QByteArray line;
    char block[4096];
    bool ended = false;
    int64_t consumed = 0;
    while (!ended) {
        const int64_t n = s.Read(block, sizeof(block));
        if (n <= 0)
            break;
        const char* lf = static_cast<const char*>(std::memchr(block, '\n', size_t(n)));
        const int64_t take = lf ? int64_t(lf - block) : n;
        if (line.size() + take > kMaxScriptText) {
            // An overlong line is cut; the rest is read as the next lines.
            const int64_t room = kMaxScriptText - line.size();
            line.append(block, qsizetype(room));
            consumed += room;
            LogRead("script text line beyond the text limit cut", file->Name(), start, kMaxScriptText);
            break;
        }
        line.append(block, qsizetype(take));
        consumed += take;
        if (lf) {
            consumed += 1;
            ended = true;
        }
    }
    s.SetPosition(start + consumed);
    if (line.endsWith('\r'))
        line.chop(1);
    // A UTF-8 byte order mark is dropped only on the file's first line.
    if (start == 0 && line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3);
    return QString::fromUtf8(line);
}

bool TVXObjectManager::FileWriteLn(int32_t fileID, const QString& st)
{
    TFileStream* s = FileStream(fileID);
    if (!s)
        return false;
    // Lines are written as UTF-8 ending in CR LF. The whole line is charged to the quota first,
    // and true means every byte was written.
    QByteArray bytes = st.toUtf8();
    bytes.append("\r\n", 2);
    if (!TakeWrite(*s, bytes.size()))
        return false;
    return s->Write(bytes.constData(), bytes.size()) == bytes.size();
}

bool TVXObjectManager::IsEndOfFile(int32_t fileID)
{
    TFileStream* s = FileStream(fileID);
    // A handle that is no file reads as end of file, so a read loop over it ends.
    return !s || s->Position() >= s->Size();
}

double TVXObjectManager::FilePosition(int32_t fileID)
{
    TFileStream* s = FileStream(fileID);
    return s ? double(s->Position()) : 0;
}

double TVXObjectManager::FileSetPosition(int32_t fileID, double newPos)
{
    TFileStream* s = FileStream(fileID);
    if (!s)
        return 0;
    // Rounded, with negatives clamped to 0; returns the position Seek reports.
    return double(s->Seek(std::max<int64_t>(Round64(newPos), 0), TSeekOrigin::Beginning));
}

double TVXObjectManager::FileSize(int32_t fileID)
{
    TFileStream* s = FileStream(fileID);
    return s ? double(s->Size()) : 0;
}

double TVXObjectManager::FileReadValue(int32_t fileID, int32_t count)
{
    TFileStream* s = FileStream(fileID);
    if (!s || count < 1 || count > 4)
        return 0;
    uint8_t b[4] = {};
    // count picks the format, all little-endian: 1 an unsigned byte, 2 an unsigned 16-bit value, 3
    // a signed 16-bit value (two bytes), 4 a signed 32-bit value. Bytes the file no longer holds
    // stay 0. Example: FF FF reads as 65535 with count 2 and as -1 with count 3.
    const int64_t size = count == 3 ? 2 : count;
    s->Read(b, size);
    switch (count) {
    case 1:
        return b[0];
    case 2:
        return uint16_t(b[0] | (b[1] << 8));
    case 3:
        return int16_t(uint16_t(b[0] | (b[1] << 8)));
    default:
        return int32_t(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24));
    }
}

bool TVXObjectManager::FileWriteValue(int32_t fileID, double value, int32_t count)
{
    TFileStream* s = FileStream(fileID);
    if (!s || count < 1 || count > 4)
        return false;
    // Rounded to 64 bits and written little-endian, low bytes only: 300 with count 1 writes 2C,
    // and -1 with count 3 writes FF FF, which count 3 reads back as -1.
    const auto v = uint64_t(Round64(value));
    const int size = count == 3 ? 2 : count;
    uint8_t b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = uint8_t(v >> (8 * i));
    if (!TakeWrite(*s, size))
        return false;
    return s->Write(b, size) == size;
}

QString TVXObjectManager::FileReadText(int32_t fileID, int64_t count)
{
    auto* file = Find<TVXScriptFile>(fileID);
    if (!file || count < 1)
        return {};
    TFileStream& s = file->Stream();
    if (count > kMaxScriptRead) {
        LogRead("script text read beyond the read limit", file->Name(), s.Position(), count);
        return {};
    }
    // Never more than the file holds.
    const int64_t n = std::min(count, std::max<int64_t>(s.Size() - s.Position(), 0));
    QByteArray bytes(qsizetype(n), '\0');
    const int64_t got = s.Read(bytes.data(), n);
    bytes.truncate(qsizetype(std::max<int64_t>(got, 0)));
    // The text ends at the first zero byte, but the bytes after it are still consumed. Each byte
    // becomes one Latin-1 character.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromLatin1(bytes);
}

QString TVXObjectManager::FileReadUnicodeText(int32_t fileID, int64_t count)
{
    auto* file = Find<TVXScriptFile>(fileID);
    if (!file || count < 1)
        return {};
    TFileStream& s = file->Stream();
    if (count > kMaxScriptText) {
        LogRead("script UTF-16 text read beyond the text limit", file->Name(), s.Position(), count);
        return {};
    }
    // count is in UTF-16 units and is limited to the whole units left: 7 bytes left give at most
    // 3. The bytes go straight into the QString's storage, so they are taken in the host's byte
    // order; the text stops at the first zero unit.
    const int64_t n = std::min(count, std::max<int64_t>(s.Size() - s.Position(), 0) / 2);
    QString text(qsizetype(n), QChar(0));
    const int64_t got = n > 0 ? s.Read(text.data(), n * 2) : 0;
    text.truncate(qsizetype(std::max<int64_t>(got, 0) / 2));
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    return text;
}

bool TVXObjectManager::FileWriteText(int32_t fileID, const QString& text, int64_t count)
{
    auto* file = Find<TVXScriptFile>(fileID);
    if (!file)
        return false;
    if (count < 1)
        return true; // nothing to write
    TFileStream& s = file->Stream();
    if (count > kMaxScriptRead) {
        LogRead("script text write beyond the write limit", file->Name(), s.Position(), count);
        return false;
    }
    // Charged before writing; a refusal leaves the file untouched.
    if (!TakeWrite(s, count))
        return false;
    // Exactly count bytes are written: the low byte of each character, zero padding when the text
    // is shorter, and the rest of a longer text dropped. "abc" with count 5 writes a, b, c, 0, 0.
    QByteArray bytes(qsizetype(count), '\0');
    const qsizetype n = std::min<qsizetype>(text.size(), qsizetype(count));
    for (qsizetype i = 0; i < n; ++i)
        bytes[i] = char(text[i].unicode() & 0xFF);
    return s.Write(bytes.constData(), bytes.size()) == bytes.size();
}

std::optional<bool> TVXObjectManager::FileExists(const QString& fileName, const QStringList& roots) const
{
    // nullopt means the name was refused; false means it resolves to no regular file. The path
    // checked lies under the first root holding the name, or under the first root when none holds
    // it.
    const auto path = ResolveScriptFileName(fileName, roots, true);
    if (!path)
        return std::nullopt;
    return QFileInfo(*path).isFile();
}

bool TVXObjectManager::FileDelete(const QString& fileName, const QStringList& roots)
{
    // Deletion resolves under the first root only, so files in later roots are never deleted.
    const auto path = ResolveScriptFileName(fileName, roots, false);
    if (!path)
        return false;
    const QFileInfo info(*path);
    // Only regular files and links are removed. QFileInfo follows links, so a link to a folder
    // fails the isDir check.
    if (!info.isFile() && !info.isSymLink())
        return false;
    if (info.isDir())
        return false;
    return QFile::remove(*path);
}

// ---- searches --------------------------------------------------------------

int32_t TVXObjectManager::FileFindFirst(const QString& path, const QStringList& roots)
{
    if (!IsAcceptableScriptName(path))
        return 0;
    QString p = path;
    p.replace(u'\\', u'/');
    const qsizetype slash = p.lastIndexOf(u'/');
    const QString folderName = slash < 0 ? QString() : p.left(slash);
    const QString pattern = slash < 0 ? p : p.mid(slash + 1);
    if (pattern.isEmpty())
        return 0;
    std::optional<QString> folder;
    if (folderName.isEmpty() || folderName == QStringLiteral(".")) {
        for (const QString& r : roots)
            if (!r.isEmpty() && QDir::isAbsolutePath(r)) {
                folder = r;
                break;
            }
    } else {
        // A named folder goes through the resolver with mustExist, as a file would.
        folder = ResolveScriptFileName(folderName, roots, true);
    }
    if (!folder || !QFileInfo(*folder).isDir())
        return 0;

    // The wildcard is anchored so that it must match whole names, and case is ignored: *.TXT finds
    // a.txt.
    const QRegularExpression match(QRegularExpression::wildcardToRegularExpression(pattern, QRegularExpression::UnanchoredWildcardConversion),
                                   QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression anchored(QRegularExpression::anchoredPattern(match.pattern()), match.patternOptions());
    QDir dir(*folder);
    // Entries are listed by name, hidden and system ones included, without . and ..
    const QFileInfoList infos = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                  QDir::Name);
    auto record = std::make_unique<TExSearchRec>();
    for (const QFileInfo& info : infos) {
        if (!anchored.match(info.fileName()).hasMatch())
            continue;
        if (info.isSymLink()) {
            // A link is listed only when it stays inside the script folders.
            if (!platform::ResolveContentPath(info.fileName(), *folder, roots))
                continue;
        }
        // The list stops at kMaxSearchEntries, with one log line.
        if (int64_t(record->Entries.size()) >= kMaxSearchEntries) {
            LogScriptRefusal(QStringLiteral("search entries beyond the limit left out"), *folder, 0, kMaxSearchEntries);
            break;
        }
        TSearchEntry e;
        e.Name = info.fileName();
        e.Size = info.isDir() ? 0 : info.size();
        e.Time = DateTimeOf(info.lastModified());
        // Folders get fa::kDirectory and files fa::kArchive; read-only is added when an entry is
        // not writable, hidden for names starting with '.'.
        e.Attributes = info.isDir() ? fa::kDirectory : fa::kArchive;
        if (!info.isWritable())
            e.Attributes |= fa::kReadOnly;
        if (e.Name.startsWith(u'.'))
            e.Attributes |= fa::kHidden;
        record->Entries.push_back(std::move(e));
    }
    // An empty search gives no handle, so every search handle has at least one entry.
    if (record->Entries.empty())
        return 0;
    return Add(std::move(record));
}

int32_t TVXObjectManager::FileFindNext(int32_t recID)
{
    auto* rec = Find<TExSearchRec>(recID);
    // Stays on the last entry and gives 0 once there is no next one.
    if (!rec || rec->Current + 1 >= rec->Entries.size())
        return 0;
    ++rec->Current;
    return 1;
}

int32_t TVXObjectManager::FileFindClose(int32_t recID)
{
    return Free<TExSearchRec>(recID) ? 1 : 0;
}

QString TVXObjectManager::FileFindGetName(int32_t recID) const
{
    auto* rec = Find<TExSearchRec>(recID);
    return rec && rec->Current < rec->Entries.size() ? rec->Entries[rec->Current].Name : QString();
}

double TVXObjectManager::FileFindGetInfo(int32_t recID, int32_t id) const
{
    auto* rec = Find<TExSearchRec>(recID);
    if (!rec || rec->Current >= rec->Entries.size())
        return 0;
    const TSearchEntry& e = rec->Entries[rec->Current];
    // 1 gives the size (0 for folders), 2 the modification time as a date-time number, 3 the
    // attribute bits, anything else 0.
    switch (id) {
    case 1:
        return double(e.Size);
    case 2:
        return e.Time;
    case 3:
        return e.Attributes;
    default:
        return 0;
    }
}

// ---- arrays ----------------------------------------------------------------

int32_t TVXObjectManager::MakeArray(uint8_t type, int64_t count)
{
    // count must lie between 1 and kMaxScriptArray. Bytes are 1 per element for byte arrays and 4
    // otherwise; the Fits check refuses before the buffer is allocated, and Add then takes the
    // object's bytes from FMemory.
    if (count < 1)
        return 0;
    if (count > kMaxScriptArray) {
        LogScriptRefusal(QStringLiteral("script array beyond the array limit"), QString(), 0, count);
        return 0;
    }
    const int64_t bytes = count * (type == TArrayRec::kBytes ? 1 : 4);
    if (FMemory && !FMemory->Fits(bytes)) {
        FMemory->Refused(bytes, "a script array");
        return 0;
    }
    auto array = std::make_unique<TArrayRec>();
    array->arType = type;
    // Every element starts at 0.
    array->arBuffer.assign(size_t(count) * size_t(array->ElementSize()), 0);
    array->arCount = int32_t(count);
    return Add(std::move(array));
}

int32_t TVXObjectManager::NewByteArray(int64_t count)
{
    return MakeArray(TArrayRec::kBytes, count);
}

int32_t TVXObjectManager::NewIntArray(int64_t count)
{
    return MakeArray(TArrayRec::kIntegers, count);
}

double TVXObjectManager::GetArrayValue(int32_t arrayID, int64_t index) const
{
    auto* array = Find<TArrayRec>(arrayID);
    // An unknown handle or an index outside 0 to count - 1 gives 0.
    if (!array || index < 0 || index >= array->arCount)
        return 0;
    // Byte elements read as 0 to 255; integer elements as signed 32-bit values in host byte order.
    if (array->arType == TArrayRec::kBytes)
        return array->arBuffer[size_t(index)];
    int32_t v = 0;
    std::memcpy(&v, array->arBuffer.data() + size_t(index) * 4, 4);
    return v;
}

void TVXObjectManager::SetArrayValue(int32_t arrayID, int64_t index, double value)
{
    auto* array = Find<TArrayRec>(arrayID);
    if (!array || index < 0 || index >= array->arCount)
        return;
    // Rounded, then cut to the low 32 bits, and to the low 8 for byte arrays: 300 stores 44 and -1
    // stores 255, while in an integer array 4294967295 stores -1.
    const auto v = int32_t(uint32_t(uint64_t(Round64(value))));
    if (array->arType == TArrayRec::kBytes)
        array->arBuffer[size_t(index)] = uint8_t(v & 0xFF);
    else
        std::memcpy(array->arBuffer.data() + size_t(index) * 4, &v, 4);
}

int32_t TVXObjectManager::GetArrayLength(int32_t arrayID) const
{
    auto* array = Find<TArrayRec>(arrayID);
    // -1 means no array; an existing array never gives it, since MakeArray refuses counts below 1.
    return array ? array->arCount : -1;
}

void TVXObjectManager::FreeArray(int32_t arrayID)
{
    Free<TArrayRec>(arrayID);
}

// ---- data buffers ----------------------------------------------------------

int32_t TVXObjectManager::AddDataFromBuffer(QByteArray buffer)
{
    // An empty buffer gives no handle, and one over kMaxScriptRead is refused with a log line.
    if (buffer.isEmpty())
        return 0;
    if (buffer.size() > kMaxScriptRead) {
        LogScriptRefusal(QStringLiteral("data buffer beyond the read limit"), QString(), 0, buffer.size());
        return 0;
    }
    return Add(std::make_unique<TVXData>(std::move(buffer)));
}

TVXData* TVXObjectManager::GetData(int32_t dataID) const
{
    return Find<TVXData>(dataID);
}

void TVXObjectManager::FreeData(int32_t dataID)
{
    Free<TVXData>(dataID);
}

} // namespace mirelo
