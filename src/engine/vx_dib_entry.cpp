/*
 * Reads and writes one picture entry of a scene's picture list and decides when its picture comes
 * into memory. LoadFromStream parses the 9-byte header and then either the external name or the
 * picture data. The picture is read at once only while designing or when it is not load-when-used;
 * otherwise Reload, ReloadFrom or EnsureLoaded fetch it later from the scene's kept-open file at
 * Position. SaveToStream writes a zeroed header and the data through SaveDibToStream, then seeks
 * back to patch Position and Size. An external picture is looked up as its name plus ".kqi" in the
 * scene's folder, and a missing one is replaced by a placeholder that is never written out as that
 * file.
 */
#include "engine/vx_dib_entry.h"

#include "base/general_types.h"
#include "engine/engine_log.h"
#include "engine/vx_scene.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/path_data.h"
#include "platform/paths.h"
#include "platform/stream.h"
#include "platform/sub_stream.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace mirelo {

namespace {

constexpr uint8_t kFlagLoadWhenUsed = 0x01;
constexpr uint8_t kFlagStoredInFile = 0x02;
// Two u32 fields and the flag byte: 4 + 4 + 1 = 9 bytes stand before the data.
constexpr int64_t kHeaderSize = 9;

// The outline drawn into the placeholder of a missing external picture.
constexpr char16_t kPlaceholderPath[] =
    u"M-5,15 L15,-5 L50,30 L85,-5 L105,15 L70,50 L105,90 L85,110 "
    u"C45.2179985046387,70.2180023193359 63.3330001831055,88.3330001831055 50,75 "
    u"L15,110 L-5,90 L30,55 L-5,15 Z ";
// Width and height of the placeholder picture; the outline is fitted to this square.
constexpr int32_t kPlaceholderSize = 50;

// When there is a scene, its file name goes to StreamFileName along with the stream; the result is
// used only in log and error messages.
QString StreamName(TStream& f, const TVXScene* scene)
{
    return StreamFileName(f, scene ? scene->SceneFilename : QString());
}

// True for a name that names one file in one folder: no separators, no "."
// or "..", no zero character.
bool IsPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name) {
        // Both separator styles are refused on every platform, so a stored name can only name a
        // file directly inside the scene's folder.
        if (c == u'/' || c == u'\\' || c.unicode() == 0)
            return false;
    }
    return true;
}

} // namespace

TDibEntry::TDibEntry() = default;
TDibEntry::~TDibEntry() = default;

void TDibEntry::SetDib(std::unique_ptr<TDibObject> dib)
{
    FDib = std::move(dib);
    // A picture put in from outside is a real one, so SaveExternalDib may write it out again.
    FIsPlaceholder = false;
}

std::unique_ptr<TDibObject> TDibEntry::TakeDib()
{
    FIsPlaceholder = false;
    // Ownership passes to the caller and FDib is left empty, so the entry then holds no picture.
    return std::move(FDib);
}

uint32_t TDibEntry::DibSize() const
{
    return FDib ? FDib->GetDEXSize(100) : 0;
}

