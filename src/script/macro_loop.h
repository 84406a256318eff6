#pragma once

// While loops compiled to flat steps, the interpreter's fast path for loops
// (macro_loop.cpp). Internal to the script layer.
//
// A While loop whose lines are ordinary commands, If / Else / EndIf, inner
// While loops, Break, Do, DoThread, ProcessLoop and comments is compiled once
// into one flat list of steps: each line's place in the flow (where a false
// If, an Else or a finished loop goes on, how many lines it passes over) is
// worked out when the loop is compiled, and the number formulas of Set, If and
// While lines become steps that read and write the loop's variables directly.
// Run, the steps do and count exactly what the line walk does: every line
// visited or passed over takes its step from the run's budget, lines are
// carried out in the same order, and a formula the steps cannot answer (a
// variable that is missing or holds no number) and every other line go
// through the interpreter's own line code.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TMacroItem;
class TMacroItemList;
struct TRunState;

// One step of a compiled loop (see macro_loop.cpp for what each does).
struct TLoopOp {
    uint8_t Code = 0;
    uint8_t Operator = 0; // a formula operator
    bool First = false;   // the close of a group that starts its own group
    uint16_t Slot = 0;    // a variable of the loop (TLoopProgram::Slots)
    int32_t Line = 0;     // the first line passed over
    int32_t Count = 0;    // lines passed over
    int32_t Jump = 0;     // the step to go on at
    TMacroItem* Item = nullptr; // the line the step belongs to
    const TMacroItem* Passed = nullptr; // the last line passed over
    double Value = 0;     // a literal
    int64_t Divisor = 0;  // a remainder by a literal: the divisor,
    uint64_t Multiplier = 0; // and what a 32-bit remainder multiplies by
};

struct TLoopProgram {
    int32_t Head = 0; // the While line
    int32_t End = 0;  // its EndWhile line
    // The lines' version the program was compiled from: it runs only on
    // those lines (TMacroItemList::LinesVersion).
    uint64_t LinesVersion = 0;
    // If and While levels the loop opens inside itself (the head's included),
    // and the deepest group of its formulas.
    int32_t IfDepth = 0;
    int32_t WhileDepth = 0;
    int32_t GroupDepth = 0;
    // The variables its formula steps read and write, by name.
    std::vector<QString> Slots;
    std::vector<TLoopOp> Ops;
    // The step the loop starts at once the walk has taken the head's step.
    int32_t Entry = 0;
};

// The compiled form of the While loop whose head is line `head` of `list`, or
// none when the loop holds a line the steps do not run, is not closed, or
// nests too deeply.
std::shared_ptr<const TLoopProgram> CompileLoop(const TMacroItemList& list, int32_t head);

enum class TLoopEnd { Done, Stop };

// Runs the loop whose head line the walk has just counted, up to and
// including the last visit of its EndWhile (Done), or until the run is
// stopped (Stop: Break, a spent budget, a stop from a call).
TLoopEnd RunCompiledLoop(TRunState& run, const TLoopProgram& program);

// The interpreter's own line code, which compiled loops call
// (macro_runner.cpp).
//
// An ordinary line whose step has been taken.
void RunOrdinaryLine(TMacroItem& item, TRunState& run);
// The condition of an If line, and of a While line, as the walk evaluates it.
double EvaluateIfCondition(TMacroItem& item, TRunState& run);
double EvaluateWhileCondition(TMacroItem& item, TRunState& run);
// A Do or DoThread line, and a ProcessLoop line, that are carried out.
void RunCallLine(TMacroItem& item, TRunState& run);
void RunProcessLoopLine(TRunState& run);

} // namespace mirelo
