// The image-map model: items, selection, scrolling, drawing, edit mode and
// sentences. Its data is read and written in tracker_data.cpp.

#include "exercise/tracker.h"

#include "base/general_types.h"
#include "exercise/clipper_path.h"
#include "exercise/exercise_log.h"
#include "exercise/exercise_text.h"
#include "exercise/tracker_data.h"
#include "graphics/dib_canvas.h"
#include "graphics/large_image.h"
#include "graphics/picture_budget.h"
#include "graphics/vx_dib_obj.h"
#include "platform/arith.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <algorithm>
#include <map>

namespace mirelo {

namespace {

// Both the hot outline and the hot fills take their colour through this.
TAlphaColor Opaque(TColor c) { return ColorToAlphaColor(c); }

// A whole number 0..2^32-1 in decimal digits after any leading blanks;
// nothing otherwise.
std::optional<uint32_t> ReadTime(QString s)
{
    // Only leading blanks are removed, so a trailing blank such as "12 " fails the digit test
    // below.
    while (!s.isEmpty() && s.front() == u' ')
        s.remove(0, 1);
    // Ten digits at most keeps v below 10^10, so the 64-bit sum cannot overflow; a value that
    // still exceeds 32 bits, such as "4294967296", is refused below.
    if (s.isEmpty() || s.size() > 10)
        return std::nullopt;
    uint64_t v = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // For example, "042" reads as 0, then 4, then 42.
        v = v * 10 + uint64_t(c.unicode() - u'0');
    }
    if (v > UINT32_MAX)
        return std::nullopt;
    return uint32_t(v);
}

// At least seven digits, zeros in front.
QString Padded(uint32_t v)
{
    QString s = QString::number(v);
    // For example, 42 becomes "0000042" and 12345678 stays as it is. With seven digits, texts sort
    // in the same order as their numbers up to 9999999.
    while (s.size() <= 6)
        s.prepend(u'0');
    return s;
}

} // namespace

TTrackerModel::TTrackerModel(const TRectF& ARegion)
    : TExerciseModel(ARegion)
{
    FEditable = false;
}

TTrackerModel::~TTrackerModel() = default;

// --- pictures and extent ----------------------------------------------------------

void TTrackerModel::SetBitmapScale(float AValue)
{
    // The negated test also refuses NaN, because any comparison with NaN is false. Setting the
    // same value again triggers no refresh.
    if (!(AValue > 0) || AValue == FDibScale)
        return;
    FDibScale = AValue;
    // Resets the origin as well: the extent in picture units depends on the scale, so the old
    // offset no longer means the same place.
    PicturesChanged(true);
}

// The extent counts only while a picture exists, so a background on its own reports 0.
int32_t TTrackerModel::DataWidth() const { return FDib ? FImgWidth : 0; }

int32_t TTrackerModel::DataHeight() const { return FDib ? FImgHeight : 0; }

TPoint TTrackerModel::LocalOrigin() const
{
    return FScrollOrient == TTrackerOrientation::dtoHorizontal ? TPoint { FOrg, 0 } : TPoint { 0, FOrg };
}

void TTrackerModel::UpdateExtent()
{
    // The background is already in picture units, while the picture's pixels are divided by the
    // scale. For example, a 2000 x 600 picture at scale 2 over an 800 x 400 background gives 1000
    // x 400.
    const int32_t bw = FBkImage ? FBkImage->Width() : 0;
    const int32_t bh = FBkImage ? FBkImage->Height() : 0;
    const int32_t pw = FDib ? Round(double(FDib->Width()) / FDibScale) : 0;
    const int32_t ph = FDib ? Round(double(FDib->Height()) / FDibScale) : 0;
    FImgWidth = std::max(bw, pw);
    FImgHeight = std::max(bh, ph);
}

