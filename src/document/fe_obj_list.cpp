/*
 * The editor's embedded objects are owned here in one list, and that list order is also the
 * drawing order: Action and the floating draws go front to back, while hit tests and mouse
 * handling walk from the end. Each object is tied to the text by a placeholder character of code 1
 * whose format byte is the object's one-byte ID, so IDs run 1..255 and lookups go from ID to
 * object or to text index. Reading turns header-plus-data records into kind-specific objects
 * through CreateKind, sizing each record first so that unknown kinds can be skipped. Copies get a
 * fresh ID through CopyKind. Floating objects carry an anchor index and an absolute vertical
 * position, which the layout updates and FloatPlace maps into the bound rect.
 */
#include "document/fe_obj_list.h"

#include "document/fe_buffer.h"
#include "document/fe_equation_obj.h"
#include "document/fe_image.h"
#include "document/fe_info.h"
#include "document/fe_shapes.h"
#include "document/fe_sound.h"
#include "platform/arith.h"
#include "platform/byte_reader.h"
#include "platform/stream.h"

#include <algorithm>

namespace mirelo {

TEditorObjects::TEditorObjects(TEditorInfo* AInfo)
    : FEditorInfo(AInfo)
{
}

TEditorObjects::~TEditorObjects() = default;

TObjectItem* TEditorObjects::GetObject(int32_t Index) const
{
    return Index >= 0 && Index < Count() ? FList[size_t(Index)].get() : nullptr;
}

int32_t TEditorObjects::IndexOfObject(const TObjectItem* Obj) const
{
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i].get() == Obj)
            return int32_t(i);
    return -1;
}

// Erasing the owning pointer destroys the object; a pointer that is not in the list changes
// nothing.
void TEditorObjects::Delete(TObjectItem* Obj)
{
    const int32_t i = IndexOfObject(Obj);
    if (i >= 0)
        FList.erase(FList.begin() + i);
}

void TEditorObjects::SetShowContent(bool Value)
{
    // Only the kObjPicture and kObjPicture5 styles take the flag now. FShowContent is stored so
    // that objects added later by NewObjectFromText, NewObjectFrom or AddNewObject get it too.
    for (auto& obj : FList)
        if (obj->Info.oiStyle == kObjPicture || obj->Info.oiStyle == kObjPicture5)
            obj->ShowContent = Value;
    FShowContent = Value;
}

uint32_t TEditorObjects::Size() const
{
    uint32_t size = 0;
    for (const auto& obj : FList)
        size += obj->DataSize();
    return size;
}

// The kinds

uint32_t TEditorObjects::StoredDataSize(const TObjectInfo& Header)
{
    switch (Header.oiStyle) {
    case kObjPicture:
    case kObjPicture5:
    case kObjPicture10:
    case kObjSound:
        // Linked pictures and sounds keep their data with the host.
        return Header.oiLink ? 0 : Header.oiSize;
    default:
        return Header.oiSize;
    }
}

std::optional<uint64_t> TEditorObjects::RecordDataSize(const TObjectInfo& Header, TByteReader Data)
{
    // Every kind except the text box has its size in the header. A text box keeps its text's byte
    // count inside its data.
    if (Header.oiStyle != kObjTextBox)
        return StoredDataSize(Header);
    // The attributes, then the text's byte count.
    Data.Skip(TTextInfo::kSize);
    const uint32_t n = Data.U32();
    // A count that cannot be read gives nullopt, which makes ReadSection fail.
    if (Data.Err())
        return std::nullopt;
    // Example: a byte count of 40 gives kFixedDataSize + 40.
    return uint64_t(TTextObject::kFixedDataSize) + n;
}

