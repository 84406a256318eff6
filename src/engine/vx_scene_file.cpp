// The scene file (".gmf"): loading, saving, importing, and the object and
// procedure streams.
//
// Layout (little-endian): a 45-byte header (the signature text, a zero byte,
// zeros to 41 bytes, u32 version), the info record (152 bytes; 28 in version
// 0x00080000 files), the notes block, the import list (160 bytes of UTF-16 or
// nothing), four i32 sizes (content width and height, view width and height),
// the picture entries, the sound entries, the scene macro records (u8 code and
// the body of a stored macro list, or 254 and a procedure record) and the
// object records.
//
// Every count and size read from a file is checked against the bytes left
// before anything is allocated; a damaged file fails the load through OnError
// and leaves an empty scene. Saving first reads every load-when-used picture
// and sound from the old file, then writes a temporary file beside the target
// and renames it over the target, so a failed save leaves the old file whole.

#include "engine/vx_scene.h"

#include "base/general_types.h"
#include "base/viet_codes.h"
#include "engine/engine_log.h"
#include "engine/sound_manager.h"
#include "engine/vx_dib_entry.h"
#include "engine/vx_procedures.h"
#include "engine/vx_sound_entry.h"
#include "platform/cached_file_stream.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/stream.h"
#include "platform/sub_stream.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace mirelo {

namespace {

// The smallest stored size of each kind of record, used to refuse counts that
// could not fit in the bytes left.
constexpr int64_t MinDibEntrySize = 9;
// The smallest picture record is 9 bytes, so a file that claims 1000 pictures needs at least 9000
// bytes after the info record before any picture entry is made.
constexpr int64_t MinSoundEntrySize = 11;
constexpr int64_t MinMacroRecordSize = 1;
constexpr int64_t MinObjectRecordSize = 3;
// The longest import list the 160-byte field holds before its zero unit.
constexpr int32_t MaxImportListUnits = SceneFile::ImportListSize / 2 - 1;

// The order in which the named scene macros are written.
constexpr uint8_t NamedWriteOrder[] = {32, 30, 31, 33, 34, 38, 35, 36, 37, 39, 61, 62, 63, 64};

// Counts the bytes from the current position to the end of f. Every cut-short check here compares
// against it, so it must be asked of the stream about to be read.
int64_t Remaining(TStream& f)
{
    return f.Size() - f.Position();
}

// Holds the info record as ReadInfo decodes it. ReadBody and ImportFromFile trust its counts only
// because ReadInfo has already refused negative ones and those the rest of the file cannot hold.
struct TSceneInfo {
    int32_t ObjectCount = 0;
    int32_t DibCount = 0;
    int32_t SoundCount = 0;
    int32_t MacroCount = 0;
    int32_t Check = 0;
    bool EnableSizeX = false;
    bool EnableSizeY = false;
    uint16_t NotesSize = 0;
    uint16_t ImportSize = 0;
    bool DisableAutoDrawing = false;
};

// The header: false when the signature is not this format's. The version is
// left in version.
bool ReadHeader(TStream& f, uint32_t& version)
{
    // A stream shorter than the header is not a scene file. It gives false rather than an
    // exception, so LoadFromStream logs it as a signature refusal.
    if (Remaining(f) < SceneFile::HeaderSize)
        return false;
    char header[SceneFile::HeaderSize];
    f.ReadBuffer(header, SceneFile::HeaderSize);
    // The signature text and its zero byte must match exactly (letter case too).
    if (std::memcmp(header, SceneFile::Signature, sizeof(SceneFile::Signature)) != 0)
        return false;
    // The u32 version follows the signature field, at SignatureSize. It is read little-endian
    // whatever the host's byte order.
    version = qFromLittleEndian<uint32_t>(header + SceneFile::SignatureSize);
    return true;
}

TSceneInfo ReadInfo(TStream& f, uint32_t version, const QString& file)
{
    // Only version 0x00080000 has the 28-byte record; any other version reads the full 152 bytes.
    // ReadInfo does not check the version itself; both callers refuse unknown versions first.
    const int32_t size = version == SceneFile::OldVersion ? SceneFile::OldInfoSize : SceneFile::InfoSize;
    const int64_t at = f.Position();
    if (Remaining(f) < size) {
        LogEngineRefusal(QStringLiteral("scene file: info record cut short"), file, at);
        throw EReadError(QStringLiteral("Scene file info record cut short"));
    }
    // The fields past the first 28 bytes read as zeros in old files.
    char raw[SceneFile::InfoSize] = {};
    // Only size bytes go into the zeroed 152-byte buffer. Every offset read below lies within the
    // first 28 bytes, so old and new files decode alike.
    f.ReadBuffer(raw, size);
    TSceneInfo info;
    info.ObjectCount = qFromLittleEndian<int32_t>(raw + 0);
    info.DibCount = qFromLittleEndian<int32_t>(raw + 4);
    info.SoundCount = qFromLittleEndian<int32_t>(raw + 8);
    // Only the low 16 bits count, so the macro count is never negative and needs no check below.
    // WriteScene refuses counts above 0xFFFF, so the high half it writes is zero.
    info.MacroCount = int32_t(qFromLittleEndian<uint32_t>(raw + 12) & 0xFFFF);
    info.Check = qFromLittleEndian<int32_t>(raw + 16);
    info.EnableSizeX = raw[20] != 0;
    info.EnableSizeY = raw[21] != 0;
    info.NotesSize = qFromLittleEndian<uint16_t>(raw + 22);
    info.ImportSize = qFromLittleEndian<uint16_t>(raw + 24);
    info.DisableAutoDrawing = qFromLittleEndian<uint16_t>(raw + 26) != 0;
    // After the signature, this is the format's second test. A right signature with any other
    // check value is refused as damaged, and the logged offset points at the field.
    if (info.Check != SceneFile::CheckValue) {
        LogEngineRefusal(QStringLiteral("scene file: wrong check value"), file, at + 16, info.Check);
        throw EReadError(QStringLiteral("Scene file check value wrong"));
    }
    // Negative counts are refused rather than read as zero. The value logged is the smallest of
    // the three.
    if (info.ObjectCount < 0 || info.DibCount < 0 || info.SoundCount < 0) {
        LogEngineRefusal(QStringLiteral("scene file: negative count"), file, at,
                         std::min({info.ObjectCount, info.DibCount, info.SoundCount}));
        throw EReadError(QStringLiteral("Scene file count negative"));
    }
    // The object count has a hard cap on top of the byte check below, so a large file still cannot
    // ask for more objects than a scene may hold.
    if (info.ObjectCount > SceneFile::MaxObjects) {
        LogEngineRefusal(QStringLiteral("scene file: more objects than a scene may hold"), file, at,
                         info.ObjectCount);
        throw EReadError(QStringLiteral("Scene file holds too many objects"));
    }
    // Every record takes some bytes: counts the rest of the file cannot hold
    // are refused before anything is made.
    const int64_t least = int64_t(info.DibCount) * MinDibEntrySize + int64_t(info.SoundCount) * MinSoundEntrySize
        + int64_t(info.MacroCount) * MinMacroRecordSize + int64_t(info.ObjectCount) * MinObjectRecordSize
        + info.NotesSize + info.ImportSize + 16;
    // Example: 10 pictures, 2 sounds, 3 macros, 5 objects, 20 bytes of notes and no import list
    // need 90 + 22 + 3 + 15 + 20 + 0 + 16 = 166 bytes, where 16 is the four i32 sizes. A shorter
    // remainder is refused.
    if (least > Remaining(f)) {
        LogEngineRefusal(QStringLiteral("scene file: counts larger than the file"), file, at, least);
        throw EReadError(QStringLiteral("Scene file counts larger than the file"));
    }
    return info;
}

// The import list field: UTF-16 text up to the first zero unit.
QString ImportListText(const QByteArray& bytes)
{
    QString text;
    // Bytes are taken in little-endian pairs. An odd trailing byte is ignored, and a field with no
    // zero unit is read to its end.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = qFromLittleEndian<uint16_t>(bytes.constData() + i);
        if (unit == 0)
            break;
        text += QChar(unit);
    }
    return text;
}

