#pragma once

// The script handle table: the files, directory searches, arrays and data
// buffers scripts reach through integer handles. Each scene has one.
//
// Handles are whole numbers from 1 on; a freed handle may be given out again.
// Every operation on a handle first checks that it holds an object of the
// class the operation needs; otherwise it does nothing and gives its neutral
// result (0, false, the empty text; IsEndOfFile true, GetArrayLength -1).
//
// File names come from content: each is resolved against the folders a script
// may reach (`roots`: the scene's data folder first, then the volume folders)
// and refused, with a log line, when it is empty, absolute, carries a drive
// letter, a ".." component or a zero character, or leads out of the folders
// through a link. Files are created, written and deleted only in the first
// root; reads and searches take the first root in which the name exists.
//
// Text lines are UTF-8 ending in CR LF; a line is read up to its LF, a CR
// before it dropped, and the position left just after the line's bytes.
//
// The table has no lock: it is used from the thread that runs the scene's
// scripts.

#include "platform/types.h"
#include "script/script_caps.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace mirelo {

class TFileStream;
class TScriptMemory;
class TScriptPictures;

// Anything the table can hold under a handle.
class TVXHandleObject {
public:
    virtual ~TVXHandleObject() = default;
    // The bytes it holds against the scene's script memory.
    virtual int64_t HeldBytes() const { return 0; }
};

// Holds an object of another layer's class (a picture, an exercise's data)
// under a handle; found again with TVXObjectManager::Find<T>.
template<typename T>
class TVXHeld final : public TVXHandleObject {
public:
    explicit TVXHeld(std::unique_ptr<T> value)
        : FValue(std::move(value))
    {
    }
    T* Get() const { return FValue.get(); }

private:
    std::unique_ptr<T> FValue;
};

// A script array: bytes (0..255) or signed 32-bit integers, zeroed when made.
struct TArrayRec final : public TVXHandleObject {
    static constexpr uint8_t kBytes = 0;
    static constexpr uint8_t kIntegers = 1;

    uint8_t arType = kBytes;
    std::vector<uint8_t> arBuffer; // arCount elements of 1 or 4 bytes, little-endian
    int32_t arCount = 0;

    int32_t ElementSize() const { return arType == kBytes ? 1 : 4; }
    int64_t HeldBytes() const override { return int64_t(arBuffer.size()); }
};

// A data buffer (sound data, pictures, memo contents).
class TVXData final : public TVXHandleObject {
public:
    TVXData() = default;
    explicit TVXData(QByteArray buffer)
        : FBuffer(std::move(buffer))
    {
    }
    const QByteArray& Buffer() const { return FBuffer; }
    uint32_t Size() const { return uint32_t(FBuffer.size()); }
    int64_t HeldBytes() const override { return int64_t(FBuffer.size()); }

private:
    QByteArray FBuffer;
};

// One entry a directory search found.
struct TSearchEntry {
    QString Name;
    int64_t Size = 0;
    TDateTime Time = 0;
    int32_t Attributes = 0;
};

// A running directory search: the matches in name order and the current one.
struct TExSearchRec final : public TVXHandleObject {
    static constexpr int32_t kInUse = 640;

    int32_t esrID = kInUse;
    std::vector<TSearchEntry> Entries;
    size_t Current = 0;
};

// Attributes of a search entry.
namespace fa {
constexpr int32_t kReadOnly = 0x01;
constexpr int32_t kHidden = 0x02;
constexpr int32_t kDirectory = 0x10;
constexpr int32_t kArchive = 0x20;
} // namespace fa

// The most entries one search lists; the rest are left out with a log line.
constexpr int32_t kMaxSearchEntries = 100'000;

class TVXObjectManager {
public:
    TVXObjectManager();
    ~TVXObjectManager();
    TVXObjectManager(const TVXObjectManager&) = delete;
    TVXObjectManager& operator=(const TVXObjectManager&) = delete;

