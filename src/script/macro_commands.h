#pragma once

// The script commands, described once.
//
// Each row of MIRELO_MACRO_COMMANDS is one command, in code order: the code of
// a command is its row's position counted from 1 (0 is no command; scene files
// store command names only, never codes). A row gives
//   - the name of its code constant, cmd<Id>;
//   - the command word as scripts spell it (compared without regard to the
//     case of ASCII letters);
//   - its line form (how the rest of the line compiles and decodes, below);
//   - the indent step of its text form (+2 opens a block, -2 closes one);
//   - for an ordinary command (row X) its handler, a function of the script
//     layer declared here and defined beside its relatives in macro_cmd_*.cpp;
//     a control command (row C) is run by the interpreter's control flow
//     itself (macro_runner.cpp).
// The compiler, the text form, the interpreter's analysis and its dispatch
// read the table; it is fixed when the program is built.
//
// Adding a command of the usual form (a target and up to two parameters):
//     X(Blink, "Blink", Target, 0, CmdBlink)
// at the end, and
//     void CmdBlink(TMacroItem& item, TRunState& run) { ... }
// in the macro_cmd_*.cpp file of its subject. A handler gets the line with its
// target (item.Obj0, none when the object is gone) and both parameters
// (IPara1/SPara1/objPara1, IPara2/...) evaluated, and does nothing when what
// it needs is missing.

#include <QString>

#include <cstdint>

