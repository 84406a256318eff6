#pragma once

// The main window's three on-screen keyboards (upper case, lower case,
// numbers). Each key carries an identifier: the character it types, "#8"
// for Backspace, "#13" for Enter, "^" for switching between the two letter
// keyboards. A key reports its identifier with its rectangle through
// OnHottrack, at the press when MouseDownHottrack is set, else at the click;
// the window turns the identifier into a key press for the scene
// (KeyboardKeyAction). The keys are the on-screen keyboard's own self-drawn
// keys (engine/krv_keyboard.h) and never take the focus.
//
// Geometry: the rows of a keyboard share its width by the units of their keys;
// the keys are laid out again for the keyboard's size on every resize (and by
// RefreshContent).

#include "platform/control.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace mirelo {

class TKRVKey;

// What pressing a key of that identifier does.
struct TKeyboardKeyAction {
    enum class TKind { None, Char, SwitchCase };
    TKind Kind = TKind::None;
    QChar Char; // the character sent for Char
    friend bool operator==(const TKeyboardKeyAction&, const TKeyboardKeyAction&) = default;
};

// "" nothing; "#8" the character 8 (Backspace); "#13" the character 13
// (Enter); "^" switches the letter keyboards; any other identifier its first
// character.
TKeyboardKeyAction KeyboardKeyAction(const QString& id);

class TShellKeyboard : public TControl {
public:
    enum class TKind { Upper, Lower, Number };
    // Designed sizes.
    static constexpr float LetterWidth = 810;
    static constexpr float LetterHeight = 233;
    static constexpr float NumberWidth = 604;
    static constexpr float NumberHeight = 50;
    static constexpr TAlphaColor BackColor = 0xFF000A14u;

    TShellKeyboard(TKind kind, TComponent* owner = nullptr);
    ~TShellKeyboard() override;

    TKind Kind() const { return FKind; }
    // Report keys at the press instead of the click.
    bool MouseDownHottrack = false;
    std::function<void(TObject* Sender, const TRectF& ARect, const QString& ID)> OnHottrack;

    // Lays the keys out again for the keyboard's size and repaints.
    void RefreshContent();
    // The keys, row by row; the key of an identifier (null when none).
    const std::vector<TKRVKey*>& Keys() const { return FKeys; }
    TKRVKey* KeyOfID(const QString& id) const;
    // A key's identifier.
    static QString KeyID(const TKRVKey& key);

protected:
    void Paint(TCanvas& canvas) override;
    void Resize() override;

private:
    struct TKeySpec {
        QString ID;
        float Units = 1;
    };
    static std::vector<std::vector<TKeySpec>> Rows(TKind kind);
    void Report(TKRVKey* key);

    TKind FKind;
    std::vector<std::vector<TKeySpec>> FRows;
    std::vector<TKRVKey*> FKeys; // children, in row order
};

} // namespace mirelo
