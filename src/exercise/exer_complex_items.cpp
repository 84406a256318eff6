// Worksheet items: their regions and hit tests, their answer fields, and the
// headers of the exercises embedded in them.

#include "exercise/exer_complex.h"

#include "base/general_types.h"
#include "exercise/exer_arranger.h"
#include "exercise/exer_qas.h"
#include "exercise/exercise_log.h"
#include "exercise/exercise_text.h"
#include "graphics/dex_ctrls.h"
#include "graphics/dib_canvas.h"
#include "graphics/picture_budget.h"
#include "platform/arith.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace mirelo {

namespace {

// Pairs a name with its colour for the case-insensitive lookup in TryStringToColor.
struct TColorName {
    const char16_t* Name;
    TColor Value;
};

// The colour names the content's colour texts may use.
constexpr std::array<TColorName, 24> kColorNames { {
    { u"clBlack", 0x000000 },
    { u"clMaroon", 0x000080 },
    { u"clGreen", 0x008000 },
    { u"clOlive", 0x008080 },
    { u"clNavy", 0x800000 },
    { u"clPurple", 0x800080 },
    { u"clTeal", 0x808000 },
    { u"clGray", 0x808080 },
    { u"clSilver", 0xC0C0C0 },
    { u"clRed", 0x0000FF },
    { u"clLime", 0x00FF00 },
    { u"clYellow", 0x00FFFF },
    { u"clBlue", 0xFF0000 },
    { u"clFuchsia", 0xFF00FF },
    { u"clAqua", 0xFFFF00 },
    { u"clWhite", 0xFFFFFF },
    { u"clLtGray", 0xC0C0C0 },
    { u"clDkGray", 0x808080 },
    { u"clMoneyGreen", 0xC0DCC0 },
    { u"clSkyBlue", 0xF0CAA6 },
    { u"clCream", 0xF0FBFF },
    { u"clMedGray", 0xA4A0A0 },
    { u"clNone", 0x1FFFFFFF },
    { u"clDefault", 0x20000000 },
} };

bool HexToUInt(const QString& digits, uint32_t& value)
{
    // At most 8 digits, so the shifts below never pass 32 bits: "FF" gives 255, while "" and
    // "123456789" are refused.
    if (digits.isEmpty() || digits.size() > 8)
        return false;
    uint32_t v = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        int32_t d = -1;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (u >= u'a' && u <= u'f')
            d = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            d = u - u'A' + 10;
        if (d < 0)
            return false;
        v = v << 4 | uint32_t(d);
    }
    value = v;
    return true;
}

// Characters APos .. APos + ALength - 1 (1-based) of the text; fewer, or none,
// past its end.
QString Field(const QString& AText, int32_t APos, int32_t ALength)
{
    // QString::mid stops at the text's end: Field("abcdef", 5, 3) gives "ef", and position 7 gives
    // an empty text.
    if (APos < 1 || ALength <= 0 || APos > AText.size())
        return {};
    return AText.mid(APos - 1, ALength);
}

// A flag field of a header: set when it reads exactly "001".
bool FlagField(const QString& AText, int32_t APos) { return Field(AText, APos, 3) == QStringLiteral("001"); }

// The alignment a gap's data word names in its low 16 bits: 1 centre, 2
// right, anything else left.
TTextAlign DataAlignment(int32_t AData)
{
    // Only the low 16 bits choose the alignment. Data 0x00140001 gives centre, and its high word
    // 20 serves a multi-line gap as line height; low word 3 stays left but makes a one-character
    // gap.
    switch (LoWord(uint32_t(AData))) {
    case 1:
        return TTextAlign::Center;
    case 2:
        return TTextAlign::Trailing;
    default:
        return TTextAlign::Leading;
    }
}

// What the fields shared by both embedded headers say.
struct TEmbeddedHead {
    // Read from characters 1 to 3; 0, or a field that is no number, means the worksheet's own font
    // family is used.
    int32_t L = 0; // length of the font name
    QString FontName;
    float FontSize = 0;
    bool Bold = false;
    TColor TextColor = 0;
};

} // namespace