// The scene macros and object records: a window over the rest of f, read
// in place (the kept-open file's page cache serves the many small reads), so
// that what a file makes the reader hold never grows with the file.
TSubStream RestOf(TStream& f)
{
    // The window starts at f's current position and runs to the end. Positions inside it are
    // relative, which is why callers add FCopyOffset or FObjectPositionInFile when they log.
    return TSubStream::FromPosition(f, Remaining(f));
}

QString FolderOf(const QString& fileName)
{
    // Only '/' is a separator here. "a/b/c.gmf" gives "a/b/" with its trailing '/', and a name
    // with no '/' gives an empty string.
    const qsizetype cut = fileName.lastIndexOf(QLatin1Char('/'));
    return cut >= 0 ? fileName.left(cut + 1) : QString();
}

// A folder as an absolute path with a trailing '/' (empty stays empty): names
// resolved against the scene folder need an absolute base, whatever the
// caller gave.
QString AbsoluteFolder(const QString& folder)
{
    return folder.isEmpty() ? folder : platform::IncludeTrailingPathDelimiter(platform::ExpandFileName(folder));
}

// The file-name part of a name written on any system.
QString FileNamePart(const QString& name)
{
    // Both separators are searched, so "C:\x\y.gmf" and "x/y.gmf" both give "y.gmf". That lets
    // import lists written on either system resolve.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return cut >= 0 ? name.mid(cut + 1) : name;
}

// name with its extension replaced by ext (ext with its dot, or empty).
QString ChangeExtension(const QString& name, const QString& ext)
{
    // dot > 0 leaves a leading dot alone: "scene2" with ".gmf" gives "scene2.gmf", "a.b.dat" gives
    // "a.b.gmf", and ".gmf" gives ".gmf.gmf".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 ? name.left(dot) : name) + ext;
}

QString ExtensionOf(const QString& fileName)
{
    // Working on the file-name part keeps a dot in a folder name from being read as the extension.
    // "x.d/scene" and ".gmf" both give an empty extension.
    const QString name = FileNamePart(fileName);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot) : QString();
}

} // namespace

// ---- Loading ----

