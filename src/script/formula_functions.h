#pragma once

// What a built-in formula function works with: the value kinds and outputs,
// the call through which it reads its arguments, and the table that maps
// function codes to handlers.
//
// A handler receives a TFormulaCall and cleared outputs (number 0, empty text,
// no object). It reads its arguments through the call - one at a time, in
// order, only as far as it needs (Evaluate), or the whole argument list as one
// formula (EvaluateAll, the convention of one-argument functions) - fills the
// outputs and returns the result kind. Handlers never throw and never loop
// without bound: script-driven sizes are capped (kMaxFormulaText).
//
// The number, text and random families register themselves into a table:
//     void RegisterNumberFunctions(TFormulaFunctionTable&);  // numbers, dates
//     void RegisterTextFunctions(TFormulaFunctionTable&);    // texts
// e.g. table.Add("LEFT", &Left);

#include "platform/types.h"
#include "engine/vx_weak.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace mirelo {

namespace platform {
class TRandom;
} // namespace platform

class TVXObjBase;
class TFormulaScene;
class TVariableList;

// Value kinds: the byte every evaluation returns.
namespace vk {
constexpr uint8_t kNone = 0;    // no value; the number output is 0
constexpr uint8_t kNumber = 2;  // the number output
constexpr uint8_t kText = 3;    // the text output
constexpr uint8_t kDate = 4;    // the number output: days since 30 December 1899
constexpr uint8_t kBoolean = 5; // the number output: 1 or 0
constexpr uint8_t kObject = 6;  // the object output; the number output holds its reference value
} // namespace vk

// Longest text a formula function builds (UTF-16 code units); longer results
// are cut to it. Keeps SPACE(1e9), REPLICATE and friends within memory.
constexpr int kMaxFormulaText = 1 << 20;

// The three outputs of an evaluation. Which one is the value is told by the
// kind returned beside it; the others may hold leftovers.
struct TFormulaValue {
    double FNumber = 0;
    QString FText;
    TVXObjRef FObject;

    void Clear()
    {
        FNumber = 0;
        FText.clear();
        FObject.Reset();
    }
    // Sets the object output and the number output to its reference value.
    void SetObject(TVXObjBase* obj);
};

// The number that stands for an object reference in arithmetic and comparisons
// (0 for none).
double ObjectNumber(const TVXObjBase* obj);

// What an evaluation runs in: the scene (through the names interface), the
// running object and the local variables of the running macro. Any of them
// may be null. Random numbers and the clock are injectable.
struct TFormulaContext {
    TFormulaScene* FScene = nullptr;
    TVXObjBase* FRunningObject = nullptr;
    TVariableList* FVarList = nullptr;
    // Null: platform::GlobalRandom().
    platform::TRandom* FRandom = nullptr;
    // The built-in functions; null: a built-in call gives no value.
    const class TFormulaFunctionTable* FFunctions = nullptr;
    // Depth of nested evaluations (calls inside calls, user functions); the
    // evaluator refuses to go deeper than kMaxFormulaDepth.
    int FDepth = 0;
    // The scene's global and application variable lists, asked for once per
    // context: valid while FListsOf is FScene.
    TFormulaScene* FListsOf = nullptr;
    TVariableList* FGlobalVars = nullptr;
    TVariableList* FAppVars = nullptr;

    platform::TRandom& Random() const;
    // platform::Now() (replaceable with SetClockForTesting).
    TDateTime Now() const;
};

constexpr int kMaxFormulaDepth = 200;

// One call of a built-in function, as its handler sees it.
class TFormulaCall {
public:
    virtual ~TFormulaCall() = default;

    // The function code (6 to 161).
    virtual uint16_t Code() const = 0;
    // Number of arguments written (NAME() has 0).
    virtual int Count() const = 0;
    // Evaluates argument `index` (0-based) into cleared outputs and returns
    // its kind; an index outside 0..Count()-1 gives kind 0 and clear outputs.
    // Each call evaluates again (functions and user functions run again).
    virtual uint8_t Evaluate(int index, TFormulaValue& out) = 0;
    // Evaluates the whole argument list as one formula: the arguments follow
    // each other with no operator, so the value is that of the first one;
    // later ones run for their effects. No arguments: kind 2, number 0.
    virtual uint8_t EvaluateAll(TFormulaValue& out) = 0;
    virtual const TFormulaContext& Context() const = 0;

