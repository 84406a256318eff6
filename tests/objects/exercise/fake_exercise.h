#pragma once

// An exercise kind for the tests of the exercise object base: a model whose
// content is ContentHeight units tall (the origin scrolls along y within it),
// that paints its region in one colour, keeps the base scoring contract over
// Parts parts of which Right are right, and notes the calls it gets.

#include "engine/vx_factory.h"
#include "exercise/exercise_model.h"
#include "graphics/dib_canvas.h"
#include "objects/exercise/vx_exercise.h"

#include <algorithm>
#include <memory>

namespace mirelo::testing {

class TFakeExerciseModel : public TExerciseModel {
public:
    explicit TFakeExerciseModel(const TRectF& region)
        : TExerciseModel(region)
    {
    }

    void SetOrigin(TPointF value) override
    {
        value.X = 0;
        value.Y = std::clamp(value.Y, 0.0f, float(std::max(0, ContentHeight - int32_t(Height()))));
        if (value == FOrigin)
            return;
        FOrigin = value;
        DoRefreshEvent();
        DoOriginChanged();
    }
    void UpdateScrollbar() override
    {
        if (OnScrollbarUpdate)
            OnScrollbarUpdate(this, std::max(0, ContentHeight - int32_t(Height())), int32_t(FOrigin.Y), true);
    }
    void DrawControl(TDibCanvas& canvas) override
    {
        ++Draws;
        canvas.FillRect({0, 0, Width(), Height()}, Paint, 1);
    }
    int32_t GetExerciseHeight() const override { return ContentHeight; }
    void UpdateControl() override { ++Updates; }
    void Hint() override
    {
        if (CanHint())
            ++FHintCount;
    }
    void ReDo() override
    {
        FHintCount = 0;
        FState = TExerciseState::esDoing;
    }
    float Done() override
    {
        FState = TExerciseState::esDone;
        return float(Right - FHintCount) / float(Parts);
    }
    void Answer() override { FState = TExerciseState::esAnswered; }
    // The learner changed something.
    void Touch() { Changed(); }

    int32_t ContentHeight = 0;
    TColor Paint = 0x00336699; // $00BBGGRR
    int32_t Parts = 4;
    int32_t Right = 3;
    int32_t Draws = 0;
    int32_t Updates = 0;
};

class TFakeExercise : public TVXObjExercise {
public:
    static constexpr uint8_t KindCode = 201;

    TFakeExercise()
    {
        FStyle = KindCode;
        InitExercise();
    }
    static TVXKindInfo KindInfo()
    {
        return VXKinds::KindOf<TFakeExercise>(KindCode, QStringLiteral("TFakeExercise"));
    }
    std::unique_ptr<TExerciseModel> CreateModel() override
    {
        return std::make_unique<TFakeExerciseModel>(TRectF {0, 0, float(FWidth), float(FHeight)});
    }
    void ClickAt(float x, float y) override
    {
        Taps.push_back({x, y});
        TVXObjExercise::ClickAt(x, y);
    }
    TFakeExerciseModel& Fake() const { return static_cast<TFakeExerciseModel&>(*FModel); }

    std::vector<TPointF> Taps;
};

} // namespace mirelo::testing