    // Arrays and data buffers count against memory from now on (the
    // scene's script memory; it must outlive the table).
    void SetMemory(TScriptMemory* memory) { FMemory = memory; }

    // ---- handles -------------------------------------------------------

    // Stores the object and gives its new handle: the first number from
    // Count (counting the new object) up that no object holds. 0, with a log
    // line, when the table is full (kMaxScriptHandles), the object's bytes do
    // not fit the script memory, or the object is null; the object is freed
    // then.
    int32_t Add(std::unique_ptr<TVXHandleObject> object);
    template<typename T>
    int32_t AddObject(std::unique_ptr<T> object)
    {
        if (!object)
            return 0;
        if constexpr (std::is_base_of_v<TVXHandleObject, T>)
            return Add(std::move(object));
        else
            return Add(std::make_unique<TVXHeld<T>>(std::move(object)));
    }
    // Frees the object at a list index (not a handle) and forgets its handle.
    void Delete(int index);
    // Frees every object and forgets every handle; the write quota is full
    // again.
    void Clear();
    int64_t BytesWritten() const { return FWritten; }
    void SetWriteQuota(int64_t bytes) { FWriteQuota = bytes; }
    int32_t Count() const { return int32_t(FList.size()); }

    // The object of a handle, or null.
    TVXHandleObject* GetObjects(int32_t handle) const;
    bool IDExists(int32_t handle) const { return IndexOfID(handle) >= 0; }
    // The list index of a handle, -1 when no object has it.
    int IndexOfID(int32_t handle) const;
    // The object of a handle when it is of class T (or a TVXHeld<T>), else null.
    template<typename T>
    T* Find(int32_t handle) const
    {
        TVXHandleObject* object = GetObjects(handle);
        if constexpr (std::is_base_of_v<TVXHandleObject, T>) {
            return dynamic_cast<T*>(object);
        } else {
            auto* held = dynamic_cast<TVXHeld<T>*>(object);
            return held ? held->Get() : nullptr;
        }
    }
    // Frees the object of a handle when it is of class T; true when freed.
    template<typename T>
    bool Free(int32_t handle)
    {
        if (!Find<T>(handle))
            return false;
        Delete(IndexOfID(handle));
        return true;
    }

    // ---- files ---------------------------------------------------------
    //
    // Writes (lines, values, texts) count against a quota of
    // kMaxScriptFileWrites bytes until the table is cleared (a file grown by
    // a write past its end counts the gap too); a write beyond it is refused
    // (false), with one log line.

    // Creates the file (an existing one is emptied) for reading and writing;
    // its handle, or 0.
    int32_t CreateFile(const QString& fileName, const QStringList& roots);
    // Opens an existing file, for reading and writing when writeMode is set,
    // else for reading; its handle, or 0.
    int32_t OpenFile(const QString& fileName, bool writeMode, const QStringList& roots);
    // Pushes the file's data to the disk, closes it and frees its handle;
    // false when the handle is no file.
    bool CloseFile(int32_t fileID);
    // The next line (UTF-8, up to LF, a CR before it dropped); empty at the end.
    QString FileReadLn(int32_t fileID);
    // Writes the text in UTF-8 and CR LF; false when the write fails.
    bool FileWriteLn(int32_t fileID, const QString& st);
    bool IsEndOfFile(int32_t fileID);
    double FilePosition(int32_t fileID);
    // Moves to newPos (rounded, at least 0); the new position.
    double FileSetPosition(int32_t fileID, double newPos);
    double FileSize(int32_t fileID);
    // Little-endian: count 1 unsigned 8-bit, 2 unsigned 16-bit, 3 signed
    // 16-bit, 4 signed 32-bit. Other counts read 0 and write nothing (false).
    // Bytes past the end of the file read as 0.
    double FileReadValue(int32_t fileID, int32_t count);
    bool FileWriteValue(int32_t fileID, double value, int32_t count);
    // Reads count bytes; the text runs to the first zero byte, one character
    // per byte.
    QString FileReadText(int32_t fileID, int64_t count);
    // Reads count UTF-16 units; the text runs to the first zero unit.
    QString FileReadUnicodeText(int32_t fileID, int64_t count);
    // Writes exactly count bytes: the text cut at count characters, one low
    // byte per character, then zero bytes; false when the write fails.
    bool FileWriteText(int32_t fileID, const QString& text, int64_t count);
    // True when the name is an existing file in one of the roots; nothing for
    // a refused name.
    std::optional<bool> FileExists(const QString& fileName, const QStringList& roots) const;
    // Deletes the file from the first root; true when it existed and is gone.
    bool FileDelete(const QString& fileName, const QStringList& roots);
    // The stream of a file handle, or null.
    TFileStream* FileStream(int32_t fileID) const;

