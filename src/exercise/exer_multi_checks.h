#pragma once

// TExerMultiCheckModel: the multi-check grid. A header row names a sentence
// column and several answer columns; each row holds a numbered sentence and a
// box per answer column. In the option style the learner picks one column per
// row; in the check styles every box is ticked or crossed on its own. A row is
// right when every box shows what it expects; the score is the share of right
// rows.
//
// Exercise text (SetDataText): the header line, its titles separated by TABs,
// then one row per line: the answer cells ("0" expects crossed or not chosen,
// any other character ticked or chosen), a backslash and the sentence:
//     Sentence<TAB>True<TAB>False
//     10\The sun is hot.
//     01\Fish can fly.
// A row holds at most 51 cells; further characters of its answer part are
// ignored (one log line).
//
// User-interface thread only.

#include "exercise/exercise_model.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TBitmap;
class TDEXImage;

enum class TExerciseMultiCheckStyle : uint8_t {
    mcOptions = 0, // one column per row
    mcChecks = 1, // every box ticked or crossed
    mcThreeStates = 2, // the same as mcChecks
};

class TExerMultiCheckItem : public TObject {
public:
    static constexpr int32_t kMaxCells = 51;

    explicit TExerMultiCheckItem(TExerciseMultiCheckStyle AStyle);

    // One data line; the statuses cleared. False when cells past kMaxCells
    // were left out.
    bool SetContent(const QString& st);
    // The expected states become the row's states.
    void Hint();
    // Every cell shows its expected state (a row without cells is right).
    bool Check() const;
    // Presses cell i.
    void CheckItem(int32_t i);
    void Reset();

    int32_t FMaxAnswer = 0;
    QString Sentence;
    TRectF Region;
    float TextHeight = 0;
    // 0 not touched, 1 ticked or chosen, 2 crossed or not chosen.
    std::array<uint8_t, kMaxCells> Status {};
    std::array<uint8_t, kMaxCells> Answer {};
    TExerciseMultiCheckStyle Style;
};

class TExerMultiCheckModel : public TExerciseModel {
public:
    explicit TExerMultiCheckModel(const TRectF& ARegion);
    ~TExerMultiCheckModel() override;

    // Rows past this many are not read (one log line).
    static constexpr int32_t kMaxRows = 10000;

    // Replaces header and rows; esDoing (hints taken stay).
    void SetDataText(const QString& AText);
    int32_t Count() const { return int32_t(FData.size()); }
    TExerMultiCheckItem* GetItem(int32_t Index) const;
    const QStringList& Header() const { return FHeader; }
    int32_t CurrentItem() const { return FCurItem; }

    // View units: a press on a cell presses it; one on a sentence makes the
    // row current. Nothing outside esDoing.
    void MouseDown(TShiftState Shift, float x, float y);
    void ChangeOrigin(int32_t Delta);

    float HeaderHeight() const { return FHeaderHeight; }
    float SentenceWidth() const { return FSentenceWidth; }
    int32_t ColumnWidth() const { return FColumnWidth; }
    // The rendered header band (null without titles).
    const TBitmap* HeaderBitmap() const { return FHeaderBitmap.get(); }
    // Copied in; runs FontChanged.
    const TFont& HeaderFont() const { return FHeaderFont; }
    void SetHeaderFont(const TFont& Value) { FHeaderFont.Assign(Value); }
    TColor HeaderTextColor() const { return FHeaderTextColor; }
    void SetHeaderTextColor(TColor Value);
    TColor HeaderColor() const { return FHeaderColor; }
    void SetHeaderColor(TColor Value);
    int32_t ItemDistance() const { return FItemDis; }
    void SetItemDistance(int32_t Value);
    // Frames 0 empty, 1 ticked, 2 crossed, 3 a wrong row (not owned).
    TDEXImage* BitmapCheck() const { return FCheckBitmap; }
    void SetBitmapCheck(TDEXImage* Value);
    // Frames 0 not chosen, 1 chosen, 2 a wrong row (not owned).
    TDEXImage* BitmapQA() const { return FQABitmap; }
    void SetBitmapQA(TDEXImage* Value);
    TColor NumberColor() const { return FNumColor; }
    void SetNumberColor(TColor Value);
    bool DisplayLine() const { return FDisplayLine; }
    void SetDisplayLine(bool Value);
    TColor LineColor() const { return FLineColor; }
    void SetLineColor(TColor Value);
    TColor HighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor Value) { FHighlightColor = Value; }
    // Rows read from now on press in this style; drawing follows it at once.
    TExerciseMultiCheckStyle Style() const { return FStyle; }
    void SetStyle(TExerciseMultiCheckStyle Value) { FStyle = Value; }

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

protected:
    void FontChanged() override;

private:
    // The box picture of the model's style, or null.
    TDEXImage* BoxPicture() const;
    TSizeF BoxSize() const;
    void LayoutHeader();
    void RenderHeader();
    void SetCurrent(int32_t Index);

    float FHeaderHeight = 16;
    QStringList FHeader;
    TFont FHeaderFont;
    TColor FHeaderTextColor = 16777215;
    TColor FHeaderColor = 6316128;
    std::unique_ptr<TBitmap> FHeaderBitmap;
    int32_t FColumnWidth = 30;
    float FSentenceWidth = 100;
    int32_t FItemDis = 2;
    std::vector<std::unique_ptr<TExerMultiCheckItem>> FData;
    int32_t FCurItem = -1;
    TDEXImage* FCheckBitmap = nullptr;
    TDEXImage* FQABitmap = nullptr;
    TColor FNumColor = 128;
    bool FDisplayLine = true;
    TColor FLineColor = 16763428;
    TColor FHighlightColor = 15914676;
    int32_t FIndent = 22;
    TExerciseMultiCheckStyle FStyle = TExerciseMultiCheckStyle::mcOptions;
};

} // namespace mirelo