std::unique_ptr<TObjectItem> TEditorObjects::CreateKind(
    TEditorInfo* AInfo, const TObjectInfo& Header, TByteReader& Data)
{
    switch (Header.oiStyle) {
    case kObjPicture:
    case kObjPicture5:
    case kObjPicture10:
        return TImageObj::CreateFrom(AInfo, Header, Data);
    case kObjSound:
        return TSoundObject::CreateFrom(AInfo, Header, Data);
    case kObjCaption:
        return TCaptionObject::CreateFrom(AInfo, Header, Data);
    case kObjDrawing:
        return TDrawingObj::CreateFrom(AInfo, Header, Data);
    case kObjTextBox:
        return TTextObject::CreateFrom(AInfo, Header, Data);
    case kObjEquation:
        return TFEEquationObj::CreateFrom(AInfo, Header, Data);
    default:
        return nullptr;
    }
}

namespace {

// A copy of Obj when it is of the kind TKind; null otherwise.
template<typename TKind>
std::unique_ptr<TObjectItem> CopyAs(TEditorInfo* AInfo, uint8_t AID, const TObjectItem& Obj)
{
    // The style byte chooses the kind, but the cast checks it, so an object whose class does not
    // match its style yields null.
    const auto* kind = dynamic_cast<const TKind*>(&Obj);
    return kind ? TKind::InitFrom(AInfo, AID, *kind) : nullptr;
}

} // namespace

std::unique_ptr<TObjectItem> TEditorObjects::CopyKind(TEditorInfo* AInfo, uint8_t AID, const TObjectItem& Obj)
{
    switch (Obj.Info.oiStyle) {
    case kObjPicture:
    case kObjPicture5:
    case kObjPicture10:
        return CopyAs<TImageObj>(AInfo, AID, Obj);
    case kObjSound:
        return CopyAs<TSoundObject>(AInfo, AID, Obj);
    case kObjCaption:
        return CopyAs<TCaptionObject>(AInfo, AID, Obj);
    case kObjDrawing:
        return CopyAs<TDrawingObj>(AInfo, AID, Obj);
    case kObjTextBox:
        return CopyAs<TTextObject>(AInfo, AID, Obj);
    case kObjEquation:
        // Any object: one of another kind gives an equation object without an equation.
        return TFEEquationObj::InitFrom(AInfo, AID, Obj);
    default:
        return nullptr;
    }
}

// IDs and lookups

uint8_t TEditorObjects::GetNewID() const
{
    // IDs are handed out lowest free first: with 1, 2 and 4 in use the result is 3. A result of 0
    // means all 255 are taken, and callers treat 0 as failure.
    bool used[256] = {};
    for (const auto& obj : FList)
        used[obj->Info.oiID] = true;
    for (int id = 1; id <= 255; ++id)
        if (!used[id])
            return uint8_t(id);
    return 0;
}

TObjectItem* TEditorObjects::ObjectByID(uint8_t ID) const
{
    for (const auto& obj : FList)
        if (obj->Info.oiID == ID)
            return obj.get();
    return nullptr;
}

int32_t TEditorObjects::IndexOf(uint8_t ID) const
{
    const TEditorBuffer& buffer = *FEditorInfo->eiBuffers;
    // The scan includes index n and looks for the code-1 placeholder whose format byte is ID. It
    // gives -1 when the object has no placeholder in the text.
    for (int32_t i = 0; i <= buffer.TextLength(); ++i)
        if (buffer.TextBuffer()[i] == 1 && buffer.FormatBuffer()[i] == ID)
            return i;
    return -1;
}

int32_t TEditorObjects::GetObjectIndex(int32_t Index) const
{
    const TObjectItem* obj = GetObject(Index);
    return obj ? IndexOf(obj->Info.oiID) : -1;
}

int32_t TEditorObjects::ObjectOfTextIndex(const QString& AText) const
{
    // The first object whose IDText equals AText wins, and its ID is returned widened to int.
    for (const auto& obj : FList)
        if (obj->Info.IDText() == AText)
            return obj->Info.oiID;
    return -1;
}

void TEditorObjects::DeleteObject(uint8_t ID)
{
    if (TObjectItem* obj = ObjectByID(ID))
        Delete(obj);
}

// Reading and writing