bool TryStringToColor(const QString& AText, TColor& AColor)
{
    // The forms are tried in order: "$" hex, "0x" hex (any case), decimal, then a name. "$0000FF"
    // gives 255, and "CLRED" matches "clRed".
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return false;
    uint32_t value = 0;
    if (text.startsWith(u'$')) {
        if (!HexToUInt(text.mid(1), value))
            return false;
        AColor = value;
        return true;
    }
    if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        if (!HexToUInt(text.mid(2), value))
            return false;
        AColor = value;
        return true;
    }
    int32_t number = 0;
    if (TryStrToInt(text, number)) {
        AColor = TColor(number);
        return true;
    }
    for (const TColorName& name : kColorNames)
        if (SameTextAscii(text, QString::fromUtf16(name.Name))) {
            AColor = name.Value;
            return true;
        }
    return false;
}

// --- TExerComplexItem ------------------------------------------------------

TExerComplexItem::TExerComplexItem(TExerComplexModel* AParent)
    : FParent(AParent)
{
}

TExerComplexItem::~TExerComplexItem()
{
    // The embedded exercise goes with the item: it must not call back into
    // the worksheet while it is freed.
    if (frModel)
        frModel->OnRefreshEvent = nullptr;
}

void TExerComplexItem::SetText(const QString& AText)
{
    frText = AText;
    UpdateTextSize();
}

void TExerComplexItem::UpdateTextSize()
{
    // Computed in 64 bits and capped at 65535, so an overlong text never wraps the u16: 3
    // characters give 8.
    const int64_t bytes = frText.isEmpty() ? 0 : int64_t(frText.size()) * 2 + 2;
    frTextSize = uint16_t(std::min<int64_t>(bytes, UINT16_MAX));
}

void TExerComplexItem::SetRegion(const TRectF& Rt)
{
    // The stored region is rounded, but the field gets the unrounded one, so its position keeps
    // fractions.
    frRegion = { Round(Rt.Left), Round(Rt.Top), Round(Rt.Right), Round(Rt.Bottom) };
    if (frEditor)
        frEditor->SetRegion(Rt);
}

bool TExerComplexItem::PtInRegion(TPointF Pt) const
{
    // A hidden field makes its item unhittable.
    if (frEditor && !frEditor->Visible())
        return false;
    // Connectors reach to their knobs, and the right and bottom edges are outside: with a region
    // of 10..20, 10 is inside and 20 is not.
    TRectF r { float(frRegion.Left), float(frRegion.Top), float(frRegion.Right), float(frRegion.Bottom) };
    if (frStyle == TExerComplexItemType::diLeftConnect)
        r.Right = ConnectRegion.Right;
    else if (frStyle == TExerComplexItemType::diRightConnect)
        r.Left = ConnectRegion.Left;
    return Pt.X >= r.Left && Pt.X < r.Right && Pt.Y >= r.Top && Pt.Y < r.Bottom;
}

// --- answer fields and embedded exercises -----------------------------------

