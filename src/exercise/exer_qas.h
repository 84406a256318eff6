#pragma once

// TQAExerciseModel: the multiple-choice exercise. A vertical list of numbered
// questions, each with a text and its answers, one of them right. The learner
// picks one answer per question by tapping its check picture; Done marks every
// pick right or wrong and scores; Answer shows the right answers; Hint shows
// the right answer of the question last touched; ReDo starts over.
//
// Each question is laid out once into a cached picture; drawing only copies
// the pictures of the questions in view and draws the check pictures over
// them. Changes lay the exercise out 25 ms after the last of them (one layout
// for a burst); FlushLayout does a waiting layout at once.
//
// Exercise text (SetDataText): segments each ended by "\", taken in threes:
// the question, the number of the right answer (from 1; 0 when not a number),
// and the answers one per line:
//     "Where do fish live?\2\in trees" CR LF "in water" CR LF "in the sky\"
// A last segment without its "\" is ignored.

#include "exercise/exercise_model.h"
#include "graphics/picture_budget.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TBitmap;
class TDEXImage;
class TQAExerciseModel;
class TTimer;

class TQAAnswerItem : public TObject {
public:
    explicit TQAAnswerItem(const QString& AText)
        : Content(AText)
    {
    }

    QString Content;
    float Width = 0; // measured text width
    float TextHeight = 0; // height of the drawn text
    TRectF Region; // the answer's line, exercise units
    TRectF CheckRegion; // where a tap picks it (set when drawn)
};

class TQAQuestionItem : public TObject {
public:
    explicit TQAQuestionItem(TQAExerciseModel& AParent);
    ~TQAQuestionItem() override;

    // Answers past this many in one question are not taken.
    static constexpr int32_t kMaxAnswers = 100;

    void SetQuestion(const QString& AQues) { Question = AQues; }
    // Clears the answers, Correct := AAns, then one answer per non-empty line
    // of ABuf (CR and LF at both ends removed first).
    void SetAnswers(const QString& ABuf, uint16_t AAns);
    void AddAnswerItem(const QString& AAns);
    // Keeps a copy of the picture (shown beside the question); BitmapScale
    // pixels per unit.
    void AddPicture(const TBitmap& APic, float ABitmapScale = 1);
    // Lays the question out from its top y; answers its height.
    float CalcRect(TDibCanvas& ACanvas, float y, int32_t AIndent, int32_t AWidth);
    // Renders the question into its cached picture.
    void Render(TDibCanvas& ACanvas, int32_t AIndent);
    // The cached picture and the check pictures, at the model's scroll offset.
    void Draw(TDibCanvas& ACanvas, int32_t AIndent);
    // True with Rt := that answer's check area when (x, y) (exercise units)
    // lies in one; the first such answer becomes the pick.
    bool MouseDown(float x, float y, TRectF& Rt);
    // The pick is the right answer; sets IsWrong otherwise.
    bool IsCorrect();
    // The right answer becomes the pick.
    void Hint();

    const TBitmap* CachePicture() const { return FCacheBm.get(); }
    void ClearCache();
    bool Hinted() const { return FHinted; }
    int32_t AnswerCount() const { return int32_t(Answers.size()); }
    TQAAnswerItem* Answer(int32_t Index) const
    {
        return Index >= 0 && Index < AnswerCount() ? Answers[size_t(Index)].get() : nullptr;
    }

    int32_t FSize = 0;
    // Minimum line height of an answer.
    int32_t FHeight = 16;
    QString Question;
    std::vector<std::unique_ptr<TQAAnswerItem>> Answers;
    uint16_t Correct = 0; // the right answer, from 1; 0: none
    int32_t CurrentSelect = -1; // the pick, from 0; -1 none
    TRectF Region; // the question's block, exercise units
    bool IsWrong = false;
    int32_t ItemIndex = 0; // the number shown before the question
    TQAExerciseModel& Parent;

private:
    friend class TQAExerciseModel;
    bool FHinted = false;
    std::unique_ptr<TBitmap> FPic;
    float FPicScale = 1;
    std::unique_ptr<TBitmap> FCacheBm;
};

class TQAExerciseModel : public TExerciseModel {
public:
    explicit TQAExerciseModel(const TRectF& ARegion);
    ~TQAExerciseModel() override;