bool TEditorObjects::ReadSection(
    TEditorInfo* AInfo, TByteReader& In, uint32_t Count, bool ShowContent, TObjectList& Objects)
{
    // Every record takes at least its header; no document holds more objects
    // than the cap.
    if (Count > TEditorBuffer::kMaxStoredObjects || uint64_t(Count) * TObjectInfo::kSize > In.Remaining())
        return false;
    for (uint32_t i = 0; i < Count; ++i) {
        TObjectInfo header;
        header.Read(In);
        if (In.Err())
            return false;
        const std::optional<uint64_t> size = RecordDataSize(header, In);
        // A failed size or one larger than the remaining bytes fails the whole section, not just
        // the record.
        if (!size || *size > In.Remaining())
            return false;
        // CreateKind reads only from this sub-reader of exactly the record's size, so its own
        // reading cannot run into the next header.
        TByteReader data = In.Sub(size_t(*size));
        std::unique_ptr<TObjectItem> obj = CreateKind(AInfo, header, data);
        if (!obj)
            continue; // an unknown kind: skipped, the next record stays aligned
        obj->ShowContent = ShowContent;
        Objects.push_back(std::move(obj));
    }
    return true;
}

void TEditorObjects::SaveTo(TByteWriter& Out)
{
    for (auto& obj : FList)
        obj->WriteTo(Out);
}

void TEditorObjects::SaveToStream(TStream& AStream)
{
    for (auto& obj : FList)
        obj->WriteToStream(AStream);
}

std::unique_ptr<TObjectItem> TEditorObjects::ObjectFromText(TEditorInfo* AInfo, const QString& AText, bool ShowContent)
{
    // The object is built from the header alone, with an empty reader for its data.
    const TObjectInfo header = TObjectItem::ObjectInfoFromText(AText);
    TByteReader none;
    std::unique_ptr<TObjectItem> obj = CreateKind(AInfo, header, none);
    if (obj)
        obj->ShowContent = ShowContent;
    return obj;
}

void TEditorObjects::NewObjectFromText(const QString& AText)
{
    if (std::unique_ptr<TObjectItem> obj = ObjectFromText(FEditorInfo, AText, FShowContent))
        FList.push_back(std::move(obj));
}

uint8_t TEditorObjects::NewObjectFrom(const TObjectItem* Obj)
{
    // This returns the new ID, or 0 when Obj is null, the IDs are used up or the kind cannot be
    // copied.
    if (!Obj)
        return 0;
    const uint8_t id = GetNewID();
    if (id == 0)
        return 0;
    std::unique_ptr<TObjectItem> copy = CopyKind(FEditorInfo, id, *Obj);
    if (!copy)
        return 0;
    copy->ShowContent = FShowContent;
    FList.push_back(std::move(copy));
    return id;
}

void TEditorObjects::AddFrom(const TEditorObjects& Objs, int32_t Index, int32_t Len)
{
    TEditorBuffer& buffer = *FEditorInfo->eiBuffers;
    // The range is Index..Index+Len inclusive, cut at n-1: Index 5 with Len 3 visits 5..8.
    const int32_t last = std::min(Index + Len, buffer.TextLength() - 1);
    for (int32_t i = std::max(Index, 0); i <= last; ++i) {
        if (buffer.TextBuffer()[i] != 1)
            continue;
        // The buffer must still hold Objs's IDs here, since each placeholder's old format byte is
        // looked up in Objs and then overwritten with the new ID. A placeholder whose object
        // cannot be copied becomes a blank with format byte 0.
        const uint8_t id = NewObjectFrom(Objs.ObjectByID(buffer.FormatBuffer()[i]));
        if (id != 0) {
            buffer.FormatBuffer()[i] = id;
        } else {
            buffer.TextBuffer()[i] = u' ';
            buffer.FormatBuffer()[i] = 0;
        }
    }
}

TObjectItem* TEditorObjects::AddNewObject(std::unique_ptr<TObjectItem> Obj)
{
    if (!Obj)
        return nullptr;
    const uint8_t id = GetNewID();
    if (id == 0)
        return nullptr;
    // Any ID the object came with is replaced, so it cannot clash with the list.
    Obj->Info.oiID = id;
    Obj->EditorInfo = FEditorInfo;
    Obj->ShowContent = FShowContent;
    FList.push_back(std::move(Obj));
    return FList.back().get();
}

