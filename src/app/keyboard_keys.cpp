/*
 * Turns a keyboard item's identifier into its action; an empty identifier gives None.
 */
#include "app/keyboard_keys.h"

namespace mirelo {

TKeyboardKeyAction KeyboardKeyAction(const QString& id)
{
    if (id.isEmpty())
        return {};
    if (id == QLatin1String("#8"))
        return { TKeyboardKeyAction::TKind::Char, QChar(8) };
    if (id == QLatin1String("#13"))
        return { TKeyboardKeyAction::TKind::Char, QChar(13) };
    if (id == QLatin1String("^"))
        return { TKeyboardKeyAction::TKind::SwitchCase, QChar() };
    // The identifier is non-empty here, so its first character exists.
    return { TKeyboardKeyAction::TKind::Char, id.at(0) };
}

} // namespace mirelo