bool TVXScene::LoadFromFile(const QString& fileName)
{
    // The scene lock is held for the whole load, including the OnResize macro run at the end.
    TSceneLock lock(Monitor());
    // The scene is marked not ready and the old handle dropped first. FileHandle reopens by
    // SceneFilename, which is set to the new name just below.
    FSceneReady = false;
    CloseFileHandle();
    SubSceneBelow = false;
    // Backslashes become '/' so that FolderOf, which looks only for '/', finds the folder.
    SceneFilename = QString(fileName).replace(QLatin1Char('\\'), QLatin1Char('/'));
    RealSceneFilename = SceneFilename;

    try {
        FFileHandle = std::make_unique<TCachedFileStream>(SceneFilename, fmOpenRead | fmShareDenyNone);
    } catch (const Exception& e) {
        qCWarning(lcEngine) << "Scene file cannot be opened:" << SceneFilename << e.Message();
        // A file that cannot be opened leaves an empty scene. OnError gets the normalized name,
        // and ErrorInfo is set to it too.
        ReportLoadError(SceneFilename);
        Empty();
        Reset();
        return false;
    }

    // A ScenePath the caller set is kept. Otherwise the file's folder is used, which
    // OnGetScenePath may change. Either way it is made absolute with a trailing '/', and an empty
    // DataPath follows it.
    if (ScenePath.isEmpty()) {
        ScenePath = FolderOf(platform::ExpandFileName(SceneFilename));
        if (OnGetScenePath)
            OnGetScenePath(this, ScenePath);
    }
    ScenePath = AbsoluteFolder(ScenePath);
    if (DataPath.isEmpty())
        DataPath = ScenePath;

    // Reading from the kept-open handle makes ReadBody see &f == FFileHandle, so sounds are left
    // to be read when played.
    if (!LoadFromStream(*FFileHandle)) {
        Empty();
        Reset();
        // Here OnError gets the name as the caller spelled it, while ErrorInfo gets the normalized
        // SceneFilename.
        ReportLoadError(fileName);
        return false;
    }
    // Only a complete load marks the scene ready. Both event values are zeroed before OnResize
    // runs.
    FSceneReady = true;
    FEventValue1 = 0;
    FEventValue2 = 0;
    RunSceneMacro(SceneMacro::OnResize);
    return true;
}