void TTrackerModel::PicturesChanged(bool ResetOrigin)
{
    // The offset is zeroed before UpdateScrollbar so that its clamp starts from 0.
    FOrg = 0;
    if (ResetOrigin)
        FOrigin = {};
    // The extent must come first, because UpdateScrollbar reads it through MaxOffset.
    UpdateExtent();
    UpdateScrollbar();
    DoRefreshEvent();
}

// --- items ------------------------------------------------------------------------

int32_t TTrackerModel::EditableCount() const
{
    return int32_t(std::count_if(FList.begin(), FList.end(), [](const auto& p) { return p->Editable(); }));
}

TTrackerItem* TTrackerModel::GetItem(int32_t Index) const
{
    return Index >= 0 && Index < ItemCount() ? FList[size_t(Index)].get() : nullptr;
}

TTrackerItem* TTrackerModel::AddItem(const TRect& ARegion, const QString& AText)
{
    // The limit matches the 16-bit item count of the stored data.
    if (ItemCount() >= kMaxItems) {
        qCWarning(lcExercise).noquote() << QStringLiteral("refused: tracker item past the limit of %1").arg(kMaxItems);
        return nullptr;
    }
    auto item = std::make_unique<TTrackerItem>();
    item->Region = ARegion;
    // The new item's UseExtentText is still false here, so the text is taken whole.
    item->SetText(AText);
    FList.push_back(std::move(item));
    return FList.back().get();
}

void TTrackerModel::MoveItemUp(int32_t idx)
{
    // Index 0 has no item before it, so nothing happens.
    if (idx > 0 && idx < ItemCount())
        std::swap(FList[size_t(idx)], FList[size_t(idx - 1)]);
}

void TTrackerModel::MoveItemDown(int32_t idx)
{
    if (idx >= 0 && idx + 1 < ItemCount())
        std::swap(FList[size_t(idx)], FList[size_t(idx + 1)]);
}

void TTrackerModel::MoveItemToFront(int32_t idx)
{
    if (idx < 0 || idx >= ItemCount())
        return;
    // Moves the item to the end and shifts the items after it down one place. For example, A B C D
    // with idx 1 gives A C D B.
    std::rotate(FList.begin() + idx, FList.begin() + idx + 1, FList.end());
}

void TTrackerModel::MoveItemToBack(int32_t idx)
{
    if (idx < 0 || idx >= ItemCount())
        return;
    // Moves the item to the start. For example, A B C D with idx 2 gives C A B D.
    std::rotate(FList.begin(), FList.begin() + idx, FList.begin() + idx + 1);
}

TTrackerItem* TTrackerModel::FindItemAt(float X, float Y) const
{
    for (const auto& p : FList) {
        // In edit mode the answer box is hit, not the item's rectangle.
        const TRectF r = FEditMode ? p->DrawRegion()
                                   : TRectF { float(p->Region.Left), float(p->Region.Top), float(p->Region.Right),
                                         float(p->Region.Bottom) };
        // Half-open test: a point on the right or bottom edge belongs to the next rectangle.
        if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom)
            return p.get();
    }
    return nullptr;
}

TTrackerItem* TTrackerModel::FindItemName(const QString& AName) const
{
    for (const auto& p : FList)
        if (SameTextAscii(p->Text(), AName))
            return p.get();
    return nullptr;
}

void TTrackerModel::EnableItem(const QString& AName, bool AEna)
{
    if (TTrackerItem* p = FindItemName(AName))
        p->Enabled = AEna;
}

// --- selection and scrolling -------------------------------------------------------

void TTrackerModel::SetSelItem(TTrackerItem* p)
{
    // A refresh is needed only when hot regions are shown, because otherwise the selection draws
    // nothing.
    if (p == FCurrentSel)
        return;
    FCurrentSel = p;
    if (FShowHot)
        DoRefreshEvent();
}

QString TTrackerModel::SelText() const { return FCurrentSel ? FCurrentSel->Text() : QString(); }

