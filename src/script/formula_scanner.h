#pragma once

// The token model of formulas and the scanner that builds it.
//
// A formula has two levels: inside one term the multiplicative operators
// ("*", "/", ":", "%", "^") bind first; everything else is one flat list
// folded strictly from left to right (formula_eval.h). Groups, calls and their
// arguments hang below their token as child formulas.
//
// Limits: a term or text literal keeps at most kMaxFormulaTerm characters (the
// rest of it is dropped); at most kMaxFormulaNesting formulas are open at once
// (a group or a call without arguments takes one level, a call with arguments
// two) - at a "(" that would go deeper, scanning stops and the formula keeps
// what was built so far; a formula text over kMaxFormulaSource characters
// gives an empty formula. A ")" without its "(" and a "," outside every
// parenthesis are dropped. Each of these logs one line.

#include "engine/vx_weak.h"
#include "script/formula_functions.h"
#include "script/script_variables.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TFormula;
class TFormulaScene;
class TProcedureInfo;

constexpr int kMaxFormulaTerm = 500;
constexpr int kMaxFormulaNesting = 50;
constexpr int kMaxFormulaSource = 32768;

// Operator codes: the character that ends a term.
namespace fop {
constexpr uint8_t kNone = 0;
constexpr uint8_t kAdd = 1;       // +
constexpr uint8_t kSubtract = 2;  // -
constexpr uint8_t kMultiply = 3;  // *
constexpr uint8_t kDivide = 4;    // /
constexpr uint8_t kMod = 5;       // %
constexpr uint8_t kDiv = 6;       // :
constexpr uint8_t kPower = 7;     // ^
constexpr uint8_t kAnd = 8;       // &
constexpr uint8_t kOr = 9;        // |
constexpr uint8_t kNot = 10;      // !
constexpr uint8_t kXor = 11;      // ~
constexpr uint8_t kGreater = 12;  // >
constexpr uint8_t kLess = 13;     // <
constexpr uint8_t kEqual = 14;    // =
constexpr uint8_t kNotEqual = 15; // #
constexpr uint8_t kGreaterEqual = 16;
constexpr uint8_t kLessEqual = 17;
} // namespace fop

// The operator code of one character, 0 for a character that is no operator.
uint8_t OperatorCode(QChar ch);

// Token kinds (ttkType).
namespace tk {
constexpr uint8_t kName = 1;
constexpr uint8_t kNumber = 2; // a number, or a group / multiplicative term with a child formula
constexpr uint8_t kText = 3;
constexpr uint8_t kObject = 6; // without a child formula; with one it is the call of code 6
} // namespace tk

// How the object part of a name is found (ttkObjStyle).
namespace os {
constexpr uint8_t kNamed = 0;
constexpr uint8_t kThis = 1;
constexpr uint8_t kCurrent = 2;
constexpr uint8_t kVariable = 3;
constexpr uint8_t kSystem = 4;
} // namespace os

// One term of a formula.
class TToken {
public:
    TToken() = default;
    TToken(double value, uint8_t type, const QString& st, TVXObjBase* obj, uint8_t op,
           std::unique_ptr<TFormula> child);
    ~TToken();
    TToken(const TToken&) = delete;
    TToken& operator=(const TToken&) = delete;

    // The token's kind and value into `out` (cleared first).
    uint8_t GetValue(TFormulaContext& context, TFormulaValue& out) const;
    // Binds a name or user-function call to the scene (formula_names.cpp).
    void Prepare(TFormulaScene* scene);
    // Style of an object part; sets ttkObj.
    uint8_t ResolveObject(TFormulaScene* scene, const QString& part);
    // The value of a name token.
    uint8_t GetNameValue(TFormulaContext& context, TFormulaValue& out) const;
    // The value of a user-function call (kinds 163 and 164).
    uint8_t CallUserFunction(TFormulaContext& context, TFormulaValue& out) const;

