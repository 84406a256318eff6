#pragma once

// TExerciseArrangerModel: the exercise in which the learner puts shuffled lines
// back in order. Each line is one item of a list model; the item's Data is the
// line's target (its 1-based position in the right order, 0 for none), and the
// numbers in front of the lines are the positions.
//
// The learner taps a line to select it, taps it again to pick it up (the host
// shows a drag picture, and the other lines show the red arrow), and taps the
// line whose place it should take. Hint moves the selected line to its place,
// Done scores the order, Answer shows the right order, ReDo shuffles again;
// each of them first puts a lifted line down where it was, as a tap beside
// the lines does, so a lift never outlives the move it was made for.
// No colour marks the lines after Done or Answer: a host shows the score
// itself.
//
// Exercise text (SetDataBuffer): the lines, one per line of the text (empty
// lines dropped), optionally followed by "\" and a comma list of targets:
//     first line<CR LF>second line<CR LF>third line\<CR LF>2,3,1
// says the first line belongs in position 2, the second in 3, the third in 1.
// Without the list the text's order is the right one.

#include "exercise/exer_list.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace mirelo {

namespace platform {
class TRandom;
}

// The host shows Bitmap (BitmapScale pixels per unit) with its left edge dx
// units right of the exercise's left edge and its vertical middle dy units
// below its top; the handler owns the picture.
using TExerArrangerCreateDragger
    = std::function<void(TObject* Sender, float dx, float dy, std::unique_ptr<TBitmap> Bitmap, float BitmapScale)>;

class TExerciseArrangerModel : public TKRVListModel {
public:
    explicit TExerciseArrangerModel(const TRectF& ARegion);
    ~TExerciseArrangerModel() override;

    // Lines beyond this many are not read (one log line).
    static constexpr int32_t kMaxLines = 1000;

    // The colours a host may give lines in place, revealed and out of place;
    // stored only, the list draws every line in its own text colour.
    void SetTextColors(TColor Normal, TColor Answer, TColor Wrong);
    TColor NormalColor() const { return FNormalColor; }
    TColor AnswerColor() const { return FAnswerColor; }
    TColor WrongColor() const { return FWrongColor; }
    // Adds the lines of the exercise text to those already in the list and
    // sets the targets of the whole list; shuffles when AutoShuffle. A text that
    // is empty once blanks, CR and LF at its end are removed changes nothing.
    void SetDataBuffer(const QString& AText);
    // Mixes the lines (not a derangement: a line may keep its place), never
    // into the right order when there is another: two lines change places.
    void Shuffle();
    // The drag picture of a line; null when the index is out of range.
    std::unique_ptr<TBitmap> CreateItemBitmap(int32_t itemIndex);

    // The number of the first position.
    int32_t StartNumber() const { return FStartAt; }
    void SetStartNumber(int32_t Value) { FStartAt = Value; }
    bool AutoShuffle() const { return FAutoShuffle; }
    void SetAutoShuffle(bool Value) { FAutoShuffle = Value; }
    // The picked-up line, -1 when none.
    int32_t CurrentDrag() const { return FCurrentDrag; }
    bool Arranging() const { return FArranging; }
    // The shuffles draw from this source (not owned); null: the process-wide one.
    void SetRandom(platform::TRandom* Value) { FRandom = Value; }

    TExerArrangerCreateDragger OnCreateDragger;
    TNotifyEvent OnHideDragger;

    void DoTapped(TShiftState Shift, float X, float Y) override;
    void Hint() override;
    void ReDo() override;
    float Done() override;
    void Answer() override;
    // Item i gets Number i + StartNumber.
    void Renumbering() override;
    void DrawNumber(TDibCanvas& ACanvas, TKRVListItem& p) override;

private:
    // Mixes found in the right order before the list is turned instead.
    static constexpr int32_t kMaxRemixes = 4;

    platform::TRandom& Random() const;
    // One pass of the mix: each place in turn gives its line to another place.
    void MixOnce();
    // Every line with a target stands at it (and one line at least has one).
    bool InAnswerOrder() const;
    void HideDragger();
    // Puts a lifted line down where it was (the selection stays): the drag
    // picture hidden, the numbers shown again. Nothing when none is lifted.
    void PutDownLifted();

    TColor FNormalColor = 0x02945000;
    TColor FAnswerColor = 0x028000A6;
    TColor FWrongColor = 0x020000D0;
    int32_t FStartAt = 1;
    bool FAutoShuffle = true;
    int32_t FCurrentDrag = -1;
    bool FArranging = false;
    platform::TRandom* FRandom = nullptr;
};

} // namespace mirelo