void TTrackerModel::SetSelText(const QString& AValue)
{
    if (FCurrentSel && SameTextAscii(FCurrentSel->Text(), AValue))
        return;
    if (AValue.isEmpty()) {
        SetSelItem(nullptr);
        return;
    }
    // Collects the union of every item with that name; last ends as the final match in list order.
    TTrackerItem* last = nullptr;
    TRect all;
    for (const auto& p : FList) {
        if (!SameTextAscii(p->Text(), AValue))
            continue;
        const TRect& r = p->Region;
        if (!last) {
            all = r;
        } else {
            all.Left = std::min(all.Left, r.Left);
            all.Top = std::min(all.Top, r.Top);
            all.Right = std::max(all.Right, r.Right);
            all.Bottom = std::max(all.Bottom, r.Bottom);
        }
        last = p.get();
    }
    // With no match, last stays null and SetSelItem deselects.
    if (last)
        ScrollInView(last, all);
    SetSelItem(last);
}

float TTrackerModel::ViewSize() const
{
    return FScrollOrient == TTrackerOrientation::dtoHorizontal ? FRegion.Width() : FRegion.Height();
}

int32_t TTrackerModel::Extent() const
{
    return FScrollOrient == TTrackerOrientation::dtoHorizontal ? FImgWidth : FImgHeight;
}

// For example, an extent of 1000 with a view of 400 gives 600.
int32_t TTrackerModel::MaxOffset() const { return Extent() - Round(ViewSize()); }

void TTrackerModel::SetOrigin(TPointF Value)
{
    const bool horizontal = FScrollOrient == TTrackerOrientation::dtoHorizontal;
    // Only the coordinate along the scroll axis is used; the other one is ignored.
    const int32_t v = Round(horizontal ? Value.X : Value.Y);
    const int32_t max = MaxOffset();
    // When the picture is shorter than the view there is nothing to scroll, and the offset stays.
    if (max < 0)
        return;
    // For example, with max 600 a request of 750 becomes 600 and a request of -20 becomes 0.
    const int32_t offset = EnsureRange(v, 0, max);
    if (offset == FOrg) {
        DoStopSwiping(); // a swipe ends at the edge
        return;
    }
    FOrg = offset;
    FOrigin = horizontal ? TPointF { float(offset), 0 } : TPointF { 0, float(offset) };
    FValidating = false;
    DoOriginChanged();
    DoRefreshEvent();
}

