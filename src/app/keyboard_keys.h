#pragma once

// What a key of the main window's on-screen keyboards does. The keyboards are
// image maps from the resource package whose items carry identifiers: the
// character a key types, "#8" for Backspace, "#13" for Enter, "^" for
// switching between the two letter keyboards.

#include <QChar>
#include <QString>

namespace mirelo {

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

} // namespace mirelo
