#pragma once

// TVXObjExerQA (kind 50): the multiple-choice exercise (exercise/exer_qas.h)
// in a scene. The exercise text is the object's stored content (the "Text"
// line of its property text, line breaks as the escape character 27); taps
// pick answers on the scene's option-box pictures, the wheel and Page Up,
// Page Down, Home, End, Up and Down scroll, and scripts reach the layout
// settings through property codes. Checking, hints, answers and scores come
// from the exercise object (Status 312, ResultMark 314). Answers always stand
// in one column.
//
// User-interface thread only.

#include "engine/vx_factory.h"
#include "exercise/exercise_model.h"
#include "objects/exercise/vx_exercise.h"

#include <QString>

namespace mirelo {

class TQAExerciseModel;
class TQAQuestionItem;

class TVXObjExerQA : public TVXObjExercise {
public:
    TVXObjExerQA();
    ~TVXObjExerQA() override;
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void CopyFrom(const TVXObjBase& source) override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void BeforePlay() override;
    void VScroll(int32_t dy) override;
    bool MouseDown(float x, float y) override;
    bool MouseWheel(int32_t delta, float x, float y) override;
    void KeyDown(uint16_t key, TShiftState shift) override;
    std::unique_ptr<TExerciseModel> CreateModel() override;
    void OriginChanged() override;
    void RefreshContent() override;

    TQAExerciseModel& QA() const;
    // Keeps the text and has the model read it.
    void SetDataText(const QString& text);
    TQAQuestionItem* AddItem(const QString& question, const QString& answers, uint16_t checked);
    TQAQuestionItem* GetItem(int32_t index) const;
    // A handler measures or draws the texts instead of the model (none: the
    // model does); it hears this object as the sender.
    void SetOnMeasureItem(TExerciseMeasureItem handler);
    void SetOnDrawItem(TExerciseDrawItem handler);

    QString FOrgText;
    TVXObjNotifyEvent FOnTopChange;

private:
    void HookModel();

    TExerciseMeasureItem FOnMeasureItem;
    TExerciseDrawItem FOnDrawItem;
};

} // namespace mirelo