void TDibEntry::LoadFromStream(TStream& f)
{
    const QString file = StreamName(f, FParent);
    const int64_t headerAt = f.Position();
    f.ReadU32(); // the stored position is not used
    Size = f.ReadU32();
    const uint8_t flags = f.ReadU8();
    StoredInFile = (flags & kFlagStoredInFile) != 0;
    LoadWhenUsed = (flags & kFlagLoadWhenUsed) != 0;
    // The scene setting overrides the stored flag: the picture is read during LoadFromStream.
    if (FParent && FParent->AlwaysLoadDibIntoMemory)
        LoadWhenUsed = false;
    // State from an earlier read of this entry is dropped before the new record fills it.
    FDib.reset();
    Filename.clear();

    const int64_t dataAt = f.Position();
    const int64_t left = f.Size() - dataAt;
    // Checked before anything else is read: for example, Size 1000 with 600 bytes left in the
    // stream is refused.
    if (int64_t(Size) > left) {
        LogEngineRefusal(QStringLiteral("picture entry: data size runs past the end"), file, headerAt, Size);
        throw EReadError(QStringLiteral("picture entry: data size %1 runs past the end (file %2, offset %3)")
                .arg(Size)
                .arg(file)
                .arg(headerAt));
    }
    // Position is stored as a u32, so data starting past 4 GiB cannot be recorded.
    if (dataAt > int64_t(UINT32_MAX)) {
        LogEngineRefusal(QStringLiteral("picture entry: position beyond 4 GiB"), file, headerAt);
        throw EReadError(QStringLiteral("picture entry: position beyond 4 GiB (file %1)").arg(file));
    }
    Position = uint32_t(dataAt);

    if (StoredInFile) {
        // With Size below 2 the count is not read and the check below refuses the record.
        const uint16_t n = Size >= 2 ? f.ReadU16() : 0;
        // The count unit and N units must fit in Size: for example, N = 10 needs 2 + 20 = 22
        // bytes, so Size 20 is refused.
        if (Size < 2 || n > MaxNameUnits || 2 + 2 * int64_t(n) > int64_t(Size)) {
            LogEngineRefusal(QStringLiteral("picture entry: external name does not fit"), file, dataAt, n);
            throw EReadError(QStringLiteral("picture entry: external name of %1 units does not fit (file %2, offset %3)")
                    .arg(n)
                    .arg(file)
                    .arg(dataAt));
        }
        std::vector<char16_t> units(n);
        for (uint16_t i = 0; i < n; ++i)
            units[i] = char16_t(f.ReadU16());
        Filename = WideCharsToStr(units.data(), n);
    }

    const bool designing = FParent && FParent->Designing;
    // The name read has moved the stream, so it is set back to the data start before the picture
    // is read.
    if (designing || !LoadWhenUsed) {
        f.SetPosition(Position);
        LoadDibFromStream(f);
    }
    // The stream always ends at the end of the data, however much was read and whether or not a
    // picture was loaded.
    f.SetPosition(int64_t(Position) + Size);
}

void TDibEntry::ReadPicture(TStream& f)
{
    const int64_t start = f.Position();
    const QString file = StreamName(f, FParent);
    {
        // The window lets the picture reader see only Size bytes from start, so it cannot read
        // into the next record.
        TSubStream window(f, start, Size);
        auto dib = std::make_unique<TDibObject>(true);
        try {
            // A picture that fails to decode or comes out empty leaves FDib unchanged and is only
            // logged; nothing is raised.
            if (dib->LoadFromStream(window) && !dib->IsEmpty())
                FDib = std::move(dib);
            else
                LogEngineRefusal(QStringLiteral("picture entry: no picture in the data"), file, start, Size);
        } catch (const Exception& e) {
            LogEngineRefusal(QStringLiteral("picture entry: picture does not decode (%1)").arg(e.Message()), file,
                start, Size);
        }
    }
    // Skips to the end of the data whatever the reader consumed, including after a decode error.
    f.SetPosition(start + Size);
}

void TDibEntry::LoadDibFromStream(TStream& f)
{
    // A picture already in memory is kept and nothing is read.
    if (FDib)
        return;
    // An external picture comes from its own file; f is not read in that case.
    if (StoredInFile)
        LoadExternalDib();
    else
        ReadPicture(f);
}

void TDibEntry::SaveToStream(TStream& f)
{
    // A picture not read yet comes from the old file first: writing the entry
    // without it would lose it.
    if (!StoredInFile && !EnsureLoaded())
        throw EWriteError(QStringLiteral("picture entry: the picture at offset %1 could not be read for saving")
                .arg(Position));
    const int64_t headerAt = f.Position();
    // The data position, header end, must fit the u32 Position field.
    if (headerAt + kHeaderSize > int64_t(UINT32_MAX))
        throw EWriteError(QStringLiteral("picture entry: position beyond 4 GiB"));
    const uint8_t flags = uint8_t((LoadWhenUsed ? kFlagLoadWhenUsed : 0) | (StoredInFile ? kFlagStoredInFile : 0));
    // Cleared so the entry carries no stale values while the data is written; SaveDibToStream sets
    // Size.
    Position = 0;
    Size = 0;
    f.WriteU32(0);
    f.WriteU32(0);
    f.WriteU8(flags);
    SaveDibToStream(f);
    const int64_t end = f.Position();
    // For example, a header written at offset 1000 gives Position 1009.
    Position = uint32_t(headerAt + kHeaderSize);
    f.SetPosition(headerAt);
    f.WriteU32(Position);
    f.WriteU32(Size);
    f.WriteU8(flags);
    // The stream is left after the data, ready for the next record.
    f.SetPosition(end);
}

