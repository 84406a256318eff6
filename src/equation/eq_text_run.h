#pragma once

// Text runs, the leaves of every equation: a piece of text measured and drawn
// with the canvas font.
// - TEQSimpleExpression (code 1): the plain run, the only element hit tests return;
// - TEQSimpleValue (code 21): a run with a line along the top of its box;
// - TEQSimpleAngle (code 19): a run under a wide angle mark.
// None has child rows. Stored after the element header: the text (stream or
// buffer string, or a string field with characters above 255 escaped), and for
// TEQSimpleValue its style as a signed 32-bit value or number field.

#include "equation/equation.h"

namespace mirelo {

class TEQSimpleExpression : public TEquationItem {
public:
    TEQSimpleExpression();
    explicit TEQSimpleExpression(const QString& AText);

    void Reset() override;
    QString ExpressionText() const override { return FExpr; }
    // Stores the display form (typographic apostrophes and dashes).
    void AssignExpression(const QString& Value) override;
    // A box of the text's width (two blanks for a blank text), one text line high,
    // its top BaselineLocal above the base point.
    void CalcRect(TDibCanvas* ACanvas) override;
    // The text centred in the box; a blank text raises the draw-region event.
    void DrawContent(TDibCanvas* ACanvas) override;
    // 12 + 2 x length + 6: two bytes more than the buffer form writes.
    int64_t GetObjectSize() const override;
    void Read(TEqStreamIn& In) override;
    void Write(TStream& Stream) const override;
    void LoadObj(TEqBufferIn& In) override;
    void SaveObj(TByteWriter& Out) override;
    void ExportObj(TEqTextOut& Out) const override;
    void ImportObj(TEqTextIn& In) override;

    // The text with blanks and control characters cut from both ends.
    static QString TrimBlanks(const QString& S);

protected:
    QString FExpr;
};

class TEQSimpleValue : public TEQSimpleExpression {
public:
    TEQSimpleValue();

    void Reset() override;
    void CalcRect(TDibCanvas* ACanvas) override;
    void DrawContent(TDibCanvas* ACanvas) override;
    int64_t GetObjectSize() const override;
    void Read(TEqStreamIn& In) override;
    void Write(TStream& Stream) const override;
    void LoadObj(TEqBufferIn& In) override;
    void SaveObj(TByteWriter& Out) override;
    void ExportObj(TEqTextOut& Out) const override;
    void ImportObj(TEqTextIn& In) override;

    // Stored with the run; layout and drawing do not use it.
    int32_t Style() const { return FStyle; }
    void SetStyle(int32_t Value) { FStyle = Value; Changed(); }

protected:
    int32_t FStyle = 1;
};

class TEQSimpleAngle : public TEQSimpleExpression {
public:
    TEQSimpleAngle();

    void Reset() override;
    // The plain run's box, raised by 0.65 of the angle mark's height and
    // widened by one spacing unit.
    void CalcRect(TDibCanvas* ACanvas) override;
    // The text centred in the enlarged box, then the mark over it.
    void DrawContent(TDibCanvas* ACanvas) override;
};

// The text field of a run in the text form: the escaped text, cut at a whole
// character (never inside an escape) when it would pass the field's limit; the
// cut is logged.
QString EqEscapedTextField(const QString& S);

} // namespace mirelo
