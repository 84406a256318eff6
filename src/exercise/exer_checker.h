#pragma once

// TExerciseCheckerModel: the status-checking exercise. A numbered list of
// sentences (or pictures), each with a status box beside it that steps to its
// next state on every press (two or three states, by StatusNumber). Each row
// carries the status it expects; the score is the share of rows that show it.
//
// Exercise text (SetDataText): one row per non-empty line, the expected status,
// a backslash and the sentence:
//     2\The sun is cold.
//     1\Fish live in water.
// The expected status is read as a number (0 when it is none) cut to its low
// byte; a line without a backslash is a sentence expecting 0.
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

class TExerCheckerItem : public TObject {
public:
    TExerCheckerItem();
    ~TExerCheckerItem() override;

    // One data line: the expected status, "\" and the sentence.
    void SetContent(const QString& ALine);

    QString Sentence;
    // The picture of a picture row (owned).
    std::unique_ptr<TBitmap> Pic;
    TRectF Region; // content units, scrolling not applied
    TRectF ButtonRng; // the status box, content units
    float TextHeight = 0;
    uint8_t Status = 0; // 0 not marked, 1, 2
    uint8_t Answer = 0; // expected
};

class TExerciseCheckerModel : public TExerciseModel {
public:
    explicit TExerciseCheckerModel(const TRectF& ARegion);
    ~TExerciseCheckerModel() override;

    // Rows past this many are not read (one log line).
    static constexpr int32_t kMaxRows = 10000;

    // Replaces the rows; esDoing (hints taken stay).
    void SetDataText(const QString& AText);
    // A row from a data line whose expected status becomes Answer.
    void AddItem(const QString& p, uint8_t Answer);
    // A picture row; the model takes the picture.
    void AddPicItem(std::unique_ptr<TBitmap> ADib, uint8_t Answer);
    int32_t Count() const { return int32_t(FData.size()); }
    TExerCheckerItem* GetItem(int32_t Index) const;
    int32_t CurrentItem() const { return FCurItem; }

    // View units. A press on a box steps it (esDoing only); a press on a row
    // makes it current.
    void MouseDown(TShiftState Shift, float x, float y);
    // 1 over a status box, else 0.
    int32_t MouseMove(TShiftState Shift, float x, float y) const;
    void ChangeOrigin(int32_t Delta);

    int32_t BoxSize() const { return FBoxSize; }
    void SetBoxSize(int32_t Value);
    int32_t ItemDistance() const { return FItemDis; }
    void SetItemDistance(int32_t Value);
    // 1: not marked and 2; 3: 0, 1, 2 in turn; 2 (or never set): 1 and 2.
    int32_t StatusNumber() const { return FStatusNumber; }
    void SetStatusNumber(int32_t Value);
    // Frames: 0 empty, 1 status 2, 2 status 1, 3 the wrong mark (not owned).
    TDEXImage* CheckBitmap() const { return FCheckBitmap; }
    void SetCheckBitmap(TDEXImage* Value);
    TColor NumberColor() const { return FNumColor; }
    void SetNumberColor(TColor Value);
    TColor LineColor() const { return FLineColor; }
    void SetLineColor(TColor Value);
    TColor HighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor Value) { FHighlightColor = Value; }
    bool DisplayLine() const { return FDisplayLine; }
    void SetDisplayLine(bool Value);
    // The left edge of the text column.
    int32_t Indent() const { return FIndent; }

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
    void SetCurrent(int32_t Index);
    bool Room();

    int32_t FBoxSize = 30;
    int32_t FItemDis = 2;
    std::vector<std::unique_ptr<TExerCheckerItem>> FData;
    int32_t FCurItem = -1;
    int32_t FStatusNumber = 0;
    TDEXImage* FCheckBitmap = nullptr;
    TColor FNumColor = 128;
    TColor FLineColor = 16763428;
    TColor FHighlightColor = 15914676;
    bool FDisplayLine = true;
    int32_t FIndent = 25;
};

} // namespace mirelo
