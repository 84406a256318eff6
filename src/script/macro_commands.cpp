/*
 * Builds the command table from the MIRELO_MACRO_COMMANDS rows and answers lookups by code and by
 * command word; word lookups go through a case-folded index built once, on first use.
 */
#include "script/macro_commands.h"

#include "engine/property_codes.h"

#include <QHash>

#include <array>

namespace mirelo {

namespace {

// The rows of MIRELO_MACRO_COMMANDS, entry i for code i (entry 0 is empty).
constexpr std::array<TMacroCommand, cmdEnd> kCommands = {
    TMacroCommand {},
#define MIRELO_CMD_ROW(id, name, form, indent, handler) TMacroCommand {u"" name, TLineForm::form, indent, &handler},
#define MIRELO_CMD_CONTROL_ROW(id, name, form, indent) TMacroCommand {u"" name, TLineForm::form, indent, nullptr},
    MIRELO_MACRO_COMMANDS(MIRELO_CMD_ROW, MIRELO_CMD_CONTROL_ROW)
#undef MIRELO_CMD_ROW
#undef MIRELO_CMD_CONTROL_ROW
};

const QHash<QString, int32_t>& CodesByName()
{
    static const QHash<QString, int32_t> index = [] {
        QHash<QString, int32_t> codes;
        for (int32_t code = 1; code < cmdEnd; ++code) {
            // Keys are folded the same way GetCommandCode folds its argument, so "show" and "SHOW"
            // both find code 1 (cmdShow).
            const QString key = FoldAsciiCase(QStringView(kCommands[size_t(code)].Name));
            if (!codes.contains(key)) // the first row of a name wins
                codes.insert(key, code);
        }
        return codes;
    }();
    return index;
}

} // namespace

const TMacroCommand& MacroCommand(uint16_t code)
{
    // A code at or past the table's end gets the empty row 0, whose Handler is null, instead of
    // reading past the array.
    return code < kCommands.size() ? kCommands[code] : kCommands[0];
}

int32_t GetCommandCode(const QString& name)
{
    return CodesByName().value(FoldAsciiCase(name), 0);
}

QString CommandName(int32_t code)
{
    // Row 0 has an empty name and is never a command, so it is excluded like codes out of range.
    if (code < 1 || code >= cmdEnd)
        return {};
    return QString::fromUtf16(kCommands[size_t(code)].Name);
}

} // namespace mirelo
