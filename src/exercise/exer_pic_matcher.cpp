/*
 * Runs a picture-matching exercise: buttons, each showing a picture or a text, are dragged over a
 * background picture and dropped onto the space items of the underlying complex model. A button
 * counts as right when the item it is attached to has the same text. MouseDown picks the top-most
 * button under the press, MouseMove drags it, and MouseUp attaches it to the space it overlaps
 * most and sends back any button already there. The exercise data is a 22-byte header followed by
 * the picture, the item records and the button records. SetDataBuffer reads everything into locals
 * and replaces the exercise only when every part has read.
 */
#include "exercise/exer_pic_matcher.h"

#include "base/general_types.h"
#include "exercise/exercise_log.h"
#include "exercise/exercise_text.h"
#include "graphics/dex_ctrls.h"
#include "graphics/dib_canvas.h"
#include "graphics/large_image.h"
#include "graphics/picture_budget.h"
#include "graphics/vx_dib_obj.h"
#include "platform/arith.h"
#include "platform/byte_reader.h"
#include "platform/canvas.h"

#include <algorithm>
#include <cstring>

namespace mirelo {

namespace {

// The text of a stored button, up to its zero unit.
QString ReadText(std::span<const uint8_t> bytes)
{
    // Reads the bytes as little-endian UTF-16 units and stops at the first zero unit or at the
    // end; an odd last byte is ignored. For example, the bytes 41 00 42 00 00 00 give "AB".
    QString s;
    s.reserve(qsizetype(bytes.size() / 2));
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = char16_t(bytes[i] | bytes[i + 1] << 8);
        if (unit == 0)
            break;
        s.append(QChar(unit));
    }
    return s;
}

// Writes one warning line of the form "<what> refused: <why>".
void LogRefusal(const QString& what, const QString& why)
{
    qCWarning(lcExercise).noquote() << QStringLiteral("%1 refused: %2").arg(what, why);
}

const QString kWhat = QStringLiteral("picture-matching data");

} // namespace

// --- buttons -------------------------------------------------------------------------

TExerPicMatchButton::TExerPicMatchButton(
    TExerciseModel* AParent, std::unique_ptr<TDibObject> ADib, int32_t x, int32_t y, const QString& AText)
    : FParent(AParent)
    , FOrgPos { x, y }
    , FText(AText)
    , FTextColor(AParent ? AParent->TextColor() : 0)
{
    // The position is kept both here and in FOrgPos, which ReDo restores.
    FInfo.pbiXPos = x;
    FInfo.pbiYPos = y;
    FInfo.pbiFrames = 2;
    // The stored text size is in bytes and counts the terminating zero unit, capped at 65535. For
    // example, "Cat" gives (3 + 1) * 2 = 8.
    FInfo.pbiTextSize = uint16_t(std::min<int64_t>((int64_t(AText.size()) + 1) * 2, UINT16_MAX));
    SetPicture(std::move(ADib));
}

TExerPicMatchButton::~TExerPicMatchButton() = default;

// A picture with its own frames gives the size of one frame. A plain picture is a strip of
// pbiFrames frames side by side, so a 120-wide picture with 2 frames gives a width of 60. Without
// a picture the size follows the text: text width plus 16, and text height plus 4 but at least 25.
// Without a parent the size is 25 by 25.
void TExerPicMatchButton::ApplySizeRule()
{
    if (FDib && !FDib->IsEmpty()) {
        if (FDib->FrameCount() > 0) {
            FWidth = FDib->FrameWidth();
            FHeight = FDib->FrameHeight();
            FInfo.pbiFrames = uint16_t(std::min(FDib->FrameCount(), int32_t(UINT16_MAX)));
        } else {
            FWidth = FDib->Width() / std::max<int32_t>(FInfo.pbiFrames, 1);
            FHeight = FDib->Height();
        }
        return;
    }
    if (!FParent) {
        FWidth = 25;
        FHeight = 25;
        return;
    }
    TDibCanvas& canvas = FParent->DibCanvas();
    FWidth = Round(canvas.TextWidth(FText)) + 16;
    FHeight = std::max(Round(canvas.TextHeight()) + 4, 25);
}