    // ---- searches ------------------------------------------------------

    // Starts a search for a folder and a name pattern ("sub\*.txt"; '*' and
    // '?' wildcards, letter case ignored); the handle, or 0 when nothing matches.
    int32_t FileFindFirst(const QString& path, const QStringList& roots);
    // 1 when there is a next entry (now the current one), else 0.
    int32_t FileFindNext(int32_t recID);
    // Ends the search and frees its handle; 1, or 0 for a handle of no search.
    int32_t FileFindClose(int32_t recID);
    QString FileFindGetName(int32_t recID) const;
    // id 1 the size in bytes, 2 the time stamp as a date-time number, 3 the
    // attributes (fa::); 0 otherwise.
    double FileFindGetInfo(int32_t recID, int32_t id) const;

    // ---- arrays --------------------------------------------------------

    // A new zeroed array; 0 for a count below 1 or above kMaxScriptArray.
    int32_t NewByteArray(int64_t count);
    int32_t NewIntArray(int64_t count);
    // The element (bytes 0..255, integers signed); 0 outside the array.
    double GetArrayValue(int32_t arrayID, int64_t index) const;
    // Sets the element (a byte array keeps the low 8 bits); nothing outside.
    void SetArrayValue(int32_t arrayID, int64_t index, double value);
    // The element count, -1 for a handle of no array.
    int32_t GetArrayLength(int32_t arrayID) const;
    void FreeArray(int32_t arrayID);

    // ---- data buffers --------------------------------------------------

    // Takes the buffer over; its handle, or 0 for an empty buffer or one
    // above kMaxScriptRead bytes.
    int32_t AddDataFromBuffer(QByteArray buffer);
    TVXData* GetData(int32_t dataID) const;
    void FreeData(int32_t dataID);

    // ---- pictures ------------------------------------------------------

    // The pictures scripts made and hold by reference (not by handle); Clear
    // frees them with the handles.
    TScriptPictures& Pictures() { return *FPictures; }

private:
    int32_t NewID() const;
    int32_t MakeArray(uint8_t type, int64_t count);
    // Counts a write of n bytes at the stream's position against the quota;
    // false (with the log line) when it does not fit.
    bool TakeWrite(TFileStream& s, int64_t n);

    std::vector<std::unique_ptr<TVXHandleObject>> FList;
    std::vector<int32_t> FIDList;
    std::unique_ptr<TScriptPictures> FPictures;
    TScriptMemory* FMemory = nullptr;
    int64_t FWritten = 0;
    int64_t FWriteQuota = kMaxScriptFileWrites;
    bool FWriteQuotaLogged = false;
};

// The path a script file name stands for inside the roots: relative names only
// ('\' and '/' both separate), letter case matched per component, no drive
// letter, "..", zero character or link leading out. With mustExist the first
// root in which the name exists, else the first root. Nothing, with one log
// line, for a refused name or no usable root.
std::optional<QString> ResolveScriptFileName(const QString& name, const QStringList& roots, bool mustExist);

} // namespace mirelo