TObjectItem* TEditorObjects::InsertImageFromBuffer(const uint8_t* p, size_t Size)
{
    TByteReader in(p, Size);
    TObjectInfo header;
    header.Read(in);
    // The buffer is one header followed by its data; a linked image stores 0 data bytes.
    const uint32_t size = StoredDataSize(header);
    if (in.Err() || size > in.Remaining())
        return nullptr;
    TByteReader data = in.Sub(size);
    return AddNewObject(TImageObj::CreateFrom(FEditorInfo, header, data));
}

// Over all objects

void TEditorObjects::ResetObjects()
{
    for (auto& obj : FList)
        obj->Reset();
}

void TEditorObjects::FitObjects()
{
    if (FList.empty())
        return;
    const TRect& b = FEditorInfo->eiBoundRect;
    for (auto& obj : FList)
        obj->Fit(0, float(b.Width() - 100), float(b.Height() - 80));
}

void TEditorObjects::Hide()
{
    for (auto& obj : FList)
        obj->Hide();
}

void TEditorObjects::ZeroObjPos()
{
    // This covers every object, whereas InvalidDrawingStateObjects clears the showing flag only on
    // floating ones.
    for (auto& obj : FList)
        obj->SetShowing(false);
}

void TEditorObjects::ScrollObjects(int32_t XAmount, int32_t YAmount)
{
    for (auto& obj : FList) {
        obj->TheX += XAmount;
        obj->TheY += YAmount;
    }
}

void TEditorObjects::EnableActivate(bool Enable)
{
    for (auto& obj : FList)
        obj->SetActive(Enable);
}

void TEditorObjects::Action(TCanvas& ACanvas)
{
    for (auto& obj : FList)
        if (obj->VisibleIn(FEditorInfo->eiBoundRect))
            obj->Action(ACanvas);
}

void TEditorObjects::FontIncrease(int32_t AInc)
{
    for (auto& obj : FList)
        obj->FontIncrease(AInc);
}

void TEditorObjects::SetDarkMode(bool Value)
{
    for (auto& obj : FList)
        obj->SetDarkMode(Value);
}

bool TEditorObjects::HasOldImageFormat() const
{
    return std::any_of(FList.begin(), FList.end(), [](const auto& obj) {
        const auto* image = dynamic_cast<const TImageObj*>(obj.get());
        return image && image->IsOldFormat();
    });
}

// Floating objects

void TEditorObjects::InvalidPositionObjects()
{
    for (auto& obj : FList)
        if (obj->Info.oiFloated)
            obj->SetPositionInvalid(true);
}

bool TEditorObjects::UpdateFloatedPositionAt(int32_t Idx, int32_t Len, int32_t AbsY)
{
    bool any = false;
    // The anchor window is inclusive and reaches 2 past Idx+Len: Idx 10 with Len 5 takes anchors
    // 10..17. The sum is computed in 64 bits.
    const int64_t last = int64_t(Idx) + Len + 2;
    for (auto& obj : FList) {
        if (!obj->Info.oiFloated)
            continue;
        const int64_t anchor = obj->Info.oiAnchorAt;
        if (anchor >= Idx && anchor <= last) {
            obj->Info.oiPosition = AbsY;
            obj->SetPositionInvalid(false);
            any = true;
        }
    }
    return any;
}

void TEditorObjects::UpdateFloatedPosition()
{
    // The anchor's format byte is left alone: it may be a paragraph index, a
    // layout byte, an object ID or the terminator's.
    for (auto& obj : FList) {
        if (!obj->Info.oiFloated)
            continue;
        // An anchor beyond the text is clamped to n before its line is looked up.
        const int32_t a = int32_t(std::min<int64_t>(obj->Info.oiAnchorAt, FEditorInfo->TextLength()));
        obj->Info.oiPosition = FEditorInfo->GetAbsPosition(FEditorInfo->GetLinePos(a));
    }
}

