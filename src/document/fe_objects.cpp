/*
 * Implements the shared behaviour of embedded objects. The header (Info) holds the current size,
 * while FOriginWidth and FOriginHeight hold the natural size that Fit and Reset return to.
 * DrawObject records where the object was last drawn, and the hit tests, visibility and wrapping
 * checks all read that record. The text-form pair turns a header into CR LF separated lines and
 * back, and an object read that way is marked linked so that StoredOrHostData falls back to the
 * host's bytes.
 */
#include "document/fe_objects.h"

#include "document/fe_info.h"
#include "platform/arith.h"
#include "platform/byte_reader.h"
#include "platform/stream.h"

#include <QStringList>

#include <algorithm>

namespace mirelo {

namespace {

int32_t ScaleOf(const TObjectInfo& info) { return info.oiScale == 0 ? 1 : info.oiScale; }

// A size field from a computed value: rounded, at least 1, at most 65535.
uint16_t SizeField(double value) { return uint16_t(std::clamp(Round(value), 1, 0xFFFF)); }

// Converts points to pixels at 96 per inch; the default 2-point margin gives 2.667 px, which Width
// and Height round to 3.
double MarginPixels(double points) { return points * 96.0 / 72.0; }

} // namespace

TObjectItem::TObjectItem(TEditorInfo* AInfo, uint8_t AID)
    : EditorInfo(AInfo)
{
    Info.oiID = AID;
    Info.oiMargins = { 2.0, 2.0, 2.0, 2.0 };
    Info.oiWrapText = 1;
}

// The ID stays whatever the default header holds until the kind calls SetObjectInfo with the
// stored header.
TObjectItem::TObjectItem(TEditorInfo* AInfo, TStored)
    : EditorInfo(AInfo)
{
    Info.oiMargins = { 2.0, 2.0, 2.0, 2.0 };
    Info.oiWrapText = 1;
}

// The copy takes the whole header and natural size but gets the new ID, and oiData is reset to 0.
TObjectItem::TObjectItem(TEditorInfo* AInfo, uint8_t AID, const TObjectItem& Obj)
    : EditorInfo(AInfo)
    , Info(Obj.Info)
{
    Info.oiID = AID;
    Info.oiData = 0;
    FOriginWidth = Obj.FOriginWidth;
    FOriginHeight = Obj.FOriginHeight;
}

TObjectItem::~TObjectItem() = default;

void TObjectItem::SetObjectInfo(const TObjectInfo& Value)
{
    Info = Value;
    if (Info.oiScale == 0)
        Info.oiScale = 1;
    FOriginWidth = Info.oiWidth;
    FOriginHeight = Info.oiHeight;
}

// For example, oiWidth 300 at scale 2 gives 150; oiWidth 2 at scale 5 rounds to 0 and so answers
// 5.
int32_t TObjectItem::DataWidth() const
{
    const int32_t w = Round(double(Info.oiWidth) / ScaleOf(Info));
    return w == 0 ? 5 : w;
}

int32_t TObjectItem::DataHeight() const
{
    const int32_t h = Round(double(Info.oiHeight) / ScaleOf(Info));
    return h == 0 ? 5 : h;
}

// Each margin is rounded separately: 300 px wide at scale 1 with 2-point margins gives 300 + 3 + 3
// = 306.
int32_t TObjectItem::Width() const
{
    if (!Info.oiFloated)
        return DataWidth();
    const int32_t w = Round(double(Info.oiWidth) / ScaleOf(Info)) + Round(MarginPixels(Info.oiMargins.omLeft))
        + Round(MarginPixels(Info.oiMargins.omRight));
    return w == 0 ? 5 : w;
}

int32_t TObjectItem::Height() const
{
    if (!Info.oiFloated)
        return DataHeight();
    const int32_t h = Round(double(Info.oiHeight) / ScaleOf(Info)) + Round(MarginPixels(Info.oiMargins.omTop))
        + Round(MarginPixels(Info.oiMargins.omBottom));
    return h == 0 ? 5 : h;
}

TRect TObjectItem::ObjectRect() const
{
    if (Info.oiFloated)
        return { TheX, TheY, TheX + DataWidth(), TheY + DataHeight() + BelowHeight() };
    return { TheX, TheY - DataHeight(), TheX + DataWidth(), TheY + BelowHeight() };
}

// Also zeroes the hit-test origin offset, so a caller that moves the object must call SetOrigin
// after drawing it.
void TObjectItem::DrawObject(TCanvas& ACanvas, int32_t x, int32_t y, bool IsPrint)
{
    TheX = x;
    TheY = y;
    FOriginX = 0;
    FOriginY = 0;
    FDrawn = true;
}

// Restores the natural size first, so fitting repeatedly to different areas never compounds
// earlier shrinking. Inline objects keep a 5 px horizontal allowance and none vertically. Floating
// objects narrow their margins to 1 point (the outer one first, by oiLayout) until 48 px of
// content fits. For example, an inline 400 x 300 object with AWidth 300 has 405 > 300, so it
// becomes 295 wide and 295 * 300 / 400 = 221 high.
void TObjectItem::Fit(float x, float AWidth, float AHeight)
{
    Info.oiWidth = uint16_t(std::clamp(FOriginWidth, 0, 0xFFFF));
    Info.oiHeight = uint16_t(std::clamp(FOriginHeight, 0, 0xFFFF));
    if (!ShowContent) {
        Info.oiWidth = 10;
        Info.oiHeight = 10;
        return;
    }
    TObjectMargins& margins = Info.oiMargins;
    double m = 5;
    if (Info.oiFloated) {
        m = MarginPixels(margins.omLeft) + MarginPixels(margins.omRight);
        // With AWidth 50 and 2-point margins, m is 5.33 and 44.67 < 48, so one margin drops to 1
        // point (m 4, leaving 46). That is still below 48, so both drop to 1 point (m 2.67).
        if (48 > AWidth - m) {
            (Info.oiLayout == 0 ? margins.omLeft : margins.omRight) = 1;
            m = MarginPixels(margins.omLeft) + MarginPixels(margins.omRight);
            if (48 > AWidth - m) {
                margins.omLeft = margins.omRight = 1;
                m = MarginPixels(margins.omLeft) + MarginPixels(margins.omRight);
            }
        }
    }
    // A natural size of 0 on one side cannot set the other side's proportion:
    // that side then keeps its size.
    if (Info.oiWidth + m > AWidth) {
        Info.oiWidth = SizeField(AWidth - m);
        if (FOriginWidth > 0 && FOriginHeight > 0)
            Info.oiHeight = SizeField(double(Info.oiWidth) * FOriginHeight / FOriginWidth);
    }
    double n = 0;
    if (Info.oiFloated) {
        n = MarginPixels(margins.omTop) + MarginPixels(margins.omBottom);
        if (48 > AHeight - n) {
            margins.omBottom = 1;
            n = MarginPixels(margins.omTop) + MarginPixels(margins.omBottom);
            if (48 > AHeight - n)
                margins.omTop = 1;
            // Recomputed whether or not the top margin was lowered, so n always matches the
            // margins as they now stand.
            n = MarginPixels(margins.omTop) + MarginPixels(margins.omBottom);
        }
    }
    // The height check runs after the width check, so an object already narrowed can be shrunk
    // again to fit vertically, keeping the same proportions.
    if (Info.oiHeight > AHeight - n) {
        Info.oiHeight = SizeField(AHeight - n);
        if (FOriginWidth > 0 && FOriginHeight > 0)
            Info.oiWidth = SizeField(double(Info.oiHeight) * FOriginWidth / FOriginHeight);
    }
}

// The base writes nothing; each kind appends its own header and data.
void TObjectItem::WriteTo(TByteWriter& Out) {}

// The whole stored form is collected in memory first and then written in one call.
void TObjectItem::WriteToStream(TStream& AStream)
{
    QByteArray bytes;
    TByteWriter out(bytes);
    WriteTo(out);
    AStream.WriteBytes(bytes);
}

void TObjectItem::TakeSize(int32_t w, int32_t h)
{
    Info.oiWidth = uint16_t(std::clamp(w, 0, 0xFFFF));
    Info.oiHeight = uint16_t(std::clamp(h, 0, 0xFFFF));
    FOriginWidth = Info.oiWidth;
    FOriginHeight = Info.oiHeight;
}

void TObjectItem::OnClick(int32_t x, int32_t y)
{
    if (EditorInfo)
        EditorInfo->ObjectClick(this, x, y);
}

void TObjectItem::Reset()
{
    Info.oiWidth = uint16_t(std::clamp(FOriginWidth, 0, 0xFFFF));
    Info.oiHeight = uint16_t(std::clamp(FOriginHeight, 0, 0xFFFF));
}

// The rectangle's right and bottom edges are excluded from the test.
bool TObjectItem::IsPointIn(TPoint Pt) const
{
    if (!FDrawn)
        return false;
    TRect r = ObjectRect();
    r = { r.Left - 5 + FOriginX, r.Top - 5 + FOriginY, r.Right + 5 + FOriginX, r.Bottom + 5 + FOriginY };
    return Pt.X >= r.Left && Pt.X < r.Right && Pt.Y >= r.Top && Pt.Y < r.Bottom;
}

// A hit sets FIsMouseDown and passes the click to OnClick (and so to the document) before
// answering 1.
int32_t TObjectItem::MouseDown(int32_t x, int32_t y)
{
    if (!FDrawn)
        return 0;
    if (IsPointIn({ x, y })) {
        FIsMouseDown = true;
        OnClick(x, y);
        return 1;
    }
    FIsMouseDown = false;
    return 0;
}

int32_t TObjectItem::MouseUp(int32_t x, int32_t y)
{
    FIsMouseDown = false;
    return 0;
}

// Unlike IsPointIn, this test uses the bare drawn rectangle, without the 5 px margin or the origin
// offset.
bool TObjectItem::DoubleClick(int32_t x, int32_t y)
{
    const TRect r = ObjectRect();
    return FDrawn && x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

void TObjectItem::SetIDText(const QString& AText)
{
    const qsizetype nul = AText.indexOf(QChar(0));
    StrToAnsiField(nul >= 0 ? AText.left(nul) : AText, Info.oiIDText);
}

bool TObjectItem::VisibleIn(const TRect& Rt) const
{
    const TRect r = ObjectRect();
    return FDrawn && r.Left < Rt.Right && r.Right > Rt.Left && r.Top < Rt.Bottom && r.Bottom > Rt.Top;
}

// The sums are done in 64 bits so that a position near the int32 limit cannot overflow. For
// example, Position 100 and Height 50 with AbsY 140 and AHeight 0 (read as 16) overlap: 140 < 150
// and 156 > 100.
bool TObjectItem::IsWrappedAt(int32_t AbsY, int32_t AHeight) const
{
    if (FPositionInvalid || !Info.oiFloated || !Info.oiWrapText)
        return false;
    const int64_t h = AHeight == 0 ? 16 : AHeight;
    const int64_t top = Position();
    return AbsY < top + Height() && AbsY + h > top;
}

// Layout 1 puts the rectangle against the bounds' right edge; any other layout puts it at the
// left. Both take their height from the bounds and their top from Position.
TRect TObjectItem::GetWrappedRect(const TRect& BoundRect) const
{
    const int32_t w = BoundRect.Width();
    const int32_t h = BoundRect.Height();
    if (Info.oiLayout == 1)
        return { BoundRect.Right - w, Position(), BoundRect.Right, Position() + h - 1 };
    return { BoundRect.Left, Position(), BoundRect.Left + w - 1, Position() + h - 1 };
}

// The line order here must stay the same as the order ObjectInfoFromText reads.
QString TObjectItem::GetTextData() const
{
    const QStringList lines = {
        QString::number(Info.oiStyle),
        QString::number(Info.oiID),
        Info.IDText(),
        QString::number(Info.oiFloated ? 1 : 0),
        QString::number(Info.oiLayout),
        QString::number(Info.oiData),
        QString::number(Info.oiWrapText ? 1 : 0),
        QString::number(Info.oiAnchorAt),
        QString::number(Info.oiScale),
        QString::number(Info.oiAutoDark ? 1 : 0),
        QString::number(Info.oiReservedWord),
        QString::number(Info.oiReserved2),
    };
    return lines.join(QStringLiteral("\r\n"));
}

// A line that does not parse as a number reads as 0 (QString::toLongLong answers 0 on failure).
// Values are then cut to each field's width, so a style of 65537 becomes 1.
TObjectInfo TObjectItem::ObjectInfoFromText(const QString& Value)
{
    TObjectInfo info;
    const QStringList lines = Value.split(QStringLiteral("\r\n"));
    if (lines.size() < 10)
        return info;
    auto number = [&lines](int i) { return lines[i].trimmed().toLongLong(); };
    info.oiStyle = uint16_t(number(0));
    info.oiID = uint8_t(number(1));
    StrToAnsiField(lines[2], info.oiIDText);
    info.oiFloated = number(3) > 0 ? 1 : 0;
    info.oiLayout = uint8_t(number(4));
    info.oiData = int32_t(number(5));
    info.oiWrapText = number(6) > 0 ? 1 : 0;
    info.oiAnchorAt = uint32_t(number(7));
    info.oiScale = uint8_t(number(8));
    info.oiAutoDark = number(9) != 0 ? 1 : 0;
    // The last two lines are optional, so a text form written with only ten lines still reads.
    if (lines.size() > 10)
        info.oiReservedWord = uint16_t(number(10));
    if (lines.size() > 11)
        info.oiReserved2 = int32_t(number(11));
    // Marked linked so that its data is asked of the host rather than expected after the header.
    info.oiLink = 1;
    return info;
}

std::optional<QByteArray> TObjectItem::HostData() const
{
    if (!EditorInfo)
        return std::nullopt;
    return EditorInfo->ObjectGetData(Info);
}

// Consumes every byte left in Data, so the reader must already be limited to this object's record.
QByteArray TObjectItem::StoredOrHostData(TByteReader& Data) const
{
    if (Data.Remaining() > 0)
        return Data.Bytes(Data.Remaining());
    if (Info.oiLink)
        if (auto host = HostData())
            return *host;
    return {};
}

} // namespace mirelo