    platform::TRandom& Random() const { return Context().Random(); }
    TDateTime Now() const { return Context().Now(); }
};

// A call whose arguments are fixed values (tests of handlers, and callers that
// already hold the values). EvaluateAll gives the first value.
class TFixedFormulaCall final : public TFormulaCall {
public:
    struct TArg {
        uint8_t FKind = vk::kNumber;
        TFormulaValue FValue;
    };

    TFixedFormulaCall(uint16_t code, std::vector<TArg> args, TFormulaContext context = {});

    uint16_t Code() const override { return FCode; }
    int Count() const override { return int(FArgs.size()); }
    uint8_t Evaluate(int index, TFormulaValue& out) override;
    uint8_t EvaluateAll(TFormulaValue& out) override;
    const TFormulaContext& Context() const override { return FContext; }

    // How many times Evaluate/EvaluateAll read each argument.
    const std::vector<int>& Reads() const { return FReads; }

    static TArg Number(double v);
    static TArg Text(const QString& s);
    static TArg Boolean(bool b);
    static TArg Date(double d);
    static TArg Object(TVXObjBase* obj);
    static TArg None();

private:
    uint16_t FCode;
    std::vector<TArg> FArgs;
    std::vector<int> FReads;
    TFormulaContext FContext;
};

// Argument-count guards of the handlers: true when the call has at least (or
// exactly) n arguments; otherwise one log line names the function and both
// counts, and the handler gives its default result.
bool RefuseArgumentCount(const TFormulaCall& call, int needed, bool exactly);
inline bool ArgsAtLeast(TFormulaCall& call, int n)
{
    return call.Count() >= n || RefuseArgumentCount(call, n, false);
}
inline bool ArgsExactly(TFormulaCall& call, int n)
{
    return call.Count() == n || RefuseArgumentCount(call, n, true);
}

// Fills `out` (cleared by the caller) and returns the result kind.
using TFormulaHandler = uint8_t (*)(TFormulaCall& call, TFormulaValue& out);

// Function codes: the position of a name in the fixed table of built-in names
// plus 6. Matching is case-insensitive for ASCII letters.
constexpr uint16_t kFirstFunctionCode = 6;
constexpr uint16_t kLastBuiltinCode = 161;
constexpr uint16_t kProcCode = 162;         // "PROC": carrier of procedure arguments
constexpr uint16_t kUserFunctionCode = 163; // a user function called without arguments; also any unknown name
constexpr uint16_t kUserFunctionArgsCode = 164;

// The code of a call name (6 to 164; 163 for a name not in the table).
uint16_t GetFunctionCode(const QString& name);
// The table name of a code ("LEFT"), empty outside 6..164.
QString FunctionName(uint16_t code);

// Built-in handlers by function code.
class TFormulaFunctionTable {
public:
    // Registers `handler` for the built-in `name` (as written in the name
    // table, any letter case). False, and nothing registered, for a name that
    // is not a built-in (code 6 to 161) or a null handler. A later Add of the
    // same name replaces the handler.
    bool Add(const char* name, TFormulaHandler handler);
    bool Add(uint16_t code, TFormulaHandler handler);
    // The handler of a code, or null when none is registered.
    TFormulaHandler Find(uint16_t code) const;
    int RegisteredCount() const;

private:
    std::array<TFormulaHandler, kLastBuiltinCode + 1> FHandlers{};
};

// Filled by the function families, each from its own file.
void RegisterNumberFunctions(TFormulaFunctionTable& table);
void RegisterTextFunctions(TFormulaFunctionTable& table);

// Every built-in of the families above, registered once; what the program
// hands to evaluations (TFormulaContext::FFunctions).
const TFormulaFunctionTable& BuiltinFormulaFunctions();

} // namespace mirelo