bool TExerComplexItem::CreateEdit()
{
    // Calling again builds nothing twice. An item without a parent also answers true here, so
    // TakeItems must set the parent first.
    if (frEditor || frModel || !FParent)
        return true;
    TExerComplexModel& m = *FParent;
    const TRectF region { float(frRegion.Left), float(frRegion.Top), float(frRegion.Right), float(frRegion.Bottom) };
    // Every field starts in the normal status, drawn in the normal colour.
    const auto takeColours = [&m](TExerciseCommonEdit& field) {
        field.SetNormalColor(m.FNormalColor);
        field.SetAnswerColor(m.FAnswerColor);
        field.SetWrongColor(m.FWrongColor);
        field.SetStatus(TExerciseStatus::exNormal);
        field.SetColor(m.FNormalColor);
    };
    switch (frStyle) {
    case TExerComplexItemType::diEdit: {
        auto edit = std::make_unique<TExerciseEdit>(region);
        edit->SetAlignment(DataAlignment(frData));
        // Low word 3 makes a one-character gap.
        edit->SetOneChar(LoWord(uint32_t(frData)) == 3);
        edit->SetAnswer(frText);
        edit->SetDrawDots(m.FDrawDots);
        edit->SetDotColor(m.FDotColor);
        takeColours(*edit);
        frEditor = m.Children().Add(std::move(edit));
        break;
    }
    case TExerComplexItemType::diMulti: {
        auto edit = std::make_unique<TExerciseMultilineEdit>(region);
        edit->SetAlignment(DataAlignment(frData));
        // The high word is the line height in points.
        edit->SetLineHeightPts(HiWord(uint32_t(frData)));
        edit->SetAnswer(frText);
        takeColours(*edit);
        frEditor = m.Children().Add(std::move(edit));
        break;
    }
    case TExerComplexItemType::diList: {
        auto list = std::make_unique<TExerciseList>(region);
        list->SetItemText(frText);
        takeColours(*list);
        frEditor = m.Children().Add(std::move(list));
        break;
    }
    case TExerComplexItemType::diCheck: {
        auto box = std::make_unique<TExerciseCheck>(region);
        TExerciseCheckMode mode = TExerciseCheckMode::cmNormal;
        // The option mode wins over three states: options 6 give option boxes.
        if (m.FOptions & dmOptionCheck)
            mode = TExerciseCheckMode::cmOption;
        else if (m.FOptions & dmThreeState)
            mode = TExerciseCheckMode::cmThreeState;
        box->SetMode(mode);
        QString code = frText;
        int32_t group = 0;
        // "A#3" gives code "A" and group 3; a group that is no number gives 0, and a text without
        // "#" is all code.
        if (const qsizetype hash = frText.indexOf(u'#'); hash >= 0) {
            code = frText.left(hash);
            group = StrToIntDef(frText.mid(hash + 1).trimmed(), 0);
        }
        QString answer;
        // With three states, empty or "0" answers "0", "1" answers "1", and anything else answers
        // "2". Otherwise empty, "0" or "2" answers "2", "-1" answers "0", and anything else
        // answers "1".
        if (mode == TExerciseCheckMode::cmThreeState)
            answer = code.isEmpty() || code == u"0" ? QStringLiteral("0")
                : code == u"1"                      ? QStringLiteral("1")
                                                    : QStringLiteral("2");
        else
            answer = code.isEmpty() || code == u"0" || code == u"2" ? QStringLiteral("2")
                : code == u"-1"                                     ? QStringLiteral("0")
                                                                    : QStringLiteral("1");
        box->SetAnswer(answer);
        box->SetGroupID(group);
        TDEXImage* picture = mode == TExerciseCheckMode::cmOption ? m.FQABitmap : m.FCheckBitmap;
        // The region shrinks or grows to the picture's size at its top-left corner, so hit tests
        // match what is drawn.
        if (picture && !picture->IsEmpty())
            frRegion = { frRegion.Left, frRegion.Top, frRegion.Left + picture->Width(),
                frRegion.Top + picture->Height() };
        box->SetCheckBitmap(picture);
        box->SetStatus(TExerciseStatus::exNormal);
        frEditor = m.Children().Add(std::move(box));
        break;
    }
    case TExerComplexItemType::diUnderline:
        // An underline item keeps no data word.
        frData = 0;
        break;
    case TExerComplexItemType::diArranger:
        // Only the embedded kinds can answer false, which makes TakeItems leave the item out.
        return CreateArranger();
    case TExerComplexItemType::diQA:
        return CreateQA();
    default:
        break;
    }
    return true;
}