    TVXObjRef ttkObj;
    uint8_t ttkObjStyle = 0;
    uint16_t ttkFunction = 0;
    QString ttkFieldname;
    // Bound by Prepare; the scene keeps its procedures alive while formulas
    // prepared against it run.
    TProcedureInfo* ttkProc = nullptr;
    double ttkValue = 0;
    QString ttkString;
    TVXObjRef ttkObject;
    uint8_t ttkType = 0;
    uint8_t ttkOperator = 0;
    std::unique_ptr<TFormula> ttkChildExpr;
    // Where a variable name was last found (see FindVariable).
    mutable TVariableLookupCache ttkVarCache;
};

// One step of a formula's flat plan (see TFormula::RunPlan). Operands (a
// number literal, a plain variable, the close of a group) fold into the
// accumulator of their group with the operator written before them; the open
// of a group starts a new accumulator.
struct TFormulaPlanStep {
    enum : uint8_t { kLiteral, kVariable, kOpen, kClose };
    uint8_t Kind = kLiteral;
    uint8_t Operator = 0; // the operator written before the operand
    bool First = false;   // the operand that starts its group
    uint8_t Code = 0;     // what RunPlan does (formula_eval.cpp)
    double Value = 0;
    const TToken* Token = nullptr;          // a variable: its name and lookup cache
    mutable TVariableItem* Item = nullptr; // a variable: bound at FBoundTo
};

// An owning list of tokens in text order.
class TFormula {
public:
    TFormula() = default;
    TFormula(const TFormula&) = delete;
    TFormula& operator=(const TFormula&) = delete;

    TToken* Add(std::unique_ptr<TToken> token);
    void Clear() { FList.clear(); }
    // The token at a 0-based index, or null outside the list.
    TToken* GetItems(int index) const;
    int Count() const { return int(FList.size()); }

    // Folds the tokens into `acc` (not cleared first) and returns the kind.
    uint8_t GetValue(TFormulaContext& context, TFormulaValue& acc) const;
    // Binds every name and user-function call of the tree to the scene, and
    // builds the plan when the formula qualifies.
    void Prepare(TFormulaScene* scene);

    // Formulas made only of number literals, plain "$" variables and groups
    // of them get a flat plan when prepared: RunPlan folds it into `acc` the
    // way GetValue would, without walking the tokens. It gives false, having
    // changed nothing, when the plan cannot answer this time (no plan, a
    // variable that is missing or holds no number, no local list, too deep):
    // GetValue's token walk then takes over.
    bool HasPlan() const { return FHasPlan; }
    bool RunPlan(TFormulaContext& context, double& acc, uint8_t& kind) const;

    // The plan's steps (none without a plan), for callers that compile them
    // further, and how deeply its groups nest.
    const std::vector<TFormulaPlanStep>& PlanSteps() const { return FPlan; }
    int PlanDepth() const { return FPlanDepth; }

private:
    void BuildPlan();
    // Binds the plan's variables to these lists (local, global, application;
    // any may be null) unless they are the ones already bound and unchanged.
    void BindPlan(const TVariableList* const lists[3]) const;

    std::vector<std::unique_ptr<TToken>> FList;
    std::vector<TFormulaPlanStep> FPlan;
    int FPlanDepth = 0; // groups nested in the formula
    bool FPlanNested = false; // the plan opens groups of its own
    bool FPlanHasVariables = false;
    // The list generations the plan's variables were bound at (0 for the
    // local list: not bound yet).
    mutable uint64_t FBoundTo[3] = {};
    bool FHasPlan = false;
};

// The text with every blank (code 32) outside double quotes removed; each
// double quote toggles between outside and inside.
QString RemoveBlanks(const QString& text);

// Scans a formula text into a new root formula. Any text is accepted; the
// result may be empty. `where` names the scene or file for refusal log lines.
std::unique_ptr<TFormula> ParseFormula(const QString& text, const QString& where = {});

} // namespace mirelo
