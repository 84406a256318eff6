/*
 * A picture object of a document, built from a linked host block, stored bytes in a stream, a file
 * or a bitmap. TakeData decodes a block into FImage and sets the size fields in Info; a missing or
 * empty block gives a 10 x 10 placeholder of size 0. Each constructor calls SetUp, whose change
 * hook drops the cached encoded bytes, and EncodedData encodes the picture again when WriteTo
 * needs bytes. A linked picture is written as its header only. DrawObject draws the picture scaled
 * by the document's scale, or a grey box when nothing is to be shown.
 */
#include "document/fe_image.h"

#include "base/general_types.h"
#include "document/fe_info.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"
#include "platform/canvas.h"
#include "platform/files.h"

#include <QFileInfo>

namespace mirelo {

namespace {

// Scale 0 or above 2 is read as 1.
void ClampScale(TObjectInfo& info)
{
    if (info.oiScale == 0 || info.oiScale > 2)
        info.oiScale = 1;
}

} // namespace

TImageObj::TImageObj(TEditorInfo* AInfo, uint8_t AID, const TObjectInfo* ARec, std::optional<QByteArray> AData)
    : TObjectItem(AInfo, AID)
{
    SetUp();
    if (ARec)
        Info = *ARec;
    Info.oiID = AID;
    Info.oiStyle = kObjPicture;
    ClampScale(Info);
    Info.oiAction = 0;
    // A linked picture always takes its bytes from the host, and AData is then not used.
    const std::optional<QByteArray> block = Info.oiLink ? HostData() : std::move(AData);
    if (block && !block->isEmpty()) {
        TakeData(*block);
    } else {
        // The placeholder used when there is no picture data.
        Info.oiWidth = Info.oiHeight = 10;
        Info.oiSize = 0;
    }
    FOriginWidth = Info.oiWidth;
    FOriginHeight = Info.oiHeight;
    ShowContent = true;
}

TImageObj::TImageObj(TEditorInfo* AInfo, TStored)
    : TObjectItem(AInfo, TStored {})
{
    SetUp();
}

TImageObj::TImageObj(TEditorInfo* AInfo, uint8_t AID, const TImageObj& Obj)
    : TObjectItem(AInfo, AID, Obj)
{
    SetUp();
}

TImageObj::~TImageObj() = default;

void TImageObj::SetUp()
{
    // Any change of the picture makes the stored bytes stale.
    FImage.OnChanged = [this] { FStoredData.clear(); };
}

std::unique_ptr<TImageObj> TImageObj::CreateFromBitmap(
    TEditorInfo* AInfo, uint8_t AID, const TObjectInfo* ARec, const TBitmap& ABitmap)
{
    // oiLink is cleared so the bitmap is stored in the document rather than fetched from the host.
    auto obj = std::make_unique<TImageObj>(AInfo, AID, ARec, std::optional<QByteArray>());
    obj->Info.oiLink = 0;
    obj->ResetImageFromBitmap(&ABitmap);
    return obj;
}

std::unique_ptr<TImageObj> TImageObj::CreateFrom(TEditorInfo* AInfo, const TObjectInfo& Header, TByteReader& Data)
{
    std::unique_ptr<TImageObj> obj(new TImageObj(AInfo, TStored {}));
    obj->Info = Header;
    ClampScale(obj->Info);
    std::optional<QByteArray> block;
    // The stream holds oiSize bytes only for a picture that is not linked; a linked picture's
    // bytes come from the host.
    if (obj->Info.oiLink)
        block = obj->HostData();
    else if (obj->Info.oiSize > 0)
        block = Data.Bytes(obj->Info.oiSize);
    if (block && !block->isEmpty()) {
        obj->TakeData(*block);
    } else {
        obj->Info.oiWidth = obj->Info.oiHeight = 10;
        obj->Info.oiSize = 0;
    }
    obj->FOriginWidth = obj->Info.oiWidth;
    obj->FOriginHeight = obj->Info.oiHeight;
    return obj;
}

std::unique_ptr<TImageObj> TImageObj::CreateFromFile(
    TEditorInfo* AInfo, const QString& Path, uint8_t AID, const TObjectInfo* ARec)
{
    std::unique_ptr<TImageObj> obj(new TImageObj(AInfo, TStored {}));
    if (ARec)
        obj->Info = *ARec;
    obj->Info.oiID = AID;
    obj->Info.oiStyle = kObjPicture;
    ClampScale(obj->Info);
    obj->ResetImageFromFile(Path);
    return obj;
}

std::unique_ptr<TImageObj> TImageObj::InitFrom(TEditorInfo* AInfo, uint8_t AID, const TImageObj& Obj)
{
    std::unique_ptr<TImageObj> obj(new TImageObj(AInfo, AID, Obj));
    // The copy keeps the picture (and its stored bytes), not only its size.
    if (Obj.FImage.Image())
        obj->FImage.SetImage(Obj.FImage.Image());
    obj->FStoredData = Obj.FStoredData;
    obj->FOldFormat = Obj.FOldFormat;
    obj->ShowContent = true;
    return obj;
}

void TImageObj::TakeData(const QByteArray& Block)
{
    // Block is kept as the stored bytes only when it is Dex data that decoded to a picture; this
    // is done after SetImageData, so the change hook does not clear it.
    Info.oiSize = uint32_t(Block.size());
    const auto* p = reinterpret_cast<const uint8_t*>(Block.constData());
    FImage.SetImageData(p, size_t(Block.size()));
    FOldFormat = FImage.IsOldFormat();
    if (TKRVImage::IsDexData(p, size_t(Block.size())) && !FImage.Empty())
        FStoredData = Block;
    // The picture's size is cut to 16 bits.
    Info.oiWidth = uint16_t(FImage.Width());
    Info.oiHeight = uint16_t(FImage.Height());
}

void TImageObj::ResetImageFromFile(const QString& Filename)
{
    QString name = Filename;
    // A path that is not a file, or a file the bounded read refuses, leaves the picture and the
    // size fields in Info as they were.
    name.replace(u'\\', u'/');
    if (QFileInfo(name).isFile()) {
        if (const auto bytes = platform::ReadFileBounded(name, kMaxFileSize))
            TakeData(*bytes);
    }
    ShowContent = true;
    FOriginWidth = Info.oiWidth;
    FOriginHeight = Info.oiHeight;
}

void TImageObj::ResetImageFromBitmap(const TBitmap* Bm)
{
    if (Bm) {
        Info.oiSize = 0;
        FImage.SetImage(Bm);
        Info.oiWidth = uint16_t(FImage.Width());
        Info.oiHeight = uint16_t(FImage.Height());
    }
    ShowContent = true;
    FOriginWidth = Info.oiWidth;
    FOriginHeight = Info.oiHeight;
}

void TImageObj::DrawObject(TCanvas& ACanvas, int32_t x, int32_t y, bool IsPrint)
{
    TObjectItem::DrawObject(ACanvas, x, y, IsPrint);
    // A picture in the text gets its baseline as y: with y = 100 and Height 40, its top is at 60,
    // drawn at 120 with scale 2.
    if (!Info.oiFloated)
        y -= Height();
    const float s = EditorInfo ? EditorInfo->eiScale : 1.0f;
    const TRectF rect { x * s, y * s, (x + DataWidth()) * s, (y + DataHeight()) * s };
    if (ShowContent && !FImage.Empty()) {
        FImage.Draw(ACanvas, rect, EditorInfo ? EditorInfo->ObjectOpacity : 1.0f);
        return;
    }
    // The grey box stands for a hidden or empty picture.
    ACanvas.Fill().Kind = TBrushKind::Solid;
    ACanvas.Fill().Color = ColorToAlphaColor(128);
    ACanvas.FillRect(rect, 0, 0, crAll, 1);
}

uint32_t TImageObj::GetDataSize() const
{
    // A linked picture stores only its header.
    return Info.oiLink ? uint32_t(TObjectInfo::kSize) : Info.oiSize + uint32_t(TObjectInfo::kSize);
}

const QByteArray& TImageObj::EncodedData()
{
    // The picture is encoded as Dex at quality 100 only when no bytes are cached. The result is
    // kept until the change hook clears it.
    if (FStoredData.isEmpty() && !FImage.Empty()) {
        TDibObject dib;
        dib.AssignBitmap(std::make_unique<TBitmap>(*FImage.Image()));
        dib.SaveDexToBuffer(FStoredData, 100);
    }
    return FStoredData;
}

void TImageObj::WriteTo(TByteWriter& Out)
{
    TObjectInfo header = Info;
    if (Info.oiLink) {
        // A linked picture is written as its header with size 0 and no bytes.
        header.oiSize = 0;
        header.Write(Out);
        return;
    }
    const QByteArray& data = EncodedData();
    // The header takes the current picture size and the length of the bytes written, and
    // Info.oiSize is set to match that length.
    header.oiWidth = uint16_t(FImage.Width());
    header.oiHeight = uint16_t(FImage.Height());
    header.oiBelowHeight = 0;
    header.oiSize = uint32_t(data.size());
    Info.oiSize = header.oiSize;
    header.Write(Out);
    Out.Bytes(data);
}

void TImageObj::SetDarkMode(bool Value)
{
    TObjectItem::SetDarkMode(Value);
    // The picture follows dark mode only when oiAutoDark is set.
    if (Info.oiAutoDark)
        FImage.SetDarkMode(Value);
}

} // namespace mirelo
