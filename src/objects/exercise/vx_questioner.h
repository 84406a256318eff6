#pragma once

// TVXObjQuestioner (kind 55): a questioner exercise (exercise/exer_questions.h)
// in a scene - a worksheet picture with numbered question buttons. A click on
// a button makes that question the current one (ItemIndex, code 165, counted
// from 1), runs the custom script "OnQuestion" (number 2) with $Index,
// $Question, $CurAnswer, $QuesSoundID and $Picture (always 0), and calls the
// outside handler (the exercise holder sets one). Scripts then read the
// question (326) and read and write its current answer (325), and check the
// exercise through the status commands.
//
// Property text after the worksheet's lines: "CheckMode:", "HighColor:",
// "ConnectColor:", "AutoShuffle:". The questioner data itself moves through
// code 115 (script data handles) and the data operations.
//
// User-interface thread only.

#include "exercise/exer_questions.h"
#include "objects/exercise/vx_exer_complex.h"

namespace mirelo {

class TVXObjQuestioner : public TVXObjCustomComplex {
public:
    TVXObjQuestioner();
    ~TVXObjQuestioner() override;
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void CopyFrom(const TVXObjBase& source) override;
    // The scene's shared wrong-answer picture goes to the model.
    void BeforePlay() override;
    void ClearMacros() override;
    uint16_t GetCustomMacroCount() const override;
    TMacroList* GetCustomMacroIndex(int32_t index) const override;
    QString GetCustomMacroName(int32_t index) const override;
    QString GetCustomMacroPrototype(int32_t index) const override;
    bool SetCustomMacro(int32_t index, std::unique_ptr<TMacroList> list) override;
    std::unique_ptr<TExerciseModel> CreateModel() override;
    void RefreshContent() override;
    // Pointer codes 1 to 4 (the buttons too) take the move.
    bool ModelMouseMove(float x, float y) override;

    TExerQuestionerModel* QuestionerModel() const;
    int32_t QuestionIndex() const { return FQuesIndex; }
    void SetQuestionIndex(int32_t value) { FQuesIndex = value; }
    // The question numbered QuestionIndex; empty without one.
    QString Question() const;
    QString CurrentAnswer() const;
    // Nothing without a current question.
    void SetCurrentAnswer(const QString& value);

    // Heard after the OnQuestion script.
    TExerQuestionClick FOnClick;

protected:
    void WireModel() override;

private:
    TExerQuestionItem* CurrentQuestion() const;
    void QuestionClicked(TExerQuestionItem* question);

    int32_t FQuesIndex = 0;
    std::unique_ptr<TMacroList> macroOnQuesClick;
};

} // namespace mirelo