void TExerPicMatchButton::SetPicture(std::unique_ptr<TDibObject> ADib)
{
    FOwned = std::move(ADib);
    FDib = FOwned.get();
    FOwnPic = true;
    if (FDib && FInfo.pbiFrames == 0)
        FInfo.pbiFrames = 2;
    // Records the size the picture will have when SaveToBuffer re-encodes it at quality 100.
    FInfo.pbiDibSize = FDib ? FDib->GetDEXSize(100) : 0;
    ApplySizeRule();
}

void TExerPicMatchButton::SetSharedPicture(TDibObject* ADib)
{
    // A shared picture is not owned, and its size is recorded as 0 because SaveToBuffer writes a
    // picture only when the button owns it.
    FOwned.reset();
    FDib = ADib;
    FOwnPic = false;
    // A button stored without frames shows a picture of two.
    if (FDib && FInfo.pbiFrames == 0)
        FInfo.pbiFrames = 2;
    FInfo.pbiDibSize = 0;
    ApplySizeRule();
}

void TExerPicMatchButton::SetFrames(uint16_t Value)
{
    // Ignores zero, an unchanged count, and pictures that carry their own frames, since
    // ApplySizeRule takes the frame count from those. Only the width is recomputed here.
    if (Value == 0 || Value == FInfo.pbiFrames || (FDib && FDib->FrameCount() > 0))
        return;
    FInfo.pbiFrames = Value;
    if (FDib && !FDib->IsEmpty())
        FWidth = FDib->Width() / Value;
}

void TExerPicMatchButton::SetText(const QString& Value)
{
    FText = Value;
    FInfo.pbiTextSize = uint16_t(std::min<int64_t>((int64_t(Value.size()) + 1) * 2, UINT16_MAX));
    ApplySizeRule();
}

// Adds the three 4-byte colours that only the newer record carries.
uint32_t TExerPicMatchButton::DataSize() const { return DataSizeOld() + 12; }

uint32_t TExerPicMatchButton::DataSizeOld() const
{
    // The 18 bytes are the five fixed fields (2 + 4 + 2 + 4 + 4) and the zero unit ending the
    // text. Each text unit adds 2 bytes, and an owned picture adds its encoded size.
    return 18 + 2 * uint32_t(FText.size()) + (FOwnPic ? FInfo.pbiDibSize : 0);
}

void TExerPicMatchButton::SetPosition(int32_t x, int32_t y)
{
    FInfo.pbiXPos = x;
    FInfo.pbiYPos = y;
}

void TExerPicMatchButton::Offset(float dx, float dy)
{
    // Each delta is rounded on its own, so repeated small offsets can be lost.
    FInfo.pbiXPos += Round(dx);
    FInfo.pbiYPos += Round(dy);
}

