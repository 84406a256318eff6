#include "exercise/exer_arranger.h"

#include "base/general_types.h"
#include "exercise/exercise_log.h"
#include "exercise/exercise_text.h"
#include "exercise/general_resources.h"
#include "graphics/dex_ctrls.h"
#include "graphics/dib_canvas.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/clock.h"
#include "platform/path_data.h"

#include <algorithm>
#include <vector>

namespace mirelo {

TExerciseArrangerModel::TExerciseArrangerModel(const TRectF& ARegion)
    : TKRVListModel(ARegion)
{
}

TExerciseArrangerModel::~TExerciseArrangerModel() = default;

platform::TRandom& TExerciseArrangerModel::Random() const { return FRandom ? *FRandom : platform::GlobalRandom(); }

void TExerciseArrangerModel::SetTextColors(TColor Normal, TColor Answer, TColor Wrong)
{
    FNormalColor = Normal;
    FAnswerColor = Answer;
    FWrongColor = Wrong;
}

void TExerciseArrangerModel::SetDataBuffer(const QString& AText)
{
    QString text = AText;
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\r' || text.back() == u'\n'))
        text.chop(1);
    if (text.isEmpty())
        return;
    const qsizetype slash = text.indexOf(QChar(u'\\'));
    const QString linesPart = slash < 0 ? text : text.left(slash);
    QString targetPart;
    if (slash >= 0) {
        targetPart = text.mid(slash + 1);
        if (targetPart.startsWith(QStringLiteral("\r\n")))
            targetPart.remove(0, 2);
    }
    FEnableUpdated = false;
    try {
        for (const QString& line : TextLines(linesPart)) {
            if (line.isEmpty())
                continue;
            if (Count() >= kMaxLines) {
                qCWarning(lcExercise).noquote()
                    << QStringLiteral("refused: arranging lines past the limit of %1").arg(kMaxLines);
                break;
            }
            if (!AddItem(line, true))
                break;
        }
        if (slash >= 0) {
            targetPart.replace(QChar(u','), QChar(u'\n'));
            const QStringList entries = TextLines(targetPart);
            for (int32_t j = 0; j < int32_t(entries.size()) && j < Count(); ++j) {
                const int32_t target = StrToIntDef(entries[j].trimmed(), 0);
                if (target >= 1 && target <= Count())
                    FList[size_t(j)]->Data = target;
            }
        } else {
            for (int32_t i = 0; i < Count(); ++i)
                FList[size_t(i)]->Data = i + 1;
        }
        if (FAutoShuffle)
            Shuffle();
    } catch (const std::exception& e) {
        qCWarning(lcExercise).noquote()
            << QStringLiteral("arranging text not read: %1").arg(QString::fromUtf8(e.what()));
        FList.clear();
    }
    SetEnableUpdated(true);
}

void TExerciseArrangerModel::MixOnce()
{
    const int32_t n = Count();
    platform::TRandom& random = Random();
    for (int32_t i = 0; i < n; ++i) {
        int32_t a = random.Random(n);
        while (a == i)
            a = random.Random(n);
        ShiftItem(i, a);
    }
}

bool TExerciseArrangerModel::InAnswerOrder() const
{
    bool targeted = false;
    for (int32_t i = 0; i < Count(); ++i) {
        const int32_t target = FList[size_t(i)]->Data;
        if (target < 1 || target > Count())
            continue;
        if (target != i + 1)
            return false;
        targeted = true;
    }
    return targeted;
}

void TExerciseArrangerModel::Shuffle()
{
    const int32_t n = Count();
    if (n >= 2) {
        // A mix can come back in the right order (two lines always do): the
        // learner would be shown the answer. A few more mixes, and then one
        // turn of the whole list, which takes every line off its place.
        MixOnce();
        for (int32_t tries = 0; tries < kMaxRemixes && InAnswerOrder(); ++tries)
            MixOnce();
        if (InAnswerOrder())
            ShiftItem(0, n - 1);
    }
    if (FEnableUpdated)
        UpdateControl();
}

void TExerciseArrangerModel::Renumbering()
{
    for (size_t i = 0; i < FList.size(); ++i)
        FList[i]->Number = int32_t(i) + FStartAt;
}

std::unique_ptr<TBitmap> TExerciseArrangerModel::CreateItemBitmap(int32_t itemIndex)
{
    TKRVListItem* p = GetListItem(itemIndex);
    if (!p)
        return nullptr;
    const float s = FDibCanvas->ScaleFactor();
    TDibCanvas canvas(TCanvasQuality::HighQuality);
    canvas.SetScaleFactor(s);
    canvas.SetUseDibFont(FUseDibFont);
    canvas.SetFont(FFont);
    const TSize size = CacheSize(FRegion.Width(), float(p->Height));
    canvas.SetCanvasSize(size.cx, size.cy);
    if (!canvas.BeginScene() || !canvas.Canvas() || !canvas.Bitmap())
        return nullptr;
    TCanvas& c = *canvas.Canvas();
    canvas.Clear();
    FSpecialDrawing = true;
    const float h = float(p->Height) * s;
    TPathData triangle;
    triangle.MoveTo({ 0, h / 2 });
    triangle.LineTo({ 25 * s, 0 });
    triangle.LineTo({ 25 * s, h });
    triangle.ClosePath();
    c.Fill().Kind = TBrushKind::Solid;
    c.Fill().Color = ColorToAlphaColor(NumberColor());
    c.FillPath(triangle, 1);
    // The line at the top of the picture.
    c.SetMatrix(TMatrix::CreateTranslation(-float(p->x) * s, -float(p->y) * s));
    DrawItem(canvas, p->Index, *p, true);
    c.SetMatrix(TMatrix {});
    FSpecialDrawing = false;
    canvas.EndScene();
    return std::make_unique<TBitmap>(*canvas.Bitmap());
}

void TExerciseArrangerModel::HideDragger()
{
    if (OnHideDragger)
        OnHideDragger(this);
    FArranging = false;
    DoRefreshEvent();
}

void TExerciseArrangerModel::PutDownLifted()
{
    if (FCurrentDrag < 0 && !FArranging)
        return;
    // As a tap beside every line puts it down, but the selection stays.
    FCurrentDrag = -1;
    DropPictures();
    HideDragger();
}

void TExerciseArrangerModel::DoTapped(TShiftState Shift, float X, float Y)
{
    if (FState != TExerciseState::esDoing) {
        TKRVListModel::DoTapped(Shift, X, Y);
        return;
    }
    const int32_t k = GetItemAt(float(Round(X)), float(Round(Y)));
    if (FCurrentDrag >= 0) {
        TKRVListModel::DoTapped(Shift, X, Y);
        if (k >= 0 && k != FCurrentDrag && ValidIndex(FCurrentDrag)) {
            ShiftItem(FCurrentDrag, k);
            UpdateControl();
        }
        // The other lines show their numbers again instead of the arrow.
        PutDownLifted();
        SetItemIndex(k);
        // The tap selected the line that stood at k before the drop; the
        // highlight goes with the dropped line, which is now the item index.
        if (k >= 0 && k == ItemIndex() && !GetSelected(k))
            SetSelected(k, true);
        return;
    }
    if (k == ItemIndex()) {
        if (!OnCreateDragger || k == -1)
            return;
        std::unique_ptr<TBitmap> picture = CreateItemBitmap(k);
        if (!picture || picture->IsEmpty())
            return;
        FCurrentDrag = k;
        // The other lines show the arrow instead of their numbers.
        DropPictures();
        OnCreateDragger(
            this, FRegion.Width() * 3 / 4, FRegion.Height() / 2, std::move(picture), FDibCanvas->ScaleFactor());
        FArranging = true;
        DoRefreshEvent();
        return;
    }
    TKRVListModel::DoTapped(Shift, X, Y);
}

void TExerciseArrangerModel::DrawNumber(TDibCanvas& ACanvas, TKRVListItem& p)
{
    if (FSpecialDrawing)
        return;
    if (FCurrentDrag < 0) {
        TKRVListModel::DrawNumber(ACanvas, p);
        return;
    }
    if (p.Selected())
        return;
    TCanvas* canvas = ACanvas.Canvas();
    if (!canvas)
        return;
    const TDEXImage* arrow = GetGeneralResources().dexRedArrow;
    float w = float(arrow->Width());
    float h = float(arrow->Height());
    if (h > float(p.Height) && h > 0) {
        w = w * float(p.Height) / h;
        h = float(p.Height);
    }
    const float s = ACanvas.ScaleFactor();
    const float left = float(p.x);
    const float top = float(p.y) + (float(p.Height) - h) / 2;
    arrow->DrawInRect(*canvas, { left * s, top * s, (left + w) * s, (top + h) * s }, 100, 0);
}

void TExerciseArrangerModel::Hint()
{
    if (FHintCount >= FMaxHint)
        return;
    // The hint moves the selected line, which a lifted line is: it is put
    // down first, or the next tap would carry off the line that takes its
    // old place.
    PutDownLifted();
    const int32_t i = ItemIndex();
    if (ValidIndex(i)) {
        const int32_t target = FList[size_t(i)]->Data - 1;
        // A line without a target (or one past the list) has no place to go;
        // the hint still counts.
        if (ValidIndex(target)) {
            ShiftItem(i, target);
            SetItemIndex(target);
        }
        ++FHintCount;
    }
    UpdateControl();
}

float TExerciseArrangerModel::Done()
{
    // A check ends the learner's move: a lifted line is put down where it
    // was, and the numbers come back for the score. (Nothing is lifted once
    // answered; an empty list holds one only when a script emptied it under
    // the learner's finger.)
    PutDownLifted();
    if (FList.empty() || FState == TExerciseState::esAnswered)
        return 0;
    int32_t c = 0;
    for (int32_t i = 0; i < Count(); ++i)
        if (FList[size_t(i)]->Data == i + 1)
            ++c;
    FState = TExerciseState::esDone;
    DoRefreshEvent();
    return float(c - FHintCount) / float(Count());
}

void TExerciseArrangerModel::Answer()
{
    PutDownLifted();
    if (FList.empty())
        return;
    // Every line goes to its target. Lines whose target is missing, out of
    // range or taken by an earlier line keep their order in the places left
    // (with targets that are a permutation, every line is in its place).
    const size_t n = FList.size();
    std::vector<std::unique_ptr<TKRVListItem>> placed(n);
    std::vector<std::unique_ptr<TKRVListItem>> rest;
    for (auto& item : FList) {
        const int32_t t = item->Data - 1;
        if (t >= 0 && size_t(t) < n && !placed[size_t(t)])
            placed[size_t(t)] = std::move(item);
        else
            rest.push_back(std::move(item));
    }
    size_t next = 0;
    for (auto& slot : placed)
        if (!slot)
            slot = std::move(rest[next++]);
    FList = std::move(placed);
    FState = TExerciseState::esAnswered;
    UpdateControl();
}

void TExerciseArrangerModel::ReDo()
{
    // The shuffle moves the lines under a lifted line's place: it is put
    // down first.
    PutDownLifted();
    FState = TExerciseState::esDoing;
    Shuffle();
    UpdateControl();
}

} // namespace mirelo
