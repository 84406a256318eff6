#pragma once

// TExerFillingModel: the gap-filling exercise. A marked-up text is laid out
// line by line into the worksheet picture (pages of whole lines, each a strip
// of the picture), and every blank of the text becomes a worksheet item at the
// place the layout gave it: a gap to type into, or a tick box, an option box,
// or a sentence box with a correction gap that shows while the box is crossed.
// From then on the worksheet does the rest: drawing, input, hints, answers and
// scores.
//
// Markup (outside a blank):
//   #answer#   a blank; "\" separates accepted alternatives
//   space      ends a word          CR  ends the line (LF is ignored)
//   TAB        the next stop of 48 units
//   ~label~    a label, right-aligned in a column left of the text (or inline)
//   `title`    a title at the left edge, in the title font and colour
//   [bold]     bold in the title colour      (text)  in the bold colour
//   {under}    underlined                    _       italic on or off
//   |          the text goes to the left edge until the end of the line
// Inside a blank the font marks and "|" still act and stay part of the answer.
//
// The picture is laid out lazily (at the next UpdateControl or drawing) and
// given up while the model is hidden. Laid-out pages are held to one strip
// set's picture budget; text past it is placed but not drawn.
//
// User-interface thread only.

#include "exercise/exer_complex.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace mirelo {

class TDibFont;

enum class TExerciseFillingType : uint8_t {
    efsNormal = 0, // a gap as wide as its answer
    efsNormalEx = 1, // gaps as wide as the widest
    efsRepair = 2, // a sentence box and a correction gap
    efsCheck = 3, // a tick box
    efsOption = 4, // option boxes, two to a group
    efs3States = 5, // a tick box of three states
    efsBlank = 6, // a gap to 20 units before the right edge
};

// One piece of a marked-up text, as the layout takes them.
struct TFillingRun {
    enum class TKind : uint8_t { Word, Tab, NewLine, Label, Title, Bar, Blank };
    // The font and colour a word is drawn in.
    enum class TFont : uint8_t { Normal = 0, Title = 1, Label = 2, Bold = 3, Italic = 4, Underline = 5 };
    enum class TColour : uint8_t { Text, Title, Bold, Label };

    TKind Kind = TKind::Word;
    // A word with the blank that ends it, a label's or a title's text, or what
    // a blank shows when it is measured.
    QString Text;
    // A blank's answer: every character above code 31 between its marks.
    QString Answer;
    TFont Font = TFont::Normal;
    TColour Colour = TColour::Text;
};

// The pieces of a marked-up text, in order.
std::vector<TFillingRun> ParseFillingText(const QString& AText);

class TExerFillingModel : public TExerComplexModel {
public:
    explicit TExerFillingModel(const TRectF& ARegion);
    ~TExerFillingModel() override;

    // Blanks past this many in one text are not made (one log line).
    static constexpr int32_t kMaxBlanks = 10000;

    // Replaces the text: the items are made at once (placed by the next
    // layout), no hints taken, esDoing.
    void SetDataText(const QString& AText);
    const QString& Text() const { return FText; }

    TExerciseFillingType Style() const { return FStyle; }
    // Also sets ExerciseStyle and the worksheet options of the style.
    void SetStyle(TExerciseFillingType Value);
    uint8_t ExerciseStyle() const { return FExerStyle; }
    void SetExerciseStyle(uint8_t Value);

    // The texts of the one-line gaps, each followed by CR LF.
    QString GetEditContents() const;
    // Line i goes to item i when it is a one-line gap; then Refresh.
    void SetEditContents(const QString& st);

    // The line height of the last layout, units.
    int32_t LineHeight() const { return FLineHeight; }
    int32_t Indent() const { return FIndent; }
    float LineMultiply() const { return FLineHeightMultiply; }
    void SetLineMultiply(float Value) { FLineHeightMultiply = Value; }
    int32_t MinimumLineHeight() const { return FMinLineHeight; }
    void SetMinimumLineHeight(int32_t Value) { FMinLineHeight = Value; }
    const QString& IndentFontname() const { return FIndentFontname; }
    void SetIndentFontname(const QString& Value) { FIndentFontname = Value; }
    const QString& TitleFontname() const { return FTitleFontname; }
    void SetTitleFontname(const QString& Value) { FTitleFontname = Value; }
    bool EnableIndent() const { return FEnableIndent; }
    void SetEnableIndent(bool Value) { FEnableIndent = Value; }
    TColor LabelColor() const { return FNumberColor; }
    void SetLabelColor(TColor Value) { FNumberColor = Value; }
    TColor TitleColor() const { return FRedColor; }
    void SetTitleColor(TColor Value) { FRedColor = Value; }
    TColor BoldColor() const { return FBlueColor; }
    void SetBoldColor(TColor Value) { FBlueColor = Value; }
    // A new colour also recolours the dots of the gaps there are.
    void SetDotColor(TColor Value) override;

    void UpdateControl() override;
    void DrawControl(TDibCanvas& ACanvas) override;
    void PrepareContext() override;
    int32_t GetExerciseHeight() const override;
    int32_t GetExerciseWidth() const override;

protected:
    void FontChanged() override;
    void VisibleChanged() override;

private:
    // The width a blank takes, units.
    int32_t BlankWidth(TDibCanvas& ACanvas, const QString& AText) const;
    void SelectFont(TDibCanvas& ACanvas, TFillingRun::TFont AFont) const;
    void MeasureLines(TDibCanvas& ACanvas);
    void LayoutText();
    void MakeDibFonts(float AScale);
    void ReleaseDibFonts();
    void AddBlank(const QString& AAnswer);
    // The picture heights of the box styles' pictures (16 without one).
    TDEXImage* BoxPicture() const;

    uint8_t FExerStyle = 0;
    TExerciseFillingType FStyle = TExerciseFillingType::efsNormal;
    QString FText;
    std::vector<TFillingRun> FRuns;
    int32_t FLineHeight = 18;
    float FLineHeightMultiply = 1;
    int32_t FMinLineHeight = 0;
    int32_t FIndent = 50;
    float FBaseline = 0;
    int32_t FMaxWidth = 0;
    QString FIndentFontname = QStringLiteral("Arial");
    QString FTitleFontname = QStringLiteral("Arial");
    TDibFont* FIndentFont = nullptr;
    TDibFont* FTitleFont = nullptr;
    TColor FNumberColor = 0x00FFA100;
    TColor FRedColor = 0x00162292;
    TColor FBlueColor = 0x009C5E22;
    bool FEnableIndent = true;
    bool FPictureRefused = false;
};

} // namespace mirelo
