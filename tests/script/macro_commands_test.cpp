// The command table: names and codes, line forms, which commands the
// interpreter runs itself and which have a handler.

#include "script/macro_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace mirelo {
namespace {

// Codes run from 1 to CommandNameCount. Names outside that range come back empty, and MacroCommand
// gives an entry with no handler for codes past either end, as 0 and 500 show.
TEST(MacroCommands, TableEndsAndCounts)
{
    EXPECT_EQ(CommandName(1), "Show");
    EXPECT_EQ(CommandName(CommandNameCount), "PlayFramesEx");
    EXPECT_EQ(CommandNameCount, 119);
    EXPECT_TRUE(CommandName(0).isEmpty());
    EXPECT_TRUE(CommandName(120).isEmpty());
    EXPECT_EQ(MacroCommand(0).Handler, nullptr);
    EXPECT_EQ(MacroCommand(500).Handler, nullptr);
    // These fixed codes pin the numbering, so inserting a name anywhere earlier in the table would
    // shift them and fail here.
    EXPECT_EQ(cmdSet, 29);
    EXPECT_EQ(cmdOdfAppendBlank, 99);
    EXPECT_EQ(cmdPlayFramesEx, 119);
}

// Lookup ignores case, and every name must map back to its own code, so no two names may be equal
// apart from case.
TEST(MacroCommands, EveryNameLooksUpItsOwnCode)
{
    for (int32_t code = 1; code <= CommandNameCount; ++code) {
        const QString name = CommandName(code);
        ASSERT_FALSE(name.isEmpty()) << code;
        EXPECT_EQ(GetCommandCode(name), code) << name.toStdString();
        EXPECT_EQ(GetCommandCode(name.toUpper()), code) << name.toStdString();
        EXPECT_EQ(GetCommandCode(name.toLower()), code) << name.toStdString();
    }
}

// Only a whole name matches. There is no trimming and no prefix or substring match, so "Shows",
// "Sho", " Show" and "XPos" give 0, as do an empty or unknown name.
TEST(MacroCommands, LookupEdgeCases)
{
    const struct {
        QString Name;
        int32_t Code;
    } cases[] = {
        { "Show", 1 }, { "show", 1 }, { "Shows", 0 }, { "Sho", 0 }, { "", 0 }, { " Show", 0 }, { "Deactive", 5 },
        { "Set", 29 }, { "Else", 45 }, { "odfAppendBlank", 99 }, { "ODFFLUSH", 101 }, { "DoThread", 117 },
        { "Active", 4 }, { "Random", 49 }, { "Repeat", 91 }, { "XPos", 0 },
        { QString::fromUtf8("Hid\u0130"), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetCommandCode(c.Name), c.Code) << c.Name.toStdString();
}

// The control commands are run by the interpreter; every other command has a
// handler, and the line forms are those of the compiler.
TEST(MacroCommands, ControlCommandsFormsAndHandlers)
{
    // These twenty codes are the ones the interpreter runs itself. The loop below checks that they
    // lack a handler and that every other code has one.
    const std::vector<int> control = { cmdIf, cmdEndIf, cmdFor, cmdEndFor, cmdWhile, cmdEndWhile, cmdBreak, cmdElse,
        cmdSelect, cmdCase, cmdEndSelect, cmdCaseElse, cmdVar, cmdGlobal, cmdAppVar, cmdRepeat, cmdUntil,
        cmdProcessLoop, cmdDo, cmdDoThread };
    for (int32_t code = 1; code <= CommandNameCount; ++code) {
        const bool isControl = std::find(control.begin(), control.end(), code) != control.end();
        EXPECT_EQ(IsControlCommand(uint16_t(code)), isControl) << CommandName(code).toStdString();
        EXPECT_EQ(MacroCommand(uint16_t(code)).Handler == nullptr, isControl) << CommandName(code).toStdString();
    }
    // Indent is the step this line applies to indentation in decoded text: +2 opens a block, -2
    // closes one, and EndSelect's -4 undoes both the Select step and the Case step.
    const struct {
        int Code;
        TLineForm Form;
        int Indent;
    } forms[] = {
        { cmdIf, TLineForm::Text, 2 }, { cmdLoadScene, TLineForm::Text, 0 }, { cmdUntil, TLineForm::Text, -2 },
        { cmdEndIf, TLineForm::Bare, -2 }, { cmdShowCursor, TLineForm::Bare, 0 }, { cmdInvalidate, TLineForm::Bare, 2 },
        { cmdFor, TLineForm::For, 2 }, { cmdSelect, TLineForm::Name, 2 }, { cmdFreeData, TLineForm::Name, 0 },
        { cmdCase, TLineForm::Values, 2 }, { cmdEndSelect, TLineForm::Bare, -4 }, { cmdVar, TLineForm::Declare, 0 },
        { cmdDoThread, TLineForm::Call, 0 }, { cmdLog, TLineForm::Log, 0 }, { cmdSet, TLineForm::Assign, 0 },
        { cmdShow, TLineForm::Target, 0 },
    };
    // Form and Indent are checked only for a sample of commands, at least one per line form.
    for (const auto& f : forms) {
        EXPECT_EQ(MacroCommand(uint16_t(f.Code)).Form, f.Form) << f.Code;
        EXPECT_EQ(MacroCommand(uint16_t(f.Code)).Indent, f.Indent) << f.Code;
    }
}

} // namespace
} // namespace mirelo