    // Questions past this many are not taken (one log line).
    static constexpr int32_t kMaxQuestions = 1000;
    // Bytes of cached question pictures one model keeps; past that, questions
    // out of view give theirs up and render again when they come into view.
    static constexpr int64_t kMaxCacheBytes = int64_t(96) * 1024 * 1024;

    // Replaces the questions by those of the exercise text; state esDoing, no
    // pick made yet.
    void SetDataText(const QString& AText);
    // Appends a question: AAns holds the answers as lines, Checked the right
    // one (from 1). Null when the exercise is full.
    TQAQuestionItem* AddItem(const QString& AQues, const QString& AAns, uint16_t Checked);
    // Picks the answer whose check area holds the view point; false in
    // esAnswered and esDone.
    bool MouseDown(float X, float Y, TShiftState Shift);
    TQAQuestionItem* GetItem(int32_t Index) const;
    int32_t Count() const { return int32_t(FData.size()); }
    // The questions at the top and at the bottom of the view; -1 when none.
    void GetItemsInView(int32_t& idxTop, int32_t& idxBottom) const;
    // Scrolls by Delta units.
    void ChangeOrigin(int32_t Delta);
    // A layout waiting for its timer runs now.
    void FlushLayout();
    // The question in which an answer was picked last; -1.
    int32_t CurrentItem() const { return FCurrentItem; }

    // An answer was picked since the text was set.
    bool Choosen() const { return FHasChoosen; }
    // Two columns of answers when they are short enough.
    bool AutoColumns() const { return FAutoColumns; }
    void SetAutoColumns(bool Value) { FAutoColumns = Value; }
    int32_t Indent() const { return FIndent; }
    void SetIndent(int32_t Value);
    // Kept for hosts; the drawing does not consult it.
    bool UseFormatText() const { return FUseFormatText; }
    void SetUseFormatText(bool Value);
    // Frames 0 not picked, 1 picked, 2 picked and wrong (not owned).
    TDEXImage* CheckBitmap() const { return FCheckBitmap; }
    void SetCheckBitmap(TDEXImage* Value);
    int32_t NumberWidth() const { return FNumWidth; }
    void SetNumberWidth(int32_t Value);
    TColor NumberColor() const { return FNumberColor; }
    void SetNumberColor(TColor Value);
    TColor LineColor() const { return FLineColor; }
    void SetLineColor(TColor Value);
    int32_t StartNumber() const { return FStartNumber; }
    void SetStartNumber(int32_t Value);
    // Number a question even when it is the only one.
    bool AlwaysShowNumber() const { return FAlwaysShowNumber; }
    void SetAlwaysShowNumber(bool Value);
    float LineHeight() const { return FLineHeight; }
    // Bytes of the cached question pictures now held.
    int64_t CachedPictureBytes() const { return FCacheBudget.Used(); }

    // The scroll position changed.
    TNotifyEvent OnTopChange;
    // A host measures (and then draws) the question and answer texts.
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
    void RequestChanged() override;

private:
    friend class TQAQuestionItem;
    void Relayout();
    // Counts a cached picture of w x h pixels for keep, giving up the pictures
    // of the other questions out of view when the budget would be passed;
    // false when it still does not fit.
    bool ReserveCache(int32_t w, int32_t h, const TQAQuestionItem* keep);
    void ReleaseCache(const TBitmap& picture) { FCacheBudget.Give(picture.Width(), picture.Height()); }
    bool InView(const TQAQuestionItem& q) const;

    std::unique_ptr<TTimer> FWaitUpdate;
    bool FAutoColumns = true;
    TColor FNumberColor = 0x0295BC;
    TColor FLineColor = 0x909090;
    int32_t FStartNumber = 1;
    float FLineHeight = 0;
    int32_t FMaxHeight = 0;
    int32_t FNumWidth = 25;
    int32_t FIndent = 50;
    std::vector<std::unique_ptr<TQAQuestionItem>> FData;
    int32_t FCurrentItem = -1;
    TDEXImage* FCheckBitmap = nullptr;
    bool FHasChoosen = false;
    bool FUseFormatText = true;
    bool FAlwaysShowNumber = false;
    TPictureBudget FCacheBudget { kMaxCacheBytes };
    bool FLayoutPending = false;
};

} // namespace mirelo
