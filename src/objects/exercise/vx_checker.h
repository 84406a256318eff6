#pragma once

// TVXObjChecker (kind 51): the status-checking exercise
// (exercise/exer_checker.h) in a scene. Each row has a status box that steps
// on every tap (two states, or three with ThreeStates); the boxes are the
// scene's check pictures. Scripts add rows one at a time through NewItem
// (164): "status\sentence", or a sentence alone expecting status 1.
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
class TExerciseCheckerModel;

class TVXObjChecker : public TVXObjExercise {
public:
    TVXObjChecker();
    ~TVXObjChecker() override;
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void CopyFrom(const TVXObjBase& source) override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void BeforePlay() override;
    void VScroll(int32_t dy) override;
    bool MouseMove(float x, float y) override;
    bool MouseWheel(int32_t delta, float x, float y) override;
    std::unique_ptr<TExerciseModel> CreateModel() override;
    void OriginChanged() override;
    void ClickAt(float x, float y) override;
    void RefreshContent() override;

    TExerciseCheckerModel& Checker() const;
    void SetDataText(const QString& text);
    void AddItem(const QString& line, uint8_t answer);
    void AddPicItem(std::unique_ptr<TBitmap> picture, uint8_t answer);
    // NewItem: "status\sentence" (a status that does not read counts 1), or
    // the sentence alone expecting 1; a blank text adds nothing.
    void NewItem(const QString& text);
    // A new value sets the model's StatusNumber to 3 (on) or 2 (off).
    void SetThreeStates(bool value);
    void SetOnMeasureItem(TExerciseMeasureItem handler);
    void SetOnDrawItem(TExerciseDrawItem handler);

    QString FOrgText;
    bool FThreeStates = false;

private:
    TExerciseMeasureItem FOnMeasureItem;
    TExerciseDrawItem FOnDrawItem;
};

} // namespace mirelo