namespace {

// Reads the fields both headers share, from character 1 to L + 18. False
// (with the reason) when a colour field holds no colour or the name length is
// negative.
bool ReadEmbeddedHead(
    TExerComplexItem& AItem, TExerComplexModel& AModel, const TExerComplexMapFontEvent& AMap, TEmbeddedHead& AHead)
{
    // The layout in characters: 1-3 L, then the name at 4..L+3, size at L+4, bold flag at L+7 and
    // colour at L+10..L+18. With L = 5, the size is 9-11, the flag 12-14 and the colour 15-23.
    const QString& text = AItem.frText;
    AHead.L = StrToIntDef(Field(text, 1, 3), 0);
    if (AHead.L < 0)
        return false;
    const int32_t L = AHead.L;
    AHead.FontName = L == 0 ? AModel.Font().Family() : Field(text, 4, L);
    // A size that is no number gives 0.
    AHead.FontSize = float(StrToIntDef(Field(text, L + 4, 3), 0));
    int32_t raise = 0;
    if (AMap)
        AMap(&AItem, AHead.FontName, AHead.FontSize, raise);
    AHead.Bold = FlagField(text, L + 7);
    return TryStringToColor(Field(text, L + 10, 9), AHead.TextColor);
}

void ApplyHead(TExerciseModel& AModel, const TEmbeddedHead& AHead)
{
    TFont font;
    font.SetFamily(AHead.FontName);
    font.SetSize(AHead.FontSize);
    // The header gives bold or plain only.
    font.SetStyle(AHead.Bold ? fsBold : 0);
    AModel.SetFont(font);
    AModel.SetTextColor(AHead.TextColor);
}

// Counts the canvas of an embedded exercise against the worksheet's budget;
// false (one log line) when it does not fit.
bool TakeEmbeddedCanvas(TPictureBudget& ABudget, TExerciseModel& AModel, const char* kind, int32_t index)
{
    const TDibCanvas& c = AModel.DibCanvas();
    const float s = c.ScaleFactor();
    // Pixels are the model's size times the canvas scale, clamped to 1..kMaxCanvasSide: 300 x 200
    // at scale 2 takes 600 x 400 from the budget.
    const int64_t w = std::clamp<int64_t>(Round64(double(AModel.Width()) * s), 1, TDibCanvas::kMaxCanvasSide);
    const int64_t h = std::clamp<int64_t>(Round64(double(AModel.Height()) * s), 1, TDibCanvas::kMaxCanvasSide);
    if (ABudget.Take(w, h))
        return true;
    qCWarning(lcExercise).noquote()
        << QStringLiteral("worksheet: %1 item %2 left out: the embedded exercises pass their budget")
               .arg(QString::fromLatin1(kind))
               .arg(index);
    return false;
}

void LogBadHeader(const char* kind, int32_t index)
{
    qCWarning(lcExercise).noquote()
        << QStringLiteral("worksheet: %1 item %2 left out: its header holds a field that does not read")
               .arg(QString::fromLatin1(kind))
               .arg(index);
}

} // namespace