std::unique_ptr<TExerPicMatchButton> TExerPicMatchButton::CreateFromBuffer(
    TExerciseModel* AParent, TByteReader& r, bool AOldVersion, TPictureBudget& ABudget, bool ASkipPicture)
{
    TExerPicButtonInfo info;
    // Fields are read in the order SaveToBuffer writes them.
    info.pbiTextSize = r.U16();
    info.pbiDibSize = r.U32();
    info.pbiFrames = r.U16();
    // Stored coordinates are clamped to plus or minus kMaxCoordinate.
    info.pbiXPos = std::clamp(r.I32(), -kMaxCoordinate, kMaxCoordinate);
    info.pbiYPos = std::clamp(r.I32(), -kMaxCoordinate, kMaxCoordinate);
    const QString text = ReadText(r.Span(info.pbiTextSize));
    // The picture bytes are always split off, even when the picture is skipped, so that the reader
    // moves past them to the colours.
    TByteReader picture = r.Sub(info.pbiDibSize);
    TColor colours[3] = { 0, 0, 0 };
    // Old-version records carry no colours, so all three stay 0.
    if (!AOldVersion)
        for (TColor& c : colours)
            c = r.U32();
    // A short read anywhere above sets the reader's error, and the button is refused as a whole.
    if (r.Err())
        return nullptr;
    std::unique_ptr<TDibObject> dib;
    // Without a picture, or with ASkipPicture, the button falls back to the text size rule.
    if (info.pbiDibSize > 0 && !ASkipPicture) {
        dib = std::make_unique<TDibObject>(true);
        try {
            if (!dib->LoadFromBuffer(picture, &ABudget))
                return nullptr;
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    // The button is built without a picture so that the stored frame count and colours are set
    // before ApplySizeRule runs.
    auto button = std::make_unique<TExerPicMatchButton>(AParent, nullptr, info.pbiXPos, info.pbiYPos, text);
    button->FInfo.pbiFrames = info.pbiFrames;
    // A stored frame count of 0 becomes 2 when a picture is present, matching SetPicture.
    if (dib && info.pbiFrames == 0)
        button->FInfo.pbiFrames = 2;
    button->FTextColor = colours[0];
    button->FColor = colours[1];
    button->FOutlineColor = colours[2];
    if (dib) {
        button->FOwned = std::move(dib);
        button->FDib = button->FOwned.get();
        // The size of the picture as it will be written again (re-encoded at
        // quality 100), not as it was stored, so that DataSize describes the
        // record SaveToBuffer writes.
        button->FInfo.pbiDibSize = button->FDib->IsEmpty() ? 0 : button->FDib->GetDEXSize(100);
    } else {
        button->FInfo.pbiDibSize = 0;
    }
    button->ApplySizeRule();
    return button;
}

bool TExerPicMatchButton::SaveToBuffer(TByteWriter& w, bool AOldVersion) const
{
    // Refuses text longer than TExerComplexItem::kMaxTextUnits, so that nothing partial is written
    // for this button.
    if (FText.size() > TExerComplexItem::kMaxTextUnits)
        return false;
    QByteArray dex;
    // A shared or empty picture is written with size 0.
    if (FOwnPic && FDib && !FDib->IsEmpty())
        FDib->SaveDexToBuffer(dex, 100);
    w.U16(uint16_t((FText.size() + 1) * 2));
    w.U32(uint32_t(dex.size()));
    w.U16(FInfo.pbiFrames);
    w.I32(FInfo.pbiXPos);
    w.I32(FInfo.pbiYPos);
    for (const QChar c : FText)
        w.U16(c.unicode());
    w.U16(0);
    w.Bytes(dex);
    if (!AOldVersion) {
        w.U32(FTextColor);
        w.U32(FColor);
        w.U32(FOutlineColor);
    }
    return true;
}

void TExerPicMatchButton::Draw(TDibCanvas& ACanvas, int32_t AOrgY) const
{
    TCanvas* canvas = ACanvas.Canvas();
    if (!canvas)
        return;
    // The rectangle is in view units, with the scroll origin subtracted from y. Pictures are drawn
    // in device pixels, so their rectangle is scaled by the canvas factor.
    const float s = ACanvas.ScaleFactor();
    const TRectF R { float(FInfo.pbiXPos), float(FInfo.pbiYPos - AOrgY), float(FInfo.pbiXPos + FWidth),
        float(FInfo.pbiYPos - AOrgY + FHeight) };
    const bool picture = FDib && !FDib->IsEmpty();
    if (picture) {
        // Frame 1 shows a pressed button, but only when the picture has more than one frame.
        const int32_t frame = FStatus == TPicMatchStatus::pmuPressed && FInfo.pbiFrames > 1 ? 1 : 0;
        const TRectF P { R.Left * s, R.Top * s, R.Right * s, R.Bottom * s };
        if (FDib->FrameCount() > 0) {
            FDib->DrawFrame(*canvas, { P.Left, P.Top }, frame, 1 / s, 1);
        } else if (FDib->Image()) {
            // In a strip picture, frame n starts at x = n * FWidth. For example, with a width of
            // 60, frame 1 is taken from 60 to 120.
            const float fx = float(frame * FWidth);
            canvas->DrawBitmap(*FDib->Image(), { fx, 0, fx + float(FWidth), float(FHeight) }, P, 1, false);
        }
    } else {
        // A button not yet attached is drawn at 85% opacity and marked with a 4-unit bar in the
        // outline colour on its left edge.
        const float opacity = FBelongTo ? 1 : 0.85f;
        ACanvas.FillRect(R, FColor, opacity);
        ACanvas.Rectangle(R, FOutlineColor, 2, opacity);
        if (!FBelongTo)
            ACanvas.FillRect({ R.Left, R.Top, R.Left + 4, R.Bottom }, FOutlineColor, 1);
    }
    // The text is drawn over plain buttons always, and over pictures only when FShowText is set.
    // It is centred vertically within the rectangle shifted by the margin.
    if (!picture || FShowText) {
        TRectF t = R;
        t.Offset(-FMargin.X, -FMargin.Y);
        if (FParent)
            ACanvas.SetFont(FParent->Font());
        t.Top += (t.Height() - ACanvas.TextHeight()) / 2;
        TExerciseModel::DrawText(ACanvas, t, FText, ACanvas.Font().Style(), ColorToAlphaColor(FTextColor),
            TTextAlign::Center, false, false);
    }
    if (FWrong && FWrongBitmap)
        TExerciseModel::DrawDexBitmap(ACanvas, R.Left, R.Top, FWrongBitmap, 0, 100);
}

bool TExerPicMatchButton::PtInButton(float x, float y) const
{
    const TRect r = Region();
    // The test is half-open: the right and bottom edges are outside.
    if (!(x >= float(r.Left) && x < float(r.Right) && y >= float(r.Top) && y < float(r.Bottom)))
        return false;
    if (!FDib || FDib->IsEmpty())
        return true;
    // On a picture, only non-transparent pixels take the press. The point is made relative to the
    // button's position first.
    return FDib->AlphaAt(Round(x - float(FInfo.pbiXPos)), Round(y - float(FInfo.pbiYPos))) != 0;
}

bool TExerPicMatchButton::BelongThis(const TExerComplexItem& item) const
{
    const TRect a = Region();
    const TRect& b = item.frRegion;
    // Requires an overlap of positive area; rectangles that only touch edges do not belong.
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

bool TExerPicMatchButton::MouseDown(float x, float y)
{
    const bool on = PtInButton(x, y);
    FStatus = on ? TPicMatchStatus::pmuPressed : TPicMatchStatus::pmuNormal;
    return on;
}

bool TExerPicMatchButton::MouseUp(float x, float y)
{
    // A click needs both the press and the release on the button. Every call resets the pressed
    // state.
    const bool click = FStatus == TPicMatchStatus::pmuPressed && PtInButton(x, y);
    FStatus = TPicMatchStatus::pmuNormal;
    return click;
}

bool TExerPicMatchButton::Check()
{
    // An unattached button is neither right nor marked wrong; only an attachment to an item with a
    // different text marks it wrong.
    FWrong = FBelongTo && FBelongTo->frText != FText;
    return FBelongTo && FBelongTo->frText == FText;
}

void TExerPicMatchButton::ReDo()
{
    // Returns the button to where it was created or read, and clears its attachment, mark and
    // pressed state.
    SetPosition(FOrgPos.X, FOrgPos.Y);
    FBelongTo = nullptr;
    FWrong = false;
    FStatus = TPicMatchStatus::pmuNormal;
}

// --- the shared header ------------------------------------------------------------------

bool ReadExerDataHeader(
    TByteReader& r, const std::vector<QString>& ANames, const QString& AWhat, TExerDataHeader& AHeader)
{
    // The header is a 6-byte signature followed by two 32-bit sizes and four 16-bit fields, 22
    // bytes in all.
    char signature[6];
    r.Read(signature, sizeof signature);
    AHeader.Size6 = r.U32();
    AHeader.Size10 = r.U32();
    AHeader.ItemCount = r.U16();
    AHeader.ButtonCount = r.U16();
    AHeader.Strips = r.U16();
    AHeader.Scale = r.U16();
    if (r.Err()) {
        LogRefusal(AWhat, QStringLiteral("shorter than its header"));
        return false;
    }
    // A signature ends at its zero byte, within its six bytes.
    AHeader.Version = 0;
    // The signature is compared only when a zero byte lies within its six bytes. Version is the
    // 1-based index of the matching name, so with the three names of SetDataBuffer, "RVKPM" gives
    // 3.
    if (std::memchr(signature, 0, sizeof signature)) {
        const QString sig = QString::fromLatin1(signature);
        for (size_t i = 0; i < ANames.size(); ++i)
            if (SameTextAscii(sig, ANames[i]))
                AHeader.Version = int32_t(i) + 1;
    }
    if (AHeader.Version == 0)
        LogRefusal(AWhat, QStringLiteral("unknown signature"));
    return AHeader.Version != 0;
}

bool ReadButtons(TExerciseModel* AParent, TByteReader& r, uint16_t ACount, bool AOldVersion, TPictureBudget& ABudget,
    bool ASkipPictures, const QString& AWhat, std::vector<std::unique_ptr<TExerPicMatchButton>>& AButtons)
{
    // Each record needs at least 18 bytes, or 30 in the newer format. For example, 1000 newer
    // buttons need 30000 bytes left, and a smaller remainder is refused before anything is read.
    const uint32_t least = AOldVersion ? 18 : 30;
    if (uint64_t(ACount) * least > r.Remaining()) {
        LogRefusal(AWhat, QStringLiteral("%1 buttons do not fit the data").arg(ACount));
        return false;
    }
    // On failure, buttons already read stay in AButtons, so the caller must drop that vector.
    for (uint16_t i = 0; i < ACount; ++i) {
        auto button = TExerPicMatchButton::CreateFromBuffer(AParent, r, AOldVersion, ABudget, ASkipPictures);
        if (!button) {
            LogRefusal(AWhat, QStringLiteral("button %1 does not read").arg(i));
            return false;
        }
        AButtons.push_back(std::move(button));
    }
    return true;
}

void WriteExerDataHeader(TByteWriter& w, const char* ASignature, const TExerDataHeader& AHeader)
{
    // At most five characters are copied, so the sixth byte stays zero and ReadExerDataHeader
    // finds its terminator.
    char signature[6] = {};
    std::strncpy(signature, ASignature, 5);
    w.Bytes(signature, sizeof signature);
    w.U32(AHeader.Size6);
    w.U32(AHeader.Size10);
    w.U16(AHeader.ItemCount);
    w.U16(AHeader.ButtonCount);
    w.U16(AHeader.Strips);
    w.U16(AHeader.Scale);
}

bool WriteButtons(TByteWriter& w, const std::vector<std::unique_ptr<TExerPicMatchButton>>& AButtons)
{
    // Stops at the first button that cannot be written; what was already written stays in w, and
    // the caller discards the buffer on false.
    if (AButtons.size() > size_t(TExerPicMatchModel::kMaxButtons))
        return false;
    for (const auto& b : AButtons)
        if (!b->SaveToBuffer(w))
            return false;
    return true;
}

// --- the model ------------------------------------------------------------------------------

TExerPicMatchModel::TExerPicMatchModel(const TRectF& ARegion)
    : TExerComplexModel(ARegion)
{
    // A new exercise starts with its full hint count and with highlighting on.
    FHintCount = FMaxHint;
    FOptions = dmHighlight;
}

TExerPicMatchModel::~TExerPicMatchModel() { FButtons.clear(); }

TExerPicMatchButton* TExerPicMatchModel::GetButton(int32_t Index) const
{
    return Index >= 0 && Index < ButtonCount() ? FButtons[size_t(Index)].get() : nullptr;
}

TExerPicMatchButton* TExerPicMatchModel::FindButtonAt(float X, float Y) const
{
    // Searches from the back because later buttons are drawn on top.
    for (auto it = FButtons.rbegin(); it != FButtons.rend(); ++it)
        if ((*it)->PtInButton(X, Y))
            return it->get();
    return nullptr;
}

TExerPicMatchButton* TExerPicMatchModel::AddButton(TDibObject* ADib, int32_t x, int32_t y, const QString& AText)
{
    // The picture is shared, so it is neither owned nor stored with the button.
    auto button = std::make_unique<TExerPicMatchButton>(this, nullptr, x, y, AText);
    button->SetSharedPicture(ADib);
    FButtons.push_back(std::move(button));
    return FButtons.back().get();
}

TExerPicMatchButton* TExerPicMatchModel::AddButton(
    std::unique_ptr<TDibObject> ADib, int32_t x, int32_t y, const QString& AText)
{
    FButtons.push_back(std::make_unique<TExerPicMatchButton>(this, std::move(ADib), x, y, AText));
    return FButtons.back().get();
}

void TExerPicMatchModel::RemoveButton(TExerPicMatchButton* AButton)
{
    const auto it = std::find_if(FButtons.begin(), FButtons.end(), [AButton](const auto& b) { return b.get() == AButton; });
    if (it == FButtons.end())
        return;
    // The selection is cleared before the erase so that it never points at a destroyed button.
    if (FSelected == AButton)
        FSelected = nullptr;
    FButtons.erase(it);
}

void TExerPicMatchModel::DeleteButton(int32_t Index) { RemoveButton(GetButton(Index)); }

void TExerPicMatchModel::SetButtonColor(TColor Value)
{
    // Does nothing when the value is unchanged. Otherwise every button takes the new value and the
    // view is refreshed; SetButtonOutline and SetShowText work the same way.
    if (Value == FButtonColor)
        return;
    FButtonColor = Value;
    for (const auto& b : FButtons)
        b->SetColor(Value);
    DoRefreshEvent();
}

void TExerPicMatchModel::SetButtonOutline(TColor Value)
{
    if (Value == FButtonOutline)
        return;
    FButtonOutline = Value;
    for (const auto& b : FButtons)
        b->SetOutlineColor(Value);
    DoRefreshEvent();
}

void TExerPicMatchModel::SetShowText(bool Value)
{
    if (Value == FShowText)
        return;
    FShowText = Value;
    for (const auto& b : FButtons)
        b->SetShowText(Value);
    DoRefreshEvent();
}

void TExerPicMatchModel::ItemsCleared()
{
    // Detaches every button so that none points at an item that is gone.
    for (const auto& b : FButtons)
        b->SetBelongTo(nullptr);
}

void TExerPicMatchModel::ClearAll()
{
    // The selection is cleared before the buttons it points into are destroyed.
    FSelected = nullptr;
    FButtons.clear();
    TExerComplexModel::ClearAll();
}

// --- data --------------------------------------------------------------------------------------

QByteArray TExerPicMatchModel::GetDataBuffer(uint16_t Quality)
{
    // Without a picture there is no data, and an empty buffer is returned.
    if (!HasPicture())
        return {};
    QByteArray picture;
    const uint32_t pictureSize = FDib->SaveToBuffer(picture, Quality);
    QByteArray items;
    TByteWriter iw(items);
    QByteArray buttons;
    TByteWriter bw(buttons);
    // Any part that does not fit gives an empty buffer rather than a partial one.
    if (pictureSize == 0 || !WriteItems(iw) || !WriteButtons(bw, FButtons)) {
        LogRefusal(kWhat, QStringLiteral("not written: a count or a text does not fit the data"));
        return {};
    }
    TExerDataHeader head;
    // Size6 is the total length including the header, and Size10 is the picture part only.
    head.Size6 = uint32_t(kHeaderSize + picture.size() + items.size() + buttons.size());
    head.Size10 = pictureSize;
    head.ItemCount = uint16_t(FList.size());
    head.ButtonCount = uint16_t(FButtons.size());
    head.Strips = FDib->SubImageCount();
    // The scale is rounded and kept between 1 and 65535; for example, 0.4 rounds to 0 and is
    // stored as 1.
    head.Scale = uint16_t(std::clamp(Round(FDibScale), 1, int32_t(UINT16_MAX)));
    QByteArray out;
    TByteWriter w(out);
    WriteExerDataHeader(w, "RVKPM", head);
    w.Bytes(picture);
    w.Bytes(items);
    w.Bytes(buttons);
    return out;
}

bool TExerPicMatchModel::SetDataBuffer(const uint8_t* Buf, size_t Size)
{
    // Null or empty data clears the exercise and reports failure.
    if (!Buf || Size == 0) {
        ClearAll();
        UpdateControl();
        return false;
    }
    TByteReader r(Buf, Size);
    TExerDataHeader head;
    if (!ReadExerDataHeader(r, { QStringLiteral("WQXPM"), QStringLiteral("KRVPM"), QStringLiteral("RVKPM") }, kWhat, head))
        return false;
    // Versions 1 and 2, the first two signatures, use the button record without colours.
    const bool old = head.Version < 3;
    TPictureBudget budget;
    // One budget is shared by the background picture and every button picture read below.
    std::unique_ptr<TLargeImage> picture = ReadPicture(r, head.Strips != 0, head.Size10, kStripLimit, budget);
    if (!picture) {
        LogRefusal(kWhat, QStringLiteral("the picture does not read"));
        return false;
    }
    std::vector<std::unique_ptr<TExerComplexItem>> items;
    if (!ReadItemRecords(r, head.ItemCount, items)) {
        LogRefusal(kWhat, QStringLiteral("%1 item records do not fit the data").arg(head.ItemCount));
        return false;
    }
    std::vector<std::unique_ptr<TExerPicMatchButton>> buttons;
    // Everything is read into locals first, so a refusal at any step leaves the current exercise
    // unchanged.
    if (!ReadButtons(this, r, head.ButtonCount, old, budget, false, kWhat, buttons))
        return false;
    for (const auto& button : buttons) {
        button->SetWrongBitmap(FWrongBitmap);
        button->SetMargin(FMargin);
    }

    // Everything read: the exercise takes it.
    ClearAll();
    FOldVersion = old;
    FDib = std::move(picture);
    // A stored scale of 0 is read as 1.
    FDibScale = head.Scale == 0 ? 1 : head.Scale;
    FOrigin = { 0, 0 };
    TakeItems(items);
    FButtons = std::move(buttons);
    UpdateScrollbar();
    LayoutConnectors();
    FState = TExerciseState::esDoing;
    DoRefreshEvent();
    return true;
}

// --- drawing and dragging ------------------------------------------------------------------------

void TExerPicMatchModel::DrawControl(TDibCanvas& ACanvas)
{
    // The content event is held back during the base drawing so that it runs last, over the
    // buttons, and is then restored.
    TNotifyEvent held = std::move(OnDrawContent);
    OnDrawContent = nullptr;
    TExerComplexModel::DrawControl(ACanvas);
    const int32_t orgY = Round(FOrigin.Y);
    for (const auto& b : FButtons)
        b->Draw(ACanvas, orgY);
    OnDrawContent = std::move(held);
    if (OnDrawContent)
        OnDrawContent(this);
}

bool TExerPicMatchModel::MouseDown(TShiftState Shift, float X, float Y)
{
    // The base model handles the press first, and its result is returned when no button is hit.
    const bool result = TExerComplexModel::MouseDown(Shift, X, Y);
    // The view y plus the scroll origin gives content coordinates, the space buttons are placed
    // in.
    const float cy = Y + FOrigin.Y;
    for (auto it = FButtons.rbegin(); it != FButtons.rend(); ++it)
        if ((*it)->MouseDown(X, cy)) {
            FSelected = it->get();
            // FDX and FDY keep the offset of the press within the button, so dragging does not
            // make it jump to the pointer.
            FDX = X - float(FSelected->Region().Left);
            FDY = cy - float(FSelected->Region().Top);
            DoRefreshEvent();
            return true;
        }
    return result;
}

int32_t TExerPicMatchModel::MouseMove(TShiftState Shift, float X, float Y)
{
    const float y0 = FOrigin.Y;
    // When nothing is being dragged, or outside esDoing, this returns 4 over any button, the same
    // value as while dragging, and otherwise defers to the base model.
    if (FState != TExerciseState::esDoing || !FSelected) {
        for (const auto& b : FButtons)
            if (b->PtInButton(X, Y + y0))
                return 4;
        return TExerComplexModel::MouseMove(Shift, X, Y);
    }
    const float H = HasPicture() ? float(FDib->Height()) : FRegion.Height();
    const float W = FRegion.Width();
    const float bw = float(FSelected->Width());
    const float bh = float(FSelected->Height());
    // Clamping keeps at least half the button inside. For example, with W = 400 and a width of 60,
    // a wanted x of 390 becomes 370.
    const float x = std::min(std::max(X - FDX, 0.0f), W - bw / 2);
    const float y = std::min(std::max(Y + y0 - FDY, 0.0f), H - bh / 2);
    FSelected->SetPosition(Round(x), Round(y));
    // d is the button's top in view units. Above the view it scrolls up by -d; below the view it
    // scrolls by the overhang. For example, with a region height of 300, d = 280 and a height of
    // 40 scroll by 20.
    const float d = y - y0;
    if (d < 0)
        SetOrigin({ 0, y0 + d });
    else if (d + bh > FRegion.Height())
        SetOrigin({ 0, y0 + (d + bh - FRegion.Height()) });
    DoRefreshEvent();
    return 4;
}

bool TExerPicMatchModel::MouseUp(TShiftState Shift, float X, float Y)
{
    const float cy = Y + FOrigin.Y;
    // Every button gets the release so that all pressed states reset, and OnClick reports the text
    // of each button clicked.
    for (auto it = FButtons.rbegin(); it != FButtons.rend(); ++it)
        if ((*it)->MouseUp(X, cy) && OnClick)
            OnClick(this, (*it)->Text());
    if (FSelected) {
        TExerPicMatchButton& button = *FSelected;
        TExerComplexItem* old = button.BelongTo();
        // The dropped button is detached first. It then attaches to the space item it overlaps
        // with the largest area, and on equal areas the first item wins. If no space overlaps it,
        // the button stays where it was dropped, detached.
        button.SetBelongTo(nullptr);
        const TRect a = button.Region();
        TExerComplexItem* target = nullptr;
        int64_t best = 0;
        for (const auto& p : FList) {
            if (p->frStyle != TExerComplexItemType::diSpace)
                continue;
            const TRect& b = p->frRegion;
            const int64_t w = int64_t(std::min(a.Right, b.Right)) - std::max(a.Left, b.Left);
            const int64_t h = int64_t(std::min(a.Bottom, b.Bottom)) - std::max(a.Top, b.Top);
            if (w <= 0 || h <= 0)
                continue;
            if (!target || w * h > best) {
                target = p.get();
                best = w * h;
            }
        }
        if (target) {
            button.SetPosition(target->frRegion.Left, target->frRegion.Top);
            // A space holds one button, so any other button already on the target is sent back to
            // its start.
            for (const auto& other : FButtons)
                if (other.get() != &button && other->BelongTo() == target)
                    other->ReDo();
            button.SetBelongTo(target);
            // OnAttached fires only when the button lands on a different item from before.
            if (target != old && OnAttached)
                OnAttached(this);
        }
        FSelected = nullptr;
    }
    return TExerComplexModel::MouseUp(Shift, X, Y);
}

// --- scores ----------------------------------------------------------------------------------------

float TExerPicMatchModel::Done()
{
    // Without buttons the base model scores.
    if (FButtons.empty())
        return TExerComplexModel::Done();
    int32_t right = 0;
    for (const auto& b : FButtons)
        if (b->Check())
            ++right;
    // The score is right buttons over space items that have text. For example, 3 right buttons and
    // 4 such spaces give 0.75, and no such spaces give 0.
    int32_t boxes = 0;
    for (const auto& p : FList)
        if (p->frStyle == TExerComplexItemType::diSpace && !p->frText.isEmpty())
            ++boxes;
    FState = TExerciseState::esDone;
    DoRefreshEvent();
    return boxes == 0 ? 0 : float(right) / float(boxes);
}

void TExerPicMatchModel::Answer()
{
    // Every button is reset first. Then each space with text takes the first free button with the
    // same text, and spaces without a matching free button stay empty.
    for (const auto& b : FButtons)
        b->ReDo();
    for (const auto& p : FList) {
        if (p->frStyle != TExerComplexItemType::diSpace || p->frText.isEmpty())
            continue;
        for (const auto& b : FButtons)
            if (!b->BelongTo() && b->Text() == p->frText) {
                b->SetPosition(p->frRegion.Left, p->frRegion.Top);
                b->SetBelongTo(p.get());
                b->SetWrong(false);
                break;
            }
    }
    FState = TExerciseState::esAnswered;
    DoRefreshEvent();
}

void TExerPicMatchModel::ReDo()
{
    // Returns all buttons to their start and reopens the exercise for answering.
    for (const auto& b : FButtons)
        b->ReDo();
    FState = TExerciseState::esDoing;
    DoRefreshEvent();
}

} // namespace mirelo
