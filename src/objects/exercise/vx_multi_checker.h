#pragma once

// TVXObjMultiChecker (kind 52): the multi-check grid (exercise/exer_multi_checks.h)
// in a scene. CheckMode picks the boxes: 0 ticks and crosses, 1 one option
// per row (the start), 2 three-state boxes; the header band's font and
// colours are settings of their own. Every tap that changes a box runs the
// OnChanged script.
//
// User-interface thread only.

#include "engine/vx_factory.h"
#include "exercise/exercise_model.h"
#include "objects/exercise/vx_exercise.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace mirelo {

class TExerMultiCheckModel;

class TVXObjMultiChecker : public TVXObjExercise {
public:
    TVXObjMultiChecker();
    ~TVXObjMultiChecker() override;
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void CopyFrom(const TVXObjBase& source) override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void BeforePlay() override;
    void VScroll(int32_t dy) override;
    bool MouseWheel(int32_t delta, float x, float y) override;
    std::unique_ptr<TExerciseModel> CreateModel() override;
    void OriginChanged() override;
    void ClickAt(float x, float y) override;
    void RefreshContent() override;

    TExerMultiCheckModel& Grid() const;
    void SetDataText(const QString& text);
    // A new mode sets the model's style and redraws.
    void SetCheckMode(uint8_t value);
    QString HeaderFontName() const;
    void SetHeaderFontName(const QString& value);
    float HeaderFontSize() const;
    void SetHeaderFontSize(float value);
    bool HeaderFontBold() const;
    // Exactly bold or exactly plain.
    void SetHeaderFontBold(bool value);
    void SetOnMeasureItem(TExerciseMeasureItem handler);
    void SetOnDrawItem(TExerciseDrawItem handler);

    QString FOrgText;
    uint8_t FCheckMode = 1;

private:
    TExerciseMeasureItem FOnMeasureItem;
    TExerciseDrawItem FOnDrawItem;
};

} // namespace mirelo