bool TVXScene::LoadFromStream(TStream& f)
{
    uint32_t version = 0;
    try {
        // A wrong signature or a header read error returns before Empty and Reset, so
        // LoadFromStream alone keeps what the scene held. LoadFromFile empties the scene
        // afterwards.
        if (!ReadHeader(f, version)) {
            LogEngineRefusal(QStringLiteral("scene file: not a scene file (signature)"), SceneFilename, 0);
            return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    // From here on the scene is emptied, even when the version then proves unknown.
    Empty();
    Reset();
    if (version != SceneFile::Version && version != SceneFile::OldVersion) {
        LogEngineRefusal(QStringLiteral("scene file: unknown version"), SceneFilename, SceneFile::SignatureSize,
                         int64_t(version));
        return false;
    }
    TSize view;
    // ReadInfo's refusals and any stream error end up in one of these two handlers. Both leave an
    // empty scene and return false.
    try {
        view = ReadBody(f, version);
    } catch (const Exception& e) {
        qCWarning(lcEngine) << "Scene file not loaded:" << SceneFilename << e.Message();
        Empty();
        Reset();
        return false;
    } catch (const std::exception& e) {
        qCWarning(lcEngine) << "Scene file not loaded:" << SceneFilename << e.what();
        Empty();
        Reset();
        return false;
    }
    // The view size from the file is applied only after a complete body.
    SetViewTo(view.cx, view.cy);
    return true;
}

TSize TVXScene::ReadBody(TStream& f, uint32_t version)
{
    const TSceneInfo info = ReadInfo(f, version, SceneFilename);

    // Notes are kept as raw bytes and written back unchanged by WriteScene.
    Notes = info.NotesSize > 0 ? f.ReadBytes(info.NotesSize) : QByteArray();
    if (info.ImportSize > 0)
        SceneToImport = ImportListText(f.ReadBytes(info.ImportSize));
    else
        SceneToImport.clear();
    EnableSizeX = info.EnableSizeX;
    EnableSizeY = info.EnableSizeY;

    // The content size reaches SetDibAttr before any picture loads. The view size is only
    // returned, so LoadFromStream applies it last.
    const int32_t width = f.ReadI32();
    const int32_t height = f.ReadI32();
    SetDibAttr(width, height);
    TSize view;
    view.cx = f.ReadI32();
    view.cy = f.ReadI32();

    // There is one step per picture, one after the sounds and one after the objects. With 5
    // pictures, progress reports 0, then 1 to 5, 6 and 7, out of 7.
    const int32_t progressMax = info.DibCount + 2;
    int32_t progress = 0;
    if (OnProgress)
        OnProgress(this, progressMax, progress);

    for (int32_t i = 0; i < info.DibCount; ++i) {
        auto entry = std::make_unique<TDibEntry>();
        entry->SetParent(this);
        entry->LoadFromStream(f);
        FDibEntries.push_back(std::move(entry));
        if (OnProgress)
            OnProgress(this, progressMax, ++progress);
    }
    // Sounds of the kept-open file are read when played.
    const bool keptOpen = &f == FFileHandle.get();
    for (int32_t i = 0; i < info.SoundCount; ++i) {
        auto entry = std::make_unique<TSoundEntry>();
        entry->SetParent(this);
        // keptOpen is false when another stream is loaded, for example by LoadFromStream called
        // directly.
        entry->LoadFromStream(f, keptOpen);
        FSoundEntries.push_back(std::move(entry));
    }
    if (OnProgress)
        OnProgress(this, progressMax, ++progress);

    // This is the file offset where the macro records start. Refusals for object records add it to
    // the window position.
    FObjectPositionInFile = f.Position();
    FObjectsRead = 0;
    {
        TSubStream mem = RestOf(f);
        // ReadSceneMacros and ReadSceneMacroList log FCopyOffset plus a window position against
        // FReadingFile, which gives file offsets.
        FCopyOffset = FObjectPositionInFile;
        FReadingFile = SceneFilename;
        if (info.MacroCount > 0)
            ReadSceneMacros(mem, info.MacroCount, false);
        for (int32_t i = 0; i < info.ObjectCount; ++i) {
            const int64_t at = mem.Position();
            std::unique_ptr<TVXObjBase> obj = ReadAnObject(mem, version, i);
            // Unlike an import, a plain load fails as a whole here. LoadFromStream then empties
            // the scene.
            if (!obj) {
                // Records carry no length: nothing after an unknown kind can be found.
                LogEngineRefusal(QStringLiteral("scene file: object record of unknown kind"), SceneFilename,
                                 FObjectPositionInFile + at, i);
                throw EReadError(QStringLiteral("Scene file holds an object of unknown kind"));
            }
            FObjects.push_back(std::move(obj));
        }
    }
    if (OnProgress)
        OnProgress(this, progressMax, ++progress);

    // Auto drawing is set from the file only after every record has been read.
    DisableAutoDrawing = info.DisableAutoDrawing;
    // Imports run after this scene's own macros and objects are in place. ImportFromFile therefore
    // finds names and macro slots already taken and keeps ours.
    ImportListed();
    DibFontChanged();
    // Every object is updated, including those merged by the imports just above.
    for (size_t i = 0; i < FObjects.size(); ++i)
        FObjects[i]->Update();
    FVisibleBounds = {0, 0, float(view.cx), float(view.cy)};
    return view;
}

std::unique_ptr<TMacroList> TVXScene::CompileSceneText(const QString& text) const
{
    // A script runner parses the text and may return null. Without one, blank text gives null and
    // other text becomes a TMacroList built from it.
    if (FScriptRunner)
        return FScriptRunner->ParseMacroText(text, false);
    if (text.trimmed().isEmpty())
        return nullptr;
    return std::make_unique<TMacroList>(text);
}

std::unique_ptr<TMacroList> TVXScene::ReadSceneMacroList(TStream& f)
{
    const int64_t at = f.Position();
    // The u16 length needs 2 bytes. Fewer is a damaged file, not an empty slot.
    if (Remaining(f) < 2) {
        LogEngineRefusal(QStringLiteral("scene file: scene macro length cut short"), FReadingFile, FCopyOffset + at);
        throw EReadError(QStringLiteral("Scene macro cut short"));
    }
    const uint16_t length = f.ReadU16();
    // A zero length is a stored empty slot: null, with no text bytes after it.
    if (length == 0)
        return nullptr;
    if (Remaining(f) < length) {
        LogEngineRefusal(QStringLiteral("scene file: scene macro text runs past the end"), FReadingFile,
                         FCopyOffset + at, length);
        throw EReadError(QStringLiteral("Scene macro cut short"));
    }
    const QByteArray bytes = f.ReadBytes(length);
    // The bytes are read as ANSI text, and escaped Unicode characters are restored before
    // compiling.
    return CompileSceneText(UnescapeUnicodeChars(AnsiPCharToStr(bytes.constData(), size_t(bytes.size()))));
}

void TVXScene::ReadSceneMacros(TStream& f, int32_t count, bool importing)
{
    // Each record needs at least its code byte, and the count comes from the info record or an
    // import.
    for (int32_t i = 0; i < count; ++i) {
        if (Remaining(f) < 1) {
            LogEngineRefusal(QStringLiteral("scene file: scene macro records cut short"), FReadingFile,
                             FCopyOffset + f.Position(), count);
            throw EReadError(QStringLiteral("Scene macros cut short"));
        }
        const uint8_t code = f.ReadU8();
        // A procedure record carries no length of its own; TProcedureInfo::Read must consume
        // exactly its bytes for the next code to be found.
        if (code == SceneMacro::ProcedureRecord) {
            auto proc = std::make_unique<TProcedureInfo>();
            proc->Read(f, FScriptRunner);
            // An imported procedure named like one of ours is dropped.
            if (importing && FProcList->GetProc(proc->piName))
                continue;
            // On a plain load every procedure is added; on import only those whose name is not yet
            // held.
            FProcList->Add(std::move(proc));
            continue;
        }
        if (!SceneMacro::IsMacroCode(code))
            continue; // no body: the next byte is the next code
        std::unique_ptr<TMacroList> list = ReadSceneMacroList(f);
        // A plain load overwrites the slot, even with null from an empty list.
        if (!importing) {
            SetSceneMacro(code, std::move(list));
            continue;
        }
        // On import an empty list never changes a slot.
        if (!list)
            continue;
        TMacroList* existing = SceneMacro(code);
        if (!existing) {
            SetSceneMacro(code, std::move(list));
        } else if (code == SceneMacro::OnInit || code == SceneMacro::OnApp) {
            // Joined: the imported text first, then ours, compiled as one
            // (the slot is left empty when the joined text does not compile).
            const QString joined = list->Decode() + QStringLiteral("\r\n") + existing->Decode();
            // For example, an imported OnInit "A" and our "B" become "A\r\nB".
            SetSceneMacro(code, CompileSceneText(joined));
        }
        // Any other filled slot keeps ours.
    }
}

void TVXScene::ImportListed()
{
    // While designing, the import list is only kept as text and written back by WriteScene;
    // nothing is merged.
    if (SceneToImport.isEmpty() || Designing)
        return;
    // Each name takes this scene's extension. With "a/main.gmf" and the list "x.dat; ..\y", the
    // names tried in ScenePath are "x.gmf" and "y.gmf".
    const QString ext = ExtensionOf(SceneFilename);
    const QStringList names = SceneToImport.split(QLatin1Char(';'));
    for (const QString& raw : names) {
        const QString name = FileNamePart(raw.trimmed()).trimmed();
        if (name.isEmpty())
            continue;
        const std::optional<QString> path = platform::ResolveInFolder(ChangeExtension(name, ext), ScenePath);
        // Names that do not resolve, or that are not files, are skipped without a log line.
        if (!path || !QFileInfo(*path).isFile())
            continue;
        // A file that is not merged says why in the log.
        ImportFromFile(*path);
    }
}

void TVXScene::ReportLoadError(const QString& message)
{
    // ErrorInfo always gets SceneFilename, whatever message is passed. OnError gets 2 for a
    // sub-scene and 1 otherwise.
    ErrorInfo = SceneFilename;
    if (OnError)
        OnError(nullptr, ThisIsSubScene ? 2 : 1, message);
}

TStream* TVXScene::FileHandle()
{
    // The handle is reopened lazily, for example after SaveToFile closed it. The result is null
    // with no file name, or when opening fails, which is also reported through OnError.
    if (FFileHandle)
        return FFileHandle.get();
    if (SceneFilename.isEmpty())
        return nullptr;
    try {
        FFileHandle = std::make_unique<TCachedFileStream>(SceneFilename, fmOpenRead | fmShareDenyNone);
    } catch (const Exception& e) {
        qCWarning(lcEngine) << "Scene file cannot be opened again:" << SceneFilename << e.Message();
        ReportLoadError(SceneFilename);
        return nullptr;
    }
    return FFileHandle.get();
}

void TVXScene::CloseFileHandle()
{
    FFileHandle.reset();
}

// ---- Importing ----

bool TVXScene::ImportFromFile(const QString& fileName)
{
    TSceneLock lock(Monitor());
    // Many small reads: the cached stream serves them from memory.
    std::unique_ptr<TCachedFileStream> file;
    try {
        file = std::make_unique<TCachedFileStream>(fileName, fmOpenRead | fmShareDenyNone);
    } catch (const Exception& e) {
        qCWarning(lcEngine) << "Scene file not imported: cannot be opened:" << fileName << e.Message();
        return false;
    }
    TStream& f = *file;
    bool done = false;
    try {
        uint32_t version = 0;
        // A non-scene file or an unknown version returns before anything in this scene changes.
        if (!ReadHeader(f, version) || (version != SceneFile::Version && version != SceneFile::OldVersion)) {
            qCWarning(lcEngine) << "Scene file not imported: no scene file of a known version:" << fileName;
            return false;
        }
        const TSceneInfo info = ReadInfo(f, version, fileName);
        // The imported file's notes, import list and four sizes are skipped. An import brings
        // neither its size nor its own imports.
        f.Seek(int64_t(info.NotesSize) + info.ImportSize + 16, TSeekOrigin::Current);

        const int32_t progressMax = info.DibCount + 2;
        int32_t progress = 0;
        if (OnProgress)
            OnProgress(this, progressMax, progress);

        // FOffsetDibID and FOffsetSoundID hold the entry counts from before the import. They are
        // reset to 0 below whether the import succeeds or not.
        FOffsetDibID = DibCount();
        for (int32_t i = 0; i < info.DibCount; ++i) {
            auto entry = std::make_unique<TDibEntry>();
            entry->SetParent(this);
            entry->LoadFromStream(f);
            // Lazy reads use this scene's own file: the picture is read now,
            // from the imported file, and kept.
            if (!entry->Dib() && !entry->StoredInFile) {
                // ReloadFrom reads elsewhere in f, so the position of the next entry is saved and
                // restored around it.
                const int64_t next = f.Position();
                entry->ReloadFrom(f);
                f.SetPosition(next);
            }
            // LoadWhenUsed is cleared so nothing later tries to read this entry from this scene's
            // own file.
            entry->LoadWhenUsed = false;
            FDibEntries.push_back(std::move(entry));
            if (OnProgress)
                OnProgress(this, progressMax, ++progress);
        }
        FOffsetSoundID = SoundCount();
        for (int32_t i = 0; i < info.SoundCount; ++i) {
            auto entry = std::make_unique<TSoundEntry>();
            entry->SetParent(this);
            entry->LoadFromStream(f);
            // Each sound that is not yet in memory is read now, like the pictures, and the stream
            // goes back to the next entry.
            if (!entry->IsLoaded()) {
                const int64_t next = f.Position();
                entry->ReloadFrom(f);
                f.SetPosition(next);
            }
            entry->LoadWhenUsed = false;
            FSoundEntries.push_back(std::move(entry));
        }
        if (OnProgress)
            OnProgress(this, progressMax, ++progress);

        FCopyOffset = f.Position();
        FReadingFile = fileName;
        TSubStream mem = RestOf(f);
        // FObjectsRead starts at the count of objects already held, before any record is read.
        CountObjectsHeld();
        if (info.MacroCount > 0)
            ReadSceneMacros(mem, info.MacroCount, true);
        for (int32_t i = 0; i < info.ObjectCount; ++i) {
            std::unique_ptr<TVXObjBase> obj = ReadAnObject(mem, version, i);
            // Unlike a plain load, an unknown kind only ends the object list. Objects read so far
            // stay, and done still becomes true.
            if (!obj) {
                LogEngineRefusal(QStringLiteral("scene file: object record of unknown kind"), fileName,
                                 FCopyOffset + mem.Position(), i);
                break;
            }
            // An object is dropped when its name matches one held, ignoring case: "Button1" is
            // dropped when "BUTTON1" exists. Objects merged earlier in this call count too.
            bool taken = false;
            for (size_t k = 0; k < FObjects.size() && !taken; ++k)
                taken = FObjects[k]->FName.compare(obj->FName, Qt::CaseInsensitive) == 0;
            if (!taken)
                FObjects.push_back(std::move(obj));
        }
        if (OnProgress)
            OnProgress(this, progressMax, ++progress);
        done = true;
    } catch (const Exception& e) {
        qCWarning(lcEngine) << "Scene file not imported:" << fileName << e.Message();
    } catch (const std::exception& e) {
        qCWarning(lcEngine) << "Scene file not imported:" << fileName << e.what();
    }
    FOffsetDibID = 0;
    FOffsetSoundID = 0;
    // Objects are updated here only while designing. A load updates them in ReadBody after
    // ImportListed.
    if (done && Designing) {
        for (size_t i = 0; i < FObjects.size(); ++i)
            FObjects[i]->Update();
    }
    return done;
}

void TVXScene::CountObjectsHeld()
{
    FObjectsRead = 0;
    ForEachObject([this](TVXObjBase*) { ++FObjectsRead; });
}

TVXObjBase* TVXScene::ImportObject(const QString& fileName)
{
    TSceneLock lock(Monitor());
    CountObjectsHeld();
    try {
        // The file holds one object record in the current format, with no header or count. The
        // stream closes when f leaves scope.
        TFileStream f(fileName, fmOpenRead | fmShareDenyNone);
        std::unique_ptr<TVXObjBase> obj = ReadAnObject(f, SceneFile::Version, 0);
        if (!obj)
            return nullptr;
        FObjects.push_back(std::move(obj));
        return FObjects.back().get();
    } catch (const std::exception&) {
        qCWarning(lcEngine) << "Object not imported:" << fileName;
        return nullptr;
    }
}

TVXObjBase* TVXScene::ImportObjectFromStream(TStream* f)
{
    if (!f)
        return nullptr;
    TSceneLock lock(Monitor());
    CountObjectsHeld();
    try {
        std::unique_ptr<TVXObjBase> obj = ReadAnObject(*f, SceneFile::Version, 0);
        if (!obj)
            return nullptr;
        FObjects.push_back(std::move(obj));
        TVXObjBase* added = FObjects.back().get();
        // Only the stream variant calls UpdateParent on the added object.
        added->UpdateParent();
        return added;
    } catch (const std::exception&) {
        qCWarning(lcEngine) << "Object not imported from a stream";
        return nullptr;
    }
}

// ---- Object and procedure streams ----

void TVXScene::SaveObjectsTo(TStream& f) const
{
    // The count is stored as u16, so more than 65535 objects throw before anything is written.
    if (FObjects.size() > 0xFFFF)
        throw EWriteError(QStringLiteral("Object stream: %1 objects do not fit the count").arg(FObjects.size()));
    f.WriteU16(uint16_t(FObjects.size()));
    for (const auto& obj : FObjects)
        obj->Write(f);
}

bool TVXScene::LoadObjectsFrom(TStream& f)
{
    TSceneLock lock(Monitor());
    FObjectsRead = 0;
    {
        // The old objects are moved out and destroyed in this block before reading, so FObjects is
        // empty even when the read then fails.
        TVXObjList doomed = std::move(FObjects);
        FObjects.clear();
        doomed.clear();
    }
    try {
        // Reading always starts at position 0, whatever position the stream was left at.
        f.SetPosition(0);
        if (Remaining(f) < 2)
            return false;
        const uint16_t count = f.ReadU16();
        // A zero count returns false and leaves the scene with no objects.
        if (count == 0)
            return false;
        // Example: a count of 1000 needs at least 3000 bytes after the count, or nothing is read.
        if (int64_t(count) * MinObjectRecordSize > Remaining(f)) {
            LogEngineRefusal(QStringLiteral("object stream: more objects than bytes"), QString(), 0, count);
            return false;
        }
        for (uint16_t i = 0; i < count; ++i) {
            std::unique_ptr<TVXObjBase> obj = ReadAnObject(f, SceneFile::Version, i);
            // An unknown kind returns false, but the objects read before it stay in FObjects.
            if (!obj)
                return false;
            FObjects.push_back(std::move(obj));
        }
    } catch (const std::exception&) {
        qCWarning(lcEngine) << "Object stream cut short or damaged";
        return false;
    }
    return true;
}

void TVXScene::SaveProcsToStream(TStream& f) const
{
    if (FProcList->Count() > 0xFFFF)
        throw EWriteError(QStringLiteral("Procedure stream: too many procedures"));
    // The count is written first, then FProcList writes its records. LoadProcsFromStream expects
    // each record to start with the procedure code.
    f.WriteU16(uint16_t(FProcList->Count()));
    FProcList->Write(f);
}

void TVXScene::LoadProcsFromStream(TStream& f)
{
    TSceneLock lock(Monitor());
    // Procedures are cleared first. A damaged stream leaves those read before the damage.
    FProcList->FreeAll();
    try {
        f.SetPosition(0);
        if (Remaining(f) < 2)
            return;
        const uint16_t count = f.ReadU16();
        for (uint16_t i = 0; i < count; ++i) {
            // Reading stops at the first record without the ProcedureRecord code, keeping the ones
            // before it.
            if (Remaining(f) < 1 || f.ReadU8() != SceneMacro::ProcedureRecord) {
                LogEngineRefusal(QStringLiteral("procedure stream: record without its code"), QString(),
                                 f.Position(), i);
                return;
            }
            auto proc = std::make_unique<TProcedureInfo>();
            proc->Read(f, FScriptRunner);
            FProcList->Add(std::move(proc));
        }
    } catch (const std::exception&) {
        qCWarning(lcEngine) << "Procedure stream cut short or damaged";
    }
}

bool TVXScene::CheckImageNames() const
{
    // An empty picture list counts as valid.
    return std::all_of(FDibEntries.begin(), FDibEntries.end(), [](const auto& entry) { return entry->IsValid(); });
}

// ---- Saving ----

void TVXScene::WriteSceneMacros(TStream& f) const
{
    // Key slots map to fixed codes: down-key slot i is written as 1 + i, and up-key slot i as 11 +
    // i. The third down key is code 3, and the first up key is 11.
    for (const auto& list : macroDownKeys) {
        if (list)
            TVXObjBase::WriteMacroList(f, *list, uint8_t(1 + (&list - macroDownKeys.data())));
    }
    for (const auto& list : macroUpKeys) {
        if (list)
            TVXObjBase::WriteMacroList(f, *list, uint8_t(11 + (&list - macroUpKeys.data())));
    }
    for (uint8_t code : NamedWriteOrder) {
        if (const TMacroList* list = SceneMacro(code))
            TVXObjBase::WriteMacroList(f, *list, code);
    }
    // Procedures come last, each as a record that macroCount in WriteScene counts.
    FProcList->Write(f);
}

void TVXScene::WriteScene(TStream& f)
{
    // The count written is scene macros plus procedures, one record each. ReadSceneMacros reads
    // exactly that many.
    const int64_t macroCount = int64_t(SceneMacroCount()) + FProcList->Count();
    if (macroCount > 0xFFFF)
        throw EWriteError(QStringLiteral("Scene file: %1 scene macros do not fit the count").arg(macroCount));
    if (Notes.size() > 0xFFFF)
        throw EWriteError(QStringLiteral("Scene file: notes of %1 bytes do not fit the size field").arg(Notes.size()));
    // The limit is 160 / 2 - 1 = 79 units. A 79-character list fills 158 bytes, and the last 2
    // stay zero as the end mark.
    if (SceneToImport.size() > MaxImportListUnits)
        throw EWriteError(QStringLiteral("Scene file: the import list is longer than %1 characters")
                              .arg(MaxImportListUnits));
    if (FObjects.size() > 0x7FFFFFFF || FDibEntries.size() > 0x7FFFFFFF || FSoundEntries.size() > 0x7FFFFFFF)
        throw EWriteError(QStringLiteral("Scene file: too many records"));

    // Zeroing gives the signature's zero byte and the zero padding to 41 bytes.
    char header[SceneFile::HeaderSize] = {};
    std::memcpy(header, SceneFile::Signature, sizeof(SceneFile::Signature));
    qToLittleEndian<uint32_t>(SceneFile::Version, header + SceneFile::SignatureSize);

    char info[SceneFile::InfoSize] = {};
    qToLittleEndian<int32_t>(int32_t(FObjects.size()), info + 0);
    qToLittleEndian<int32_t>(int32_t(FDibEntries.size()), info + 4);
    qToLittleEndian<int32_t>(int32_t(FSoundEntries.size()), info + 8);
    qToLittleEndian<int32_t>(int32_t(macroCount), info + 12);
    qToLittleEndian<int32_t>(SceneFile::CheckValue, info + 16);
    info[20] = EnableSizeX ? 1 : 0;
    info[21] = EnableSizeY ? 1 : 0;
    qToLittleEndian<uint16_t>(uint16_t(Notes.size()), info + 22);
    // The import field is written as all 160 bytes or not at all, never at the list's own length.
    qToLittleEndian<uint16_t>(SceneToImport.isEmpty() ? 0 : uint16_t(SceneFile::ImportListSize), info + 24);
    qToLittleEndian<uint16_t>(DisableAutoDrawing ? 1 : 0, info + 26);
    // Picture quality sits at offset 130, beyond the 28 bytes that ReadInfo decodes.
    qToLittleEndian<uint16_t>(SceneFile::PictureQuality, info + 130);

    // Progress starts at 1 and has one step per picture, plus one each for sounds, macros and
    // objects when written.
    const int32_t progressMax = DibCount() + 3;
    int32_t progress = 1;
    if (OnProgress)
        OnProgress(this, progressMax, progress);

    f.WriteBuffer(header, sizeof(header));
    f.WriteBuffer(info, sizeof(info));
    if (!Notes.isEmpty())
        f.WriteBytes(Notes);
    // Only the list's units are written. The zero unit after them comes from the zeroed field.
    if (!SceneToImport.isEmpty()) {
        char field[SceneFile::ImportListSize] = {};
        for (qsizetype i = 0; i < SceneToImport.size(); ++i)
            qToLittleEndian<uint16_t>(SceneToImport[i].unicode(), field + 2 * i);
        f.WriteBuffer(field, sizeof(field));
    }
    f.WriteI32(FWidth);
    f.WriteI32(FHeight);
    f.WriteI32(FViewWidth);
    f.WriteI32(FViewHeight);

    for (auto& entry : FDibEntries) {
        entry->SaveToStream(f);
        if (OnProgress)
            OnProgress(this, progressMax, ++progress);
    }
    for (auto& entry : FSoundEntries)
        entry->SaveToStream(f);
    // The sound step is reported only when there are sounds, so progress may not reach
    // progressMax.
    if (!FSoundEntries.empty() && OnProgress)
        OnProgress(this, progressMax, ++progress);

    if (macroCount > 0) {
        WriteSceneMacros(f);
        if (OnProgress)
            OnProgress(this, progressMax, ++progress);
    }
    for (const auto& obj : FObjects)
        obj->Write(f);
    if (OnProgress)
        OnProgress(this, progressMax, ++progress);
}

bool TVXScene::SaveToFile(const QString& fileName)
{
    TSceneLock lock(Monitor());
    const QString target = QString(fileName).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The import list is checked before any entry is loaded, so an over-long list fails without
    // reading or writing anything.
    if (SceneToImport.size() > MaxImportListUnits) {
        qCWarning(lcEngine) << "Scene not saved:" << target << "- the import list is longer than" << MaxImportListUnits
                            << "characters";
        return false;
    }
    // Pictures and sounds read when used come from the old file first: the
    // old file is still open and whole here.
    for (size_t i = 0; i < FDibEntries.size(); ++i) {
        // Each entry is read into memory while the old file is still open. A single unreadable
        // entry stops the save before a file is written.
        if (!FDibEntries[i]->EnsureLoaded()) {
            qCWarning(lcEngine) << "Scene not saved:" << target << "- picture entry" << i << "cannot be read";
            return false;
        }
    }
    for (size_t i = 0; i < FSoundEntries.size(); ++i) {
        if (!FSoundEntries[i]->EnsureLoaded()) {
            qCWarning(lcEngine) << "Scene not saved:" << target << "- sound entry" << i << "cannot be read";
            return false;
        }
    }

    // Writing moves every entry's recorded place to the new file; a save that
    // fails keeps the old file, so the old places come back.
    struct TPlace {
        // Entries keep their place in the scene file as u32 position and size.
        uint32_t Position;
        uint32_t Size;
    };
    std::vector<TPlace> dibPlaces;
    std::vector<TPlace> soundPlaces;
    for (const auto& entry : FDibEntries)
        dibPlaces.push_back({entry->Position, entry->Size});
    for (const auto& entry : FSoundEntries)
        soundPlaces.push_back({entry->Position, entry->Size});

    // The lambda writes the whole scene to tempPath and gives true only when the flush succeeds.
    // Any exception in WriteScene becomes false.
    const bool saved = platform::SaveFileAtomicWith(target, [this, &target](const QString& tempPath) {
        try {
            TFileStream f(tempPath, fmCreate, true);
            WriteScene(f);
            // A failed flush counts as a failed save even though every write returned.
            if (!f.Flush()) {
                qCWarning(lcEngine) << "Scene not saved:" << target << "- the data did not reach the disk";
                return false;
            }
            return true;
        } catch (const Exception& e) {
            qCWarning(lcEngine) << "Scene not saved:" << target << e.Message();
        } catch (const std::exception& e) {
            qCWarning(lcEngine) << "Scene not saved:" << target << e.what();
        }
        return false;
    });
    if (!saved) {
        // The saved places are restored index by index, so readers that use the kept-open old file
        // find their data again.
        for (size_t i = 0; i < FDibEntries.size() && i < dibPlaces.size(); ++i) {
            FDibEntries[i]->Position = dibPlaces[i].Position;
            FDibEntries[i]->Size = dibPlaces[i].Size;
        }
        for (size_t i = 0; i < FSoundEntries.size() && i < soundPlaces.size(); ++i) {
            FSoundEntries[i]->Position = soundPlaces[i].Position;
            FSoundEntries[i]->Size = soundPlaces[i].Size;
        }
        qCWarning(lcEngine) << "Scene not saved:" << target;
        return false;
    }
    // The old file's handle goes only now: its data has been read and the new
    // file is in place.
    CloseFileHandle();
    // The scene now names the new file. ScenePath is recomputed from it, while DataPath is left as
    // it was.
    SceneFilename = target;
    RealSceneFilename = target;
    ScenePath = AbsoluteFolder(FolderOf(platform::ExpandFileName(target)));
    return true;
}

} // namespace mirelo
