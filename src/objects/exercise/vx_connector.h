#pragma once

// TVXObjConnector (kind 53): the matching exercise (exercise/exer_matcher.h)
// in a scene. The learner drags a line from the knob of a left item to the
// knob of a right item; the knobs are the scene's connection pictures. Every
// new join runs the OnChanged script.
//
// User-interface thread only.

#include "engine/vx_factory.h"
#include "exercise/exercise_model.h"
#include "objects/exercise/vx_exercise.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace mirelo {

class TBitmap;
class TExerciseMatcherModel;

class TVXObjConnector : public TVXObjExercise {
public:
    TVXObjConnector();
    ~TVXObjConnector() override;
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void VScroll(int32_t dy) override;
    bool MouseMove(float x, float y) override;
    bool MouseDown(float x, float y) override;
    bool MouseUp(float x, float y, TMouseGestureInfo& gesture) override;
    bool MouseWheel(int32_t delta, float x, float y) override;
    std::unique_ptr<TExerciseModel> CreateModel() override;
    void OriginChanged() override;
    void RefreshContent() override;

    TExerciseMatcherModel& Matcher() const;
    void SetDataText(const QString& text);
    void Shuffle();
    void AddLeftItem(const QString& text, uint16_t answer);
    void AddRightItem(const QString& text);
    void AddLeftPicItem(const TBitmap& picture, uint16_t answer);
    void AddRighPictItem(const TBitmap& picture);
    // Below 0 gives 0, 1 to 79 give 80.
    void SetFixedLeftWidth(int32_t value);
    void SetFixedRightWidth(int32_t value);
    // The low word the fixed left width, the high word the right one.
    void SetOption(uint32_t value);
    void SetOnMeasureItem(TExerciseMeasureItem handler);
    void SetOnDrawItem(TExerciseDrawItem handler);

    QString FOrgText;

private:
    TExerciseMeasureItem FOnMeasureItem;
    TExerciseDrawItem FOnDrawItem;
};

} // namespace mirelo