void TDibEntry::SaveDibToStream(TStream& f)
{
    if (StoredInFile) {
        // N counts the closing zero unit, so a name may have at most 255 units.
        if (Filename.size() > MaxNameUnits - 1)
            throw EWriteError(QStringLiteral("picture entry: external name longer than %1 characters")
                    .arg(MaxNameUnits - 1));
        const uint16_t n = uint16_t(Filename.size() + 1);
        // For example, the name "ab" gives N = 3 and Size = 2 * 3 + 2 = 8: the count unit and
        // three name units.
        Size = 2 * uint32_t(n) + 2;
        f.WriteU16(n);
        for (QChar c : Filename)
            f.WriteU16(c.unicode());
        f.WriteU16(0);
        // Failures here are only warned about, so the entry record is written even when the
        // external file is not.
        SaveExternalDib();
        return;
    }
    Size = 0;
    // An entry without a picture writes no data and keeps Size 0.
    if (!FDib || FDib->IsEmpty())
        return;
    const int64_t pixels = int64_t(FDib->Width()) * FDib->Height();
    // The threshold of 409600 pixels is, for example, 640 x 640; both qualities are currently 100.
    const uint16_t quality = pixels < LargePicturePixels ? SmallPictureQuality : LargePictureQuality;
    const int64_t start = f.Position();
    const uint32_t written = FDib->SaveDibExToStream(f, quality);
    // The count the picture writer reports must match how far the stream advanced.
    if (written == 0 || f.Position() - start != int64_t(written))
        throw EWriteError(QStringLiteral("picture entry: the picture could not be written"));
    Size = written;
}

void TDibEntry::Reload()
{
    // Position 0 marks an entry not read from a file, so there is nowhere to reload from.
    if (Position == 0 || FDib || !FParent)
        return;
    if (TStream* f = FParent->FileHandle())
        ReloadFrom(*f);
}

void TDibEntry::ReloadFrom(TStream& f)
{
    if (Position == 0 || FDib)
        return;
    try {
        // Position and Size come from the record, so they are checked against the stream's current
        // size before the seek.
        if (int64_t(Position) + Size > f.Size()) {
            LogEngineRefusal(QStringLiteral("picture entry: data runs past the end of the scene file"),
                StreamName(f, FParent), Position, Size);
            return;
        }
        f.SetPosition(Position);
        LoadDibFromStream(f);
    } catch (const Exception& e) {
        // A read error is logged and the entry stays without a picture; ReloadFrom never raises.
        LogEngineRefusal(QStringLiteral("picture entry: reading failed (%1)").arg(e.Message()), StreamName(f, FParent),
            Position, Size);
    }
}

void TDibEntry::Remove()
{
    if (LoadWhenUsed && !(FParent && FParent->Designing))
        FDib.reset();
}

void TDibEntry::Clean()
{
    // FHasReplaced keeps a picture put in by Replace, which could not be read again from the scene
    // file.
    if (!FHasReplaced && !(FParent && FParent->Designing))
        FDib.reset();
}

void TDibEntry::Replace(std::unique_ptr<TDibObject> dib)
{
    FDib = std::move(dib);
    FIsPlaceholder = false;
    FHasReplaced = true;
}

void TDibEntry::Scale(float scale)
{
    if (FDib)
        FDib->Rescale(scale);
}

QString TDibEntry::ExternalPath() const
{
    // A refused name is logged and yields an empty path, so no file is read or written for it.
    if (!IsPlainFileName(Filename)) {
        LogEngineRefusal(QStringLiteral("picture entry: external name \"%1\" is not a plain file name").arg(Filename),
            FParent ? FParent->SceneFilename : QString(), Position);
        return {};
    }
    if (!FParent || FParent->ScenePath.isEmpty())
        return {};
    QString folder = FParent->ScenePath;
    if (QDir::isRelativePath(folder))
        folder = platform::ExpandFileName(folder);
    // No resolved path gives an empty string, which callers treat as no file.
    return platform::ResolveInFolder(Filename + QStringLiteral(".kqi"), folder).value_or(QString());
}

