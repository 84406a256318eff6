#pragma once

// TVXObjFilling (kind 48): a gap-filling exercise (exercise/exer_filling.h) in
// a scene. It is a worksheet object (vx_exer_complex.h) whose model lays a
// marked-up text out into its picture; the gaps, text fields, pointer input,
// scores and the worksheet's codes and lines are the worksheet's. It adds the
// text and its style.
//
// The text travels in the property text as "Text:" with every CR LF written
// as the escape character (code 27), after the worksheet's lines and
// "ExerStyle:"; then "MinHeight:", "LabelColor:", "TitleColor:" and
// "ExplainColor:" (the bold colour). A text read from a scene file waits until
// the whole record was read (the object then has its size) and is laid out
// then; one still waiting is laid out before play. Scripts replace it at any
// time with code 267, which starts the exercise afresh.
//
// Without a text the object shows the "Filling Exercise" placeholder, in play
// as in design.
//
// User-interface thread only.

#include "objects/exercise/vx_exer_complex.h"

namespace mirelo {

class TExerFillingModel;

class TVXObjFilling : public TVXObjCustomComplex {
public:
    TVXObjFilling();
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void CopyFrom(const TVXObjBase& source) override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void BeforePlay() override;
    std::unique_ptr<TExerciseModel> CreateModel() override;
    void RefreshContent() override;

    TExerFillingModel* FillingModel() const;
    // A new text: the exercise starts afresh.
    void SetDataText(const QString& text);
    QString DataText() const;
    // The property text's form: escape characters for line breaks.
    QString StoredText() const;
    void SetStoredText(const QString& value);
    uint8_t ExerciseStyle() const;
    void SetExerciseStyle(int32_t value);
    int32_t MinimumLineHeight() const;
    void SetMinimumLineHeight(int32_t value);
    uint32_t LabelColor() const;
    void SetLabelColor(uint32_t value);
    uint32_t TitleColor() const;
    void SetTitleColor(uint32_t value);
    uint32_t BoldColor() const;
    void SetBoldColor(uint32_t value);

    // The text read from the property text, waiting to be laid out.
    QString FOrgText;
};

} // namespace mirelo