void TTrackerModel::ChangeOrigin(int32_t Delta)
{
    // The sum is computed in 64 bits so that a large Delta cannot overflow. It is clamped to the
    // 32-bit range, and SetOrigin then clamps it to the extent.
    const int64_t v = int64_t(FOrg) + Delta;
    const float f = float(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    SetOrigin(FScrollOrient == TTrackerOrientation::dtoHorizontal ? TPointF { f, 0 } : TPointF { 0, f });
}

void TTrackerModel::UpdateScrollbar()
{
    if (!OnScrollbarUpdate)
        return;
    const int32_t max = MaxOffset();
    // The current offset is capped to the new maximum. SetOrigin clamps it again and changes
    // nothing when max is negative.
    const int32_t offset = std::min(FOrg, max);
    const bool horizontal = FScrollOrient == TTrackerOrientation::dtoHorizontal;
    SetOrigin(horizontal ? TPointF { float(offset), 0 } : TPointF { 0, float(offset) });
    // The last argument tells the host whether a scroll bar is needed at all.
    OnScrollbarUpdate(this, max, offset, float(Extent()) > ViewSize());
}

void TTrackerModel::UpdateControl()
{
    // This has the same effect as PicturesChanged(true).
    FOrg = 0;
    FOrigin = {};
    UpdateExtent();
    UpdateScrollbar();
    DoRefreshEvent();
}

void TTrackerModel::ScrollInView(TTrackerItem* pSel, const TRect& uRt)
{
    const bool horizontal = FScrollOrient == TTrackerOrientation::dtoHorizontal;
    const int32_t start = horizontal ? uRt.Left : uRt.Top;
    const int32_t end = horizontal ? uRt.Right : uRt.Bottom;
    const float size = ViewSize();
    int32_t offset = FOrg;
    // If the rectangle starts in view but ends past the view's end, the offset moves so that its
    // end shows with 8 units to spare: offset 0, view 400 and rectangle 350..450 give 58. If it
    // starts before the offset, the offset moves to its start. Otherwise nothing moves.
    if (start >= FOrg && float(end - FOrg) > size)
        offset = end - Round(size) + 8;
    else if (start < FOrg)
        offset = start;
    SetOrigin(horizontal ? TPointF { float(offset), 0 } : TPointF { 0, float(offset) });
}

// --- edit mode -----------------------------------------------------------------------

void TTrackerModel::SetEditMode(bool AValue)
{
    if (AValue == FEditMode)
        return;
    FEditMode = AValue;
    if (AValue) {
        // Entering edit mode clears every earlier answer, so each box starts empty.
        for (const auto& p : FList)
            p->SetShowText(false);
        // The answer boxes depend on the canvas's text measures, so they are computed here, before
        // hosts make their typing boxes in OnCreateEdit.
        CalculateItems();
        if (OnCreateEdit)
            OnCreateEdit(this);
    } else {
        // The edit item is forgotten before OnDestroyEdit, so handlers already see no current
        // item.
        FCurrentEditItem = nullptr;
        if (OnDestroyEdit)
            OnDestroyEdit(this);
    }
    DoRefreshEvent();
}

void TTrackerModel::CalculateItems()
{
    for (const auto& p : FList)
        p->CalculateDrawingRegion(*FDibCanvas);
}

// --- clearing and pictures from files ------------------------------------------------------

void TTrackerModel::Reset(bool ANotify)
{
    FBkImage.reset();
    FDib.reset();
    FScrollOrient = TTrackerOrientation::dtoVertical;
    FList.clear();
    FCurrentSel = nullptr;
    FMouseDownItem = nullptr;
    FCurrentEditItem = nullptr;
    // The extent drops to 0 even when no notification follows.
    UpdateExtent();
    if (ANotify) {
        UpdateScrollbar();
        DoRefreshEvent();
    }
}

void TTrackerModel::Clear() { Reset(true); }

std::optional<QString> TTrackerModel::ResolveName(const QString& AName) const
{
    // An empty content folder falls back to the executable's folder.
    const QString base = FContentFolder.isEmpty() ? platform::ExecutableFolder() : FContentFolder;
    return platform::ResolveContentPath(AName, base, platform::ContentRoots());
}

void TTrackerModel::LoadBackgroundFromFile(const QString& AName)
{
    const auto path = ResolveName(AName);
    if (!path)
        return;
    // The read is bounded by kMaxFileSize. A name or file that fails returns here without any
    // change.
    const auto bytes = platform::ReadFileBounded(*path, kMaxFileSize);
    if (!bytes)
        return;
    QString why;
    auto set = PictureFileToStrips(*bytes, why);
    // On failure why holds the reason, which is logged with the path; the old background stays.
    if (!set) {
        qCWarning(lcExercise).noquote() << why << *path;
        return;
    }
    // Unlike a new picture, a new background keeps the offset; UpdateScrollbar clamps it to the
    // new extent.
    FBkImage = std::move(set);
    UpdateExtent();
    UpdateScrollbar();
    DoRefreshEvent();
}

void TTrackerModel::DeleteBackgroundImage()
{
    FBkImage.reset();
    UpdateExtent();
    UpdateScrollbar();
    DoRefreshEvent();
}

void TTrackerModel::SetImage(const TDibObject* ADib)
{
    if (!ADib || ADib->IsEmpty())
        return;
    // The strip size is the size across the scroll axis, at least kStripSize. For example,
    // scrolling vertically, a picture 3000 wide gets strips 3000 wide, and one 500 wide gets 1024.
    const int32_t across = FScrollOrient == TTrackerOrientation::dtoHorizontal ? ADib->Height() : ADib->Width();
    FDib = std::make_unique<TLargeImage>(std::max(kStripSize, across));
    FDib->SplitFromDib(*ADib);
    PicturesChanged(true);
}

void TTrackerModel::LoadImageFromFile(const QString& AName)
{
    if (const auto path = ResolveName(AName)) {
        TDibObject dib;
        try {
            // A failed load, or a logged Exception, keeps the old picture.
            if (dib.LoadFromFile(*path))
                SetImage(&dib);
        } catch (const Exception& e) {
            qCWarning(lcExercise).noquote() << QStringLiteral("tracker: picture file refused: %1").arg(e.Message());
        }
    }
    // Runs in every case, so the offset returns to 0 even when nothing loaded.
    PicturesChanged(true);
}

void TTrackerModel::LoadImageSequence(const QStringList& AList)
{
    // Names that do not resolve are dropped, and the others load in their given order.
    QStringList files;
    for (const QString& name : AList)
        if (const auto path = ResolveName(name))
            files.append(*path);
    // An existing picture is reused with its own strip size.
    if (!FDib)
        FDib = std::make_unique<TLargeImage>(kStripSize);
    // True stacks the files vertically; false puts them side by side for horizontal scrolling.
    FDib->LoadBitmapFromSequence(files, FScrollOrient != TTrackerOrientation::dtoHorizontal);
    UpdateExtent();
    UpdateScrollbar();
    DoRefreshEvent();
}

void TTrackerModel::SetSoundIds()
{
    for (const auto& p : FList) {
        // The text before the first colon becomes the sound id, and a non-number gives 0. Items
        // without a colon keep their earlier SoundID.
        const qsizetype colon = p->Text().indexOf(u':');
        if (colon >= 0)
            p->SoundID = StrToIntDef(p->Text().left(colon), 0);
    }
}

// --- drawing -------------------------------------------------------------------------------

void TTrackerModel::DrawControl(TDibCanvas& ACanvas)
{
    TCanvas* canvas = ACanvas.Canvas();
    // Without a picture nothing is drawn at all, not even the background.
    if (!FDib || FDib->IsEmpty() || !canvas)
        return;
    // S is canvas pixels per picture unit.
    const float S = ACanvas.ScaleFactor();
    const TPoint o = LocalOrigin();
    const float vw = float(ACanvas.CanvasWidth()) / S; // the view in picture units
    const float vh = float(ACanvas.CanvasHeight()) / S;

    // The background is drawn unit for unit from the origin, then scaled by S onto the canvas.
    if (FBkImage)
        FBkImage->Draw(*canvas, { float(o.X), float(o.Y), float(o.X) + vw, float(o.Y) + vh }, { 0, 0, vw * S, vh * S },
            1);

    // Edit mode draws the background and the answer boxes only: no picture, no hot region and no
    // OnDrawContent.
    if (FEditMode) {
        ACanvas.SetTextColor(FTextColor);
        for (const auto& p : FList)
            p->Draw(ACanvas, o.X, o.Y, FEditBorderColor);
        return;
    }

    // A bar is drawn before the picture, so it lies under it; a frame or a fill is drawn over it.
    if (FHotRegionType == TTrackerRegionType::hrBar)
        DrawHotRegion(ACanvas);
    const float ds = FDibScale;
    // The source is in picture pixels and is capped at the picture's size, so a short end is not
    // stretched. For example, with vw 400 and ds 2, a picture 600 wide gives sw 600 and a
    // destination 300 x S wide.
    const float sw = std::min(vw * ds, float(FDib->Width()));
    const float sh = std::min(vh * ds, float(FDib->Height()));
    const TRectF src { float(o.X) * ds, float(o.Y) * ds, float(o.X) * ds + sw, float(o.Y) * ds + sh };
    FDib->Draw(*canvas, src, { 0, 0, sw / ds * S, sh / ds * S }, 1);
    if (FHotRegionType != TTrackerRegionType::hrBar)
        DrawHotRegion(ACanvas);
    if (OnDrawContent)
        OnDrawContent(this);
}

void TTrackerModel::DrawHotRegion(TDibCanvas& ACanvas)
{
    TCanvas* canvas = ACanvas.Canvas();
    if (!FShowHot || !FCurrentSel || !canvas)
        return;
    const float S = ACanvas.ScaleFactor();
    const TPoint o = LocalOrigin();
    // The inset of half the line width keeps the stroke inside each rectangle.
    const float inset = S * FHotLineWidth / 2;
    TClipperPath path;
    const QString& name = FCurrentSel->Text();
    for (const auto& p : FList) {
        // This name test is exact and case-sensitive, unlike the one SetSelText uses.
        if (p->Text() != name)
            continue;
        const TRect& r = p->Region;
        // The + 1 counts the right and bottom edges as inside when drawing.
        path.AddRectangle({ float(r.Left - o.X) * S + inset, float(r.Top - o.Y) * S + inset,
            float(r.Right - o.X + 1) * S - inset, float(r.Bottom - o.Y + 1) * S - inset });
    }
    canvas->SaveState();
    switch (FHotRegionType) {
    case TTrackerRegionType::hrFrame:
        canvas->Stroke().Kind = TBrushKind::Solid;
        canvas->Stroke().Color = Opaque(FHotColor);
        canvas->Stroke().Thickness = FHotLineWidth * S;
        canvas->Fill() = { TBrushKind::Solid, 0xFF000000u };
        // The union makes the overlapping rectangles of one name a single outline.
        path.DrawPath(*canvas, TClipperPath::TPathClipType::pctUnion, 1);
        break;
    case TTrackerRegionType::hrBar:
    case TTrackerRegionType::hrFill:
        canvas->Fill() = { TBrushKind::Solid, Opaque(FHotColor) };
        path.FillPath(*canvas, TClipperPath::TPathClipType::pctUnion,
            FHotRegionType == TTrackerRegionType::hrBar ? 0.5f : 0.3f);
        break;
    }
    canvas->RestoreState();
}

// --- sentences ------------------------------------------------------------------------------

TSentenceListPtr TTrackerModel::GetSentences()
{
    // The keys sorted as texts, each once, with their times.
    std::map<QString, std::pair<uint32_t, uint32_t>> keys;
    for (const auto& p : FList) {
        const QString text = p->Text();
        const qsizetype colon = text.indexOf(u':');
        // The dash is looked for only after the colon. Items without a colon or a dash are skipped
        // without a log line.
        const qsizetype dash = colon >= 0 ? text.indexOf(u'-', colon + 1) : -1;
        if (dash < 0)
            continue;
        // For example, "3:1500-4200" reads 1500 and 4200; the 3 is dropped.
        const auto start = ReadTime(text.mid(colon + 1, dash - colon - 1));
        const auto end = ReadTime(text.mid(dash + 1));
        if (!start || !end) {
            qCWarning(lcExercise).noquote()
                << QStringLiteral("tracker: the sound range of item \"%1\" does not read; left as it is").arg(text);
            continue;
        }
        // For example, the key is "0001500-0004200", and the text becomes "0:" followed by the
        // key.
        const QString key = Padded(*start) + u'-' + Padded(*end);
        // A repeated key keeps its first entry, so duplicate ranges give one sentence.
        keys.emplace(key, std::pair { *start, *end });
        p->SetText(QStringLiteral("0:") + key);
    }
    std::vector<TSentenceSpan> spans;
    spans.reserve(keys.size());
    // The map sorts by the padded key, which means by start and then by end.
    for (const auto& [key, times] : keys)
        spans.push_back({ times.first, times.second, QStringLiteral("0:") + key });
    return MakeSentenceList(spans);
}

} // namespace mirelo