bool TExerComplexItem::CreateArranger()
{
    TExerComplexModel& m = *FParent;
    const TRectF region { float(frRegion.Left), float(frRegion.Top), float(frRegion.Right), float(frRegion.Bottom) };
    auto arranger = std::make_unique<TExerciseArrangerModel>(region);
    // The settings that come from the worksheet are given before the header, and the header can
    // override them.
    arranger->SetUseSpecText(true);
    arranger->SetUseDibFont(m.FUseDibFont);
    arranger->SetAutoShuffle(m.FAutoShuffle);
    arranger->SetRandom(m.FRandom);
    // Content was made for the desktop build, whose embedded lists have no
    // minimum entry height.
    arranger->SetMinimumHeight(0);
    // A raw pointer is captured because the unique_ptr moves into frModel; the destructor drops
    // this callback before the exercise is freed.
    TExerciseArrangerModel* a = arranger.get();
    arranger->OnRefreshEvent = [&m, a](TObject*) { m.SubModelRefresh(*a); };
    // The host events are looked up at each call, so handlers set on the worksheet later still
    // receive the drags.
    arranger->OnCreateDragger = [&m](TObject* Sender, float dx, float dy, std::unique_ptr<TBitmap> Bitmap,
                                    float BitmapScale) {
        if (m.OnCreateDragger)
            m.OnCreateDragger(Sender, dx, dy, std::move(Bitmap), BitmapScale);
    };
    arranger->OnHideDragger = [&m](TObject* Sender) {
        if (m.OnHideDragger)
            m.OnHideDragger(Sender);
    };
    // The budget is taken before the canvas is prepared, so an exercise past it allocates nothing.
    if (!TakeEmbeddedCanvas(*m.FEmbeddedBudget, *arranger, "arranging", int32_t(m.FList.size())))
        return false;
    arranger->PrepareContext();
    // Without a text the exercise keeps its defaults and gets no data.
    if (!frText.isEmpty()) {
        // Updates are off while the header is applied and on again before the data is loaded.
        arranger->SetEnableUpdated(false);
        TEmbeddedHead head;
        if (!ReadEmbeddedHead(*this, m, m.OnMapFont, head)) {
            LogBadHeader("arranging", int32_t(m.FList.size()));
            return false;
        }
        const int32_t L = head.L;
        int32_t start = 0;
        TColor numberColor = 0, lineColor = 0, barColor = 0;
        // The arranging fields, relative to L: number flag at 19, start at 22 (it must be a
        // number), number colour at 25, lines flag at 34, line colour at 37 and bar colour at
        // 46..54.
        if (!TryStrToInt(Field(frText, L + 22, 3), start) || !TryStringToColor(Field(frText, L + 25, 9), numberColor)
            || !TryStringToColor(Field(frText, L + 37, 9), lineColor)
            || !TryStringToColor(Field(frText, L + 46, 9), barColor)) {
            LogBadHeader("arranging", int32_t(m.FList.size()));
            return false;
        }
        ApplyHead(*arranger, head);
        arranger->SetShowNumber(FlagField(frText, L + 19));
        arranger->SetStartNumber(start);
        arranger->SetNumberColor(numberColor);
        arranger->SetShowLines(FlagField(frText, L + 34));
        arranger->SetLineColor(lineColor);
        arranger->SetHighlightBarColor(barColor);
        arranger->SetEnableUpdated(true);
        // mid is 0-based, so the data starts at character L + 55, right after the bar colour: with
        // L = 5, at character 60.
        arranger->SetDataBuffer(frText.mid(L + 54));
    }
    frModel = std::move(arranger);
    return true;
}

bool TExerComplexItem::CreateQA()
{
    TExerComplexModel& m = *FParent;
    const TRectF region { float(frRegion.Left), float(frRegion.Top), float(frRegion.Right), float(frRegion.Bottom) };
    auto qa = std::make_unique<TQAExerciseModel>(region);
    qa->SetUseFormatText(true);
    qa->SetUseDibFont(m.FUseDibFont);
    // This number colour is only a start; the header's colour replaces it when there is a text.
    qa->SetNumberColor(m.FConnectLineColor);
    qa->SetCheckBitmap(m.FQABitmap);
    TQAExerciseModel* q = qa.get();
    qa->OnRefreshEvent = [&m, q](TObject*) { m.SubModelRefresh(*q); };
    if (!TakeEmbeddedCanvas(*m.FEmbeddedBudget, *qa, "multiple-choice", int32_t(m.FList.size())))
        return false;
    qa->PrepareContext();
    if (!frText.isEmpty()) {
        TEmbeddedHead head;
        TColor numberColor = 0;
        if (!ReadEmbeddedHead(*this, m, m.OnMapFont, head)
            || !TryStringToColor(Field(frText, head.L + 25, 9), numberColor)) {
            LogBadHeader("multiple-choice", int32_t(m.FList.size()));
            return false;
        }
        const int32_t L = head.L;
        ApplyHead(*qa, head);
        qa->SetAlwaysShowNumber(FlagField(frText, L + 19));
        // Unlike the arranging header, a start or width that is no number falls back to 1 or 40
        // instead of refusing the item.
        qa->SetStartNumber(StrToIntDef(Field(frText, L + 22, 3), 1));
        qa->SetNumberColor(numberColor);
        qa->SetNumberWidth(StrToIntDef(Field(frText, L + 34, 3), 40));
        // The data starts at character L + 37, right after the width field at L + 34..L + 36.
        qa->SetDataText(frText.mid(L + 36));
    }
    frModel = std::move(qa);
    return true;
}

} // namespace mirelo