bool TEditorObjects::SetFloatedAt(TObjectItem* Obj, int32_t x, int32_t y)
{
    if (!Obj)
        return false;
    const int32_t BR = FEditorInfo->eiBoundRect.Right;
    const int32_t W = Obj->DataWidth();
    // x is kept between 0 and the right edge minus the object's width, then scaled by 72/96 into
    // the margin: x = 96 gives 72.
    x = std::min(std::max(x, 0), BR - W);
    TObjectMargins& m = Obj->Info.oiMargins;
    bool changed = false;
    // Layout 0 measures from the left edge. Any other layout stores the gap between the object's
    // right side and the bound rect's right edge.
    if (Obj->Info.oiLayout == 0) {
        const double left = x * 72.0 / 96.0;
        changed = left != m.omLeft;
        m.omLeft = left;
    } else {
        const double right = (BR - x - W) * 72.0 / 96.0;
        changed = right != m.omRight;
        m.omRight = right;
    }
    // The result is true when either the vertical position or the stored margin changed, telling
    // the caller to lay out again.
    if (y != Obj->Info.oiPosition || changed) {
        Obj->Info.oiPosition = y;
        return true;
    }
    return false;
}

TObjectItem* TEditorObjects::GetWrapObjectAt(int32_t AbsY, int32_t AHeight) const
{
    for (const auto& obj : FList)
        if (obj->IsWrappedAt(AbsY, AHeight))
            return obj.get();
    return nullptr;
}

int32_t TEditorObjects::GetObjsHeight() const
{
    int32_t height = 0;
    for (const auto& obj : FList)
        height = std::max(height, obj->Height() + obj->Info.oiPosition);
    return height;
}

void TEditorObjects::InvalidDrawingStateObjects()
{
    for (auto& obj : FList)
        if (obj->Info.oiFloated)
            obj->SetShowing(false);
}

void TEditorObjects::ValidDrawingStateObjects()
{
    for (auto& obj : FList)
        if (obj->Info.oiFloated)
            obj->SetShowing(true);
}

bool TEditorObjects::FloatPlace(const TObjectItem& Obj, int32_t AbsY, int32_t& x, int32_t& y) const
{
    const TRect& B = FEditorInfo->eiBoundRect;
    const int32_t P = Obj.Position();
    const int32_t H = Obj.Height();
    const TRect band { B.Left, P - AbsY, B.Right, P + H - AbsY };
    // Only an object whose vertical band overlaps the bound rect is placed. The band spans the
    // rect's full width, so in practice only the vertical test decides.
    if (!(band.Left < B.Right && band.Right > B.Left && band.Top < B.Bottom && band.Bottom > B.Top))
        return false;
    // Margins go back by 96/72: omLeft 72 gives 96. Layout 1 places the object against the right
    // edge, plus that left margin.
    const int32_t marginLeft = Round(Obj.Info.oiMargins.omLeft * 96 / 72);
    x = Obj.Info.oiLayout == 1 ? B.Right - Obj.Width() + marginLeft : B.Left + marginLeft;
    y = P + Round(Obj.Info.oiMargins.omTop * 96 / 72) - AbsY;
    return true;
}

void TEditorObjects::PrintFloatedObjectAt(TCanvas& ACanvas, int32_t AbsY, bool CheckHeight, int32_t FOrgX, int32_t FOrgY)
{
    const TRect& B = FEditorInfo->eiBoundRect;
    for (auto& obj : FList) {
        int32_t x = 0;
        int32_t y = 0;
        if (!obj->Info.oiFloated || !FloatPlace(*obj, AbsY, x, y))
            continue;
        // With CheckHeight, an object whose bottom would pass the rect's bottom is left out, not
        // cut.
        if (CheckHeight && B.Bottom < y + obj->Height())
            continue;
        obj->DrawObject(ACanvas, x, y, FEditorInfo->eiPrinting);
        obj->SetOrigin(FOrgX, FOrgY);
    }
}