namespace mirelo {

class TMacroItem;
struct TRunState;

// How the text after the command word compiles (and is written back).
enum class TLineForm : uint8_t {
    Target,  // a target, then one or two parameters split at the first comma outside parentheses and quotes
    Text,    // the whole rest is the first parameter
    Bare,    // nothing: the rest is ignored
    For,     // "$var = from to to"
    Name,    // a target alone
    Values,  // Case: the rest, every blank removed
    Declare, // a variable name and a type word (Number, String, Object)
    Call,    // a procedure name, then its arguments as the first parameter
    Log,     // the rest with runs of blanks collapsed
    Assign,  // written "target := value", never by its name
};

// Runs an ordinary line whose target and parameters were evaluated.
using TMacroCommandHandler = void (*)(TMacroItem& item, TRunState& run);

// X(Id, "Name", Form, Indent, Handler): an ordinary command.
// C(Id, "Name", Form, Indent):          a control command.
#define MIRELO_MACRO_COMMANDS(X, C)                                      \
    X(Show, "Show", Target, 0, CmdShow)                                  \
    X(Hide, "Hide", Target, 0, CmdHide)                                  \
    X(SwapVisible, "SwapVisible", Target, 0, CmdSwapVisible)             \
    X(Active, "Active", Target, 0, CmdActive)                            \
    X(Deactive, "Deactive", Target, 0, CmdDeactive)                      \
    X(SwapActive, "SwapActive", Target, 0, CmdSwapActive)               \
    X(Die, "Die", Target, 0, CmdDie)                                     \
    X(ShowAndActive, "ShowAndActive", Target, 0, CmdShowAndActive)       \
    X(SetXPos, "SetXPos", Target, 0, CmdSetXPos)                         \
    X(SetYPos, "SetYPos", Target, 0, CmdSetYPos)                         \
    X(SetDib, "SetDib", Target, 0, CmdSetDib)                            \
    X(PlayFrames, "PlayFrames", Target, 0, CmdPlayFrames)                \
    X(MakeFloat, "MakeFloat", Target, 0, CmdMakeFloat)                   \
    X(SwapFloat, "SwapFloat", Target, 0, CmdSwapFloat)                   \
    X(EnableEndEvent, "EnableEndEvent", Target, 0, CmdEnableEndEvent)    \
    X(PlaySound, "PlaySound", Target, 0, CmdPlaySound)                   \
    X(StopSound, "StopSound", Target, 0, CmdStopSound)                   \
    X(EnableOnClick, "EnableOnClick", Target, 0, CmdEnableOnClick)       \
    X(EnableCollide, "EnableCollide", Target, 0, CmdEnableCollide)       \
    X(SwapCollide, "SwapCollide", Target, 0, CmdSwapCollide)             \
    X(RaiseEvent, "RaiseEvent", Target, 0, CmdRaiseEvent)                \
    C(If, "If", Text, 2)                                                 \
    C(EndIf, "EndIf", Bare, -2)                                          \
    C(For, "For", For, 2)                                                \
    C(EndFor, "EndFor", Bare, -2)                                        \
    C(While, "While", Text, 2)                                           \
    C(EndWhile, "EndWhile", Bare, -2)                                    \
    C(Break, "Break", Bare, 0)                                           \
    X(Set, "Set", Assign, 0, CmdSet)                                     \
    X(Bury, "Bury", Target, 0, CmdBury)                                  \
    X(NewFrom, "NewFrom", Target, 0, CmdNewFrom)                         \
    X(SetCurrent, "SetCurrent", Target, 0, CmdSetCurrent)                \
    X(CallProc, "CallProc", Target, 0, CmdCallProc)                      \
    X(CallOnClick, "CallOnClick", Target, 0, CmdCallOnClick)             \
    X(CallOnAction, "CallOnAction", Target, 0, CmdCallOnAction)          \
    X(CallMouseDown, "CallMouseDown", Target, 0, CmdCallMouseDown)       \
    X(CallMouseUp, "CallMouseUp", Target, 0, CmdCallMouseUp)             \
    X(CallDrop, "CallDrop", Target, 0, CmdCallDrop)                      \
    X(CallOnMove, "CallOnMove", Target, 0, CmdCallOnMove)                \
    X(CallOnEnd, "CallOnEnd", Target, 0, CmdCallOnEnd)                   \
    X(CallOnCollide, "CallOnCollide", Target, 0, CmdCallOnCollide)       \
    X(CallOnSoundEnd, "CallOnSoundEnd", Target, 0, CmdCallOnSoundEnd)    \
    X(CallOnUser, "CallOnUser", Target, 0, CmdCallOnUser)                \
    X(Scroll, "Scroll", Target, 0, CmdScroll)                            \
    C(Else, "Else", Bare, -2)                                            \
    X(FadeIn, "FadeIn", Target, 0, CmdFadeIn)                            \
    X(FadeOut, "FadeOut", Target, 0, CmdFadeOut)                         \
    X(ScrollTo, "ScrollTo", Target, 0, CmdScrollTo)                      \
    X(Random, "Random", Target, 0, CmdRandom)                            \
    X(CallMainProc, "CallMainProc", Target, 0, CmdCallMainProc)          \
    X(MoveTo, "MoveTo", Target, 0, CmdMoveTo)                            \
    X(LineTo, "LineTo", Target, 0, CmdLineTo)                            \
    X(SetGraph, "SetGraph", Target, 0, CmdSetGraph)                      \
    X(SetGraphOpacity, "SetGraphOpacity", Target, 0, CmdSetGraphOpacity) \
    X(SmoothLineTo, "SmoothLineTo", Target, 0, CmdLineTo)                \
    C(Select, "Select", Name, 2)                                         \
    C(Case, "Case", Values, 2)                                           \
    C(EndSelect, "EndSelect", Bare, -4)                                  \
    C(CaseElse, "CaseElse", Bare, 2)                                     \
    C(Var, "Var", Declare, 0)                                            \
    C(Global, "Global", Declare, 0)                                      \
    X(DrawDib, "DrawDib", Target, 0, CmdDrawDib)                         \
    X(FreeDib, "FreeDib", Target, 0, CmdFreeDib)                         \
    X(FreeData, "FreeData", Name, 0, CmdFreeData)                        \
    X(PlaySoundData, "PlaySoundData", Target, 0, CmdPlaySoundData)       \
    X(SetFocus, "SetFocus", Target, 0, CmdSetFocus)                      \
    X(PlayMSSound, "PlayMSSound", Target, 0, CmdPlayMSSound)             \
    X(LoopSound, "LoopSound", Target, 0, CmdLoopSound)                   \
    X(StopMSSound, "StopMSSound", Target, 0, CmdStopMSSound)             \
    X(PlayFile, "PlayFile", Target, 0, CmdPlayFile)                      \
    X(PlayFileLoop, "PlayFileLoop", Target, 0, CmdPlayFileLoop)          \
    X(StopFile, "StopFile", Target, 0, CmdStopFile)                      \
    X(BarTo, "BarTo", Target, 0, CmdBarTo)                               \
    X(MoveFront, "MoveFront", Target, 0, CmdMoveFront)                   \
    X(MoveBack, "MoveBack", Target, 0, CmdMoveBack)                      \
    X(MoveAbove, "MoveAbove", Target, 0, CmdMoveAbove)                   \
    X(MoveBelow, "MoveBelow", Target, 0, CmdMoveBelow)                   \
    X(ReplaceDib, "ReplaceDib", Target, 0, CmdReplaceDib)                \
    X(DrawDibItem, "DrawDibItem", Target, 0, CmdDrawDibItem)             \
    X(Clear, "Clear", Target, 0, CmdClear)                               \
    X(DeleteItem, "DeleteItem", Target, 0, CmdDeleteItem)                \
    X(AddItem, "AddItem", Target, 0, CmdAddItem)                         \
    X(Float, "Float", Target, 0, CmdFloat)                               \
    C(Do, "Do", Call, 0)                                                 \
    X(ShowCursor, "ShowCursor", Bare, 0, CmdShowCursor)                  \
    X(HideCursor, "HideCursor", Bare, 0, CmdHideCursor)                  \
    C(AppVar, "AppVar", Declare, 0)                                      \
    X(LoadScene, "LoadScene", Text, 0, CmdLoadScene)                     \
    X(LoadSubScene, "LoadSubScene", Text, 0, CmdLoadSubScene)            \
    X(ClearSubScene, "ClearSubScene", Bare, 0, CmdClearSubScene)         \
    C(Repeat, "Repeat", Bare, 2)                                         \
    C(Until, "Until", Text, -2)                                          \
    X(SetArray, "SetArray", Target, 0, CmdSetArray)                      \
    X(FreeArray, "FreeArray", Name, 0, CmdFreeArray)                     \
    X(ScenePause, "ScenePause", Bare, 0, CmdScenePause)                  \
    X(SceneResume, "SceneResume", Bare, 0, CmdSceneResume)               \
    X(SetData, "SetData", Target, 0, CmdSetData)                         \
    X(SetSubData, "SetSubData", Target, 0, CmdSetSubData)                \
    X(OdfAppendBlank, "odfAppendBlank", Target, 0, CmdOdfAppendBlank)    \
    X(OdfInsertBlank, "odfInsertBlank", Target, 0, CmdOdfInsertBlank)    \
    X(OdfFlush, "odfFlush", Target, 0, CmdOdfFlush)                      \
    X(Execute, "Execute", Target, 0, CmdExecute)                         \
    X(SoundVolume, "SoundVolume", Target, 0, CmdSoundVolume)             \
    X(Sort, "Sort", Target, 0, CmdSort)                                  \
    X(RaiseError, "RaiseError", Target, 0, CmdRaiseError)                \
    X(EnableItem, "EnableItem", Target, 0, CmdEnableItem)                \
    X(Invalidate, "Invalidate", Bare, 2, CmdInvalidate)                  \
    X(Log, "Log", Log, 0, CmdLog)                                        \
    C(ProcessLoop, "ProcessLoop", Bare, 0)                               \
    X(DrawObject, "DrawObject", Target, 0, CmdDrawObject)                \
    X(PathTo, "PathTo", Target, 0, CmdPathTo)                            \
    X(PathFrom, "PathFrom", Target, 0, CmdPathFrom)                      \
    X(RaiseString, "RaiseString", Target, 0, CmdRaiseString)             \
    X(SetDataString, "SetDataString", Target, 0, CmdSetDataString)       \
    X(SetSubDataString, "SetSubDataString", Target, 0, CmdSetSubDataString) \
    X(MoveSubSceneBelow, "MoveSubSceneBelow", Target, 0, CmdMoveSubSceneBelow) \
    C(DoThread, "DoThread", Call, 0)                                     \
    X(TurnAnimation, "TurnAnimation", Target, 0, CmdTurnAnimation)       \
    X(PlayFramesEx, "PlayFramesEx", Target, 0, CmdPlayFramesEx)

// The code constants: cmdShow = 1, cmdHide = 2, ...
enum TMacroCommandCode : uint16_t {
    cmdNone = 0,
#define MIRELO_CMD_CODE(id, ...) cmd##id,
    MIRELO_MACRO_COMMANDS(MIRELO_CMD_CODE, MIRELO_CMD_CODE)
#undef MIRELO_CMD_CODE
    cmdEnd
};

inline constexpr int32_t CommandNameCount = cmdEnd - 1;

// The handlers of the ordinary commands.
#define MIRELO_CMD_HANDLER(id, name, form, indent, handler) void handler(TMacroItem& item, TRunState& run);
#define MIRELO_CMD_NONE(...)
MIRELO_MACRO_COMMANDS(MIRELO_CMD_HANDLER, MIRELO_CMD_NONE)
#undef MIRELO_CMD_HANDLER
#undef MIRELO_CMD_NONE

struct TMacroCommand {
    const char16_t* Name = u"";
    TLineForm Form = TLineForm::Target;
    int8_t Indent = 0;
    // None for the control commands.
    TMacroCommandHandler Handler = nullptr;
};

// The row of a code; an empty row (no name, no handler) outside 1..CommandNameCount.
const TMacroCommand& MacroCommand(uint16_t code);
// The code of a command word, 0 when no command has that name.
int32_t GetCommandCode(const QString& name);
// The name of a code as the table spells it; empty outside 1..CommandNameCount.
QString CommandName(int32_t code);
// The interpreter's control flow runs the line itself.
inline bool IsControlCommand(uint16_t code)
{
    return code > 0 && code < cmdEnd && !MacroCommand(code).Handler;
}

} // namespace mirelo
