#pragma once

// TExerciseMatcherModel: the matching exercise. The learner joins each item of
// a left column to an item of a right column by dragging a line from the
// button beside the left item to the button beside a right item. Each left
// item knows the right item it belongs to; the score is the share of left
// items joined rightly. Once checked, a wrong join is drawn red; the items'
// texts keep the text colour.
//
// Exercise text (SetDataText): the left lines, a backslash, a line of right
// item numbers (from 1, joined by commas) for the left items in order, then
// the right lines:
//     cat<CR LF>dog\<CR LF>2,1<CR LF>con chó<CR LF>con mèo
// An empty or unreadable number, or one past the right items, expects no line.
//
// User-interface thread only.

#include "exercise/exercise_model.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TBitmap;
class TDEXImage;

namespace platform {
class TRandom;
}

class TExerMatchItem : public TObject {
public:
    TExerMatchItem();
    ~TExerMatchItem() override;

    // A text item: its text, expecting AAns.
    void SetContent(const QString& st, int32_t AAns);
    // A picture item: a copy of the picture (BitmapScale pixels per unit) and
    // the text " ".
    void SetPicture(const TBitmap& ADib, float ABitmapScale, int32_t AAns);

    QString Sentence;
    std::unique_ptr<TBitmap> Pic;
    float PicScale = 1;
    float FHeight = 0; // the row height
    float FTextHeight = 0; // measured text, or the picture height
    TRectF FRegion; // content units
    TRectF FButtonRgn; // all zero without a button picture
    int32_t FCorrect = -1; // left items: the right item expected, -1 none
    int32_t FCurrentConnect = -1; // left items: the right item joined, -1 none
};

class TExerciseMatcherModel : public TExerciseModel {
public:
    explicit TExerciseMatcherModel(const TRectF& ARegion);
    ~TExerciseMatcherModel() override;

    // Items past this many in one column are not taken (one log line).
    static constexpr int32_t kMaxItems = 10000;

    void SetDataText(const QString& AText);
    void AddLeftItem(const QString& st, uint16_t AAns);
    void AddRightItem(const QString& st);
    void AddLeftPicItem(const TBitmap& ADib, float ABitmapScale, uint16_t AAns);
    void AddRighPictItem(const TBitmap& ADib, float ABitmapScale);
    int32_t LeftCount() const { return int32_t(FLeftList.size()); }
    int32_t RightCount() const { return int32_t(FRightList.size()); }
    TExerMatchItem* LeftItem(int32_t Index) const;
    TExerMatchItem* RightItem(int32_t Index) const;
    // The selected left item, and the right item shown selected with it: the
    // one the left item was joined to when it was selected, then the one a
    // line is drawn to from it. Only choosing another left item or drawing a
    // line moves it: a press that starts a line, a hint and starting over
    // leave it where it is.
    int32_t CurrentIndex() const { return FCurrentIndex; }
    int32_t RightCurrentIndex() const { return FRightCurrentIndex; }
    bool Dragging() const { return IsLeftDown; }

    // Puts the right column in random order; expected answers follow their
    // items. Nothing moves with fewer than two right items.
    void Shuffle();
    // The shuffle draws from this source (not owned); null: the process-wide one.
    void SetRandom(platform::TRandom* Value) { FRandom = Value; }

    // View units.
    void MouseDown(TShiftState Shift, float x, float y);
    // While not dragging: 1 over a left button, else 0.
    int32_t MouseMove(TShiftState Shift, float x, float y);
    void MouseUp(TShiftState Shift, float x, float y);
    void ChangeOrigin(int32_t Delta);

    int32_t BetweenSpace() const { return FSpace; }
    void SetBetweenSpace(int32_t Value);
    // Frames: 0 a left item not joined, 1 joined left items and right items.
    TDEXImage* ButtonBitmap() const { return FMarkBm; }
    void SetButtonBitmap(TDEXImage* Value);
    TColor LineColor() const { return FLineColor; }
    void SetLineColor(TColor Value);
    TColor HighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor Value) { FHighlightColor = Value; }
    // 0: automatic; 1..79 become 80.
    int32_t FixLeftWidth() const { return FFixedLeftWidth; }
    void SetFixedLeftWidth(int32_t Value);
    int32_t FixRightWidth() const { return FFixedRightWidth; }
    void SetFixedRightWidth(int32_t Value);
    // The low word the fixed left width, the high word the right one.
    void SetOption(uint32_t Value);
    bool AutoShuffle() const { return FAutoShuffle; }
    void SetAutoShuffle(bool Value) { FAutoShuffle = Value; }
    float LeftWidth() const { return FLeftWidth; }
    float RightWidth() const { return FRightWidth; }

    TExerciseMeasureItem OnMeasureItem;
    TExerciseDrawItem OnDrawItem;

    void SetOrigin(TPointF Value) override;
    void UpdateScrollbar() override;
    void DrawControl(TDibCanvas& ACanvas) override;
    int32_t GetExerciseHeight() const override;
    int32_t GetExerciseWidth() const override;
    void UpdateControl() override;
    void Hint() override;
    void ReDo() override;
    float Done() override;
    void Answer() override;
    bool CanDone() const override;

protected:
    void FontChanged() override;

private:
    int32_t MinRowHeight() const;
    TSizeF ButtonSize() const;
    TPointF LeftAnchor(const TExerMatchItem& p) const;
    TPointF RightAnchor(int32_t Index) const;
    // The right item the left item expects, -1 when it names none there is.
    int32_t Expected(const TExerMatchItem& p) const;
    void SelectLeft(int32_t k);
    void DrawConnectLine(TDibCanvas& ACanvas, TPointF p, TPointF q, TColor AColor) const;
    void DrawItem(TDibCanvas& ACanvas, const TExerMatchItem& p, bool ALeft, bool ASelected);
    void LayoutIfUpdating();
    bool Room(const std::vector<std::unique_ptr<TExerMatchItem>>& AList);

    std::vector<std::unique_ptr<TExerMatchItem>> FLeftList;
    std::vector<std::unique_ptr<TExerMatchItem>> FRightList;
    int32_t FSpace = 80;
    TDEXImage* FMarkBm = nullptr;
    int32_t FCurrentIndex = -1;
    int32_t FRightCurrentIndex = -1;
    TPointF StartPoint;
    TPointF EndPoint;
    TColor FLineColor = 16763428;
    TColor FHighlightColor = 15914676;
    int32_t FFixedLeftWidth = 0;
    int32_t FFixedRightWidth = 0;
    int32_t FMaxHeight = 0;
    bool IsLeftDown = false;
    float FLeftWidth = 0;
    float FRightWidth = 0;
    bool FAutoShuffle = false;
    platform::TRandom* FRandom = nullptr;
};

} // namespace mirelo