void TEditorObjects::DrawFloatedObjectAt(TCanvas& ACanvas, int32_t y)
{
    const int32_t absY = FEditorInfo->AbsTopLinePos();
    for (auto& obj : FList) {
        int32_t ox = 0;
        int32_t oy = 0;
        if (obj->Info.oiFloated && FloatPlace(*obj, absY, ox, oy))
            obj->DrawObject(ACanvas, ox, oy, FEditorInfo->eiPrinting);
    }
}

void TEditorObjects::PreviewFloatedObjectAt(TCanvas& ACanvas, int32_t AbsY, double Zoom)
{
    const TRect& B = FEditorInfo->eiBoundRect;
    for (auto& obj : FList) {
        int32_t x = 0;
        int32_t y = 0;
        if (!obj->Info.oiFloated || !FloatPlace(*obj, AbsY, x, y))
            continue;
        if (y < B.Top || y + obj->Height() > B.Bottom)
            continue;
        // Width and height are scaled for this draw only and then put back: 300 at zoom 0.5 draws
        // at 150. Results are clamped to the 16-bit fields.
        const uint16_t w = obj->Info.oiWidth;
        const uint16_t h = obj->Info.oiHeight;
        obj->Info.oiWidth = uint16_t(std::clamp(Round(w * Zoom), 0, 0xFFFF));
        obj->Info.oiHeight = uint16_t(std::clamp(Round(h * Zoom), 0, 0xFFFF));
        obj->DrawObject(ACanvas, Round(x * Zoom), Round(y * Zoom), FEditorInfo->eiPrinting);
        obj->Info.oiWidth = w;
        obj->Info.oiHeight = h;
    }
}

// Hit tests and mouse

TObjectItem* TEditorObjects::ObjectAt(int32_t x, int32_t y) const
{
    // Walking from the end finds the object drawn last, the one on top, first.
    for (auto it = FList.rbegin(); it != FList.rend(); ++it)
        if ((*it)->IsPointIn({ x, y }))
            return it->get();
    return nullptr;
}

bool TEditorObjects::MouseDown(int32_t x, int32_t y, TObjectItem*& OnObject)
{
    // The first object, from the top, that reports a nonzero press takes it and becomes OnObject.
    for (auto it = FList.rbegin(); it != FList.rend(); ++it)
        if ((*it)->MouseDown(x, y) != 0) {
            OnObject = it->get();
            return true;
        }
    OnObject = nullptr;
    return false;
}

int32_t TEditorObjects::MouseUp(int32_t x, int32_t y)
{
    for (auto it = FList.rbegin(); it != FList.rend(); ++it)
        if ((*it)->MouseUp(x, y) != 0)
            return 1;
    return 0;
}

TObjectItem* TEditorObjects::DblClick(int32_t x, int32_t y) const
{
    for (auto it = FList.rbegin(); it != FList.rend(); ++it)
        if ((*it)->DoubleClick(x, y))
            return it->get();
    return nullptr;
}

// Drawing order

void TEditorObjects::MoveUp(TObjectItem* Obj)
{
    const int32_t i = IndexOfObject(Obj);
    // This swaps with the previous item, moving the object one step earlier in drawing order.
    if (i > 0)
        std::swap(FList[size_t(i)], FList[size_t(i - 1)]);
}

void TEditorObjects::MoveDown(TObjectItem* Obj)
{
    const int32_t i = IndexOfObject(Obj);
    if (i >= 0 && i + 1 < Count())
        std::swap(FList[size_t(i)], FList[size_t(i + 1)]);
}

void TEditorObjects::BringToFront(TObjectItem* Obj)
{
    const int32_t i = IndexOfObject(Obj);
    // Rotating moves the object to the end, so it is drawn last and hit first.
    if (i >= 0)
        std::rotate(FList.begin() + i, FList.begin() + i + 1, FList.end());
}

void TEditorObjects::SendToBack(TObjectItem* Obj)
{
    const int32_t i = IndexOfObject(Obj);
    // Rotating moves the object to index 0, drawn first, while the others keep their order.
    if (i > 0)
        std::rotate(FList.begin(), FList.begin() + i, FList.begin() + i + 1);
}

} // namespace mirelo
