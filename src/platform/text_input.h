#pragma once

// ITextInput: what a text-entry control of the control tree offers to code
// that edits its text from outside, such as the on-screen keyboard: the text,
// the caret and the selection, the characters the control accepts, and a way
// to replace text and caret at once.
//
// Positions count UTF-16 code units: 0 is before the first one, the text's
// length after the last one.

#include <QString>

#include <cstdint>

namespace mirelo {

class ITextInput {
public:
    virtual ~ITextInput() = default;

    virtual QString InputText() const = 0;
    // 0 .. length of the text.
    virtual int32_t InputCaret() const = 0;
    // The selected range; SelLength 0 when nothing is selected.
    virtual int32_t InputSelStart() const = 0;
    virtual int32_t InputSelLength() const = 0;
    // The characters the control accepts; empty accepts every character.
    virtual QString InputFilterChar() const { return {}; }
    // Replaces the text, puts the caret at caret (at most the text's length),
    // clears the selection and shows the change.
    virtual void SetInputText(const QString& text, int32_t caret) = 0;
};

} // namespace mirelo
