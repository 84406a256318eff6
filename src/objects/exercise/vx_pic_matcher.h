#pragma once

// TVXObjPicMatcher (kind 54): a picture-matching exercise
// (exercise/exer_pic_matcher.h) in a scene - buttons the learner drags into
// the boxes of a worksheet picture. A click on a button keeps its text
// (ClickedText, code 307) and runs the custom script "OnButtonClicked"
// (number 2, $Text); a drop into a box the button was not in runs
// "OnButtonAttached" (number 3). Both then reach outside handlers (the
// exercise holder sets them).
//
// Property text after the worksheet's lines: "CheckMode:", "HighColor:",
// "ConnectColor:", "AutoShuffle:", "ButtonColor:", "ButtonOutline:",
// "ShowText:". The exercise data moves through code 115 (script data handles)
// and the data operations.
//
// User-interface thread only.

#include "exercise/exer_pic_matcher.h"
#include "objects/exercise/vx_exer_complex.h"

namespace mirelo {

class TVXObjPicMatcher : public TVXObjCustomComplex {
public:
    TVXObjPicMatcher();
    ~TVXObjPicMatcher() override;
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
    // Pointer codes 1, 2 and 4 (a button, not a gap) take the move.
    bool ModelMouseMove(float x, float y) override;

    TExerPicMatchModel* PicMatchModel() const;
    const QString& ClickText() const { return FClickText; }
    uint32_t ButtonColor() const;
    void SetButtonColor(uint32_t value);
    uint32_t ButtonOutline() const;
    void SetButtonOutline(uint32_t value);
    bool ShowText() const;
    void SetShowText(bool value);

    // Heard after the scripts.
    TExerPicMatchButtonClick FOnClick;
    TVXObjNotifyEvent FOnAttached;

protected:
    void WireModel() override;

private:
    void ButtonClicked(const QString& text);
    void ButtonAttached();

    QString FClickText;
    std::unique_ptr<TMacroList> macroButtonClick;
    std::unique_ptr<TMacroList> macroButtonAttached;
};

} // namespace mirelo