bool TDibEntry::Recheck()
{
    if (!StoredInFile || Filename.isEmpty() || !FParent || !IsPlainFileName(Filename))
        return false;
    // The folder here comes from SceneFilename, while ExternalPath uses ScenePath.
    QString folder = platform::ExtractFilePath(FParent->SceneFilename);
    if (folder.isEmpty())
        return false;
    if (QDir::isRelativePath(folder))
        folder = platform::ExpandFileName(folder);
    const auto path = platform::ResolveInFolder(Filename + QStringLiteral(".kqi"), folder);
    if (!path || !QFileInfo(*path).isFile())
        return false;
    // LoadExternalDib resolves the path again through ExternalPath and falls back to the
    // placeholder when that fails.
    LoadExternalDib();
    return true;
}

void TDibEntry::LoadExternalDib()
{
    const QString path = ExternalPath();
    // When any step fails (no path, no file, no picture, an exception), the placeholder is used,
    // so FDib is never empty afterwards.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        auto dib = std::make_unique<TDibObject>(true);
        try {
            if (dib->LoadFromDEXFile(path) && !dib->IsEmpty()) {
                FDib = std::move(dib);
                FIsPlaceholder = false;
                return;
            }
            LogEngineRefusal(QStringLiteral("external picture: no picture in the file"), path, 0);
        } catch (const Exception& e) {
            LogEngineRefusal(QStringLiteral("external picture: %1").arg(e.Message()), path, 0);
        }
    }
    FDib = MakePlaceholderDib();
    FIsPlaceholder = true;
}

void TDibEntry::SaveExternalDib()
{
    // A placeholder is never saved, so a missing external file is not replaced by the placeholder
    // picture.
    if (!FDib || FDib->IsEmpty() || FIsPlaceholder)
        return;
    const QString path = ExternalPath();
    // An existing external file is never overwritten.
    if (path.isEmpty() || QFileInfo::exists(path))
        return;
    QByteArray bytes;
    // Failure is only warned about; SaveToStream goes on.
    if (FDib->SaveDexToBuffer(bytes, SmallPictureQuality) == 0 || !platform::SaveFileAtomic(path, bytes))
        qCWarning(lcEngine).noquote() << QStringLiteral("external picture: could not write %1").arg(path);
}

bool TDibEntry::EnsureLoaded()
{
    if (FDib)
        return true;
    if (StoredInFile) {
        LoadExternalDib();
        // LoadExternalDib always leaves a picture, the placeholder at worst, so this is true for
        // any external entry.
        return FDib != nullptr;
    }
    // An entry with no file position or no data counts as loaded only when it has no data: for
    // example, Position 0 with Size 500 gives false.
    if (Position == 0 || Size == 0)
        return Size == 0;
    // Reload reads only through the scene's kept-open file; without it FDib stays empty and false
    // is returned.
    Reload();
    return FDib != nullptr;
}

std::unique_ptr<TDibObject> MakePlaceholderDib()
{
    auto dib = std::make_unique<TDibObject>(true);
    dib->SetSize(kPlaceholderSize, kPlaceholderSize);
    // Without an image the picture keeps its 50 x 50 size and nothing is drawn.
    if (TBitmap* image = dib->Image()) {
        image->Clear(0);
        TBitmapCanvas canvas(*image);
        if (canvas.BeginScene()) {
            const TRectF box {0, 0, float(kPlaceholderSize), float(kPlaceholderSize)};
            canvas.DrawRect(box, 0, 0, crAll, 1.0f);
            canvas.Fill().Kind = TBrushKind::Solid;
            canvas.Fill().Color = 0xFFFF0000u;
            TPathData path;
            path.SetData(QString::fromUtf16(kPlaceholderPath));
            // The outline's own coordinates are scaled into the 50 x 50 box.
            path.FitToRect(box);
            canvas.DrawPath(path, 1.0f);
            canvas.EndScene();
        }
        dib->UpdateAlphaChannel();
    }
    return dib;
}

} // namespace mirelo
