#pragma once

// Evaluating formulas: one accumulator folded from left to right.
//
// The kind of a formula is the kind of its first token, except that a
// comparison makes it a boolean and adding an object makes it a number. A
// formula without tokens gives the number 0. Evaluation never throws: a
// misfit argument gives a function's default, a missing name 0, a division by
// zero leaves the accumulator as it was, floating-point faults give
// infinities or NaN, and evaluation deeper than kMaxFormulaDepth gives no value.

#include "script/formula_functions.h"

#include <cstdint>

namespace mirelo {

class TFormula;
class TFormulaScene;
class TVariableList;
class TVXObjBase;

// Applies operator `op` with the right-hand value `r` of kind `k` to the
// accumulator `acc` of kind `kind` (which a comparison or the adding of an
// object changes).
void ApplyFormulaOperator(uint8_t op, uint8_t k, const TFormulaValue& r, TFormulaValue& acc, uint8_t& kind);

// Evaluates a formula in the scene for the running object with the local
// variables (any may be null); `functions` are the built-ins (null: none).
uint8_t EvaluateFormula(TFormulaScene* scene, TVXObjBase* running, TVariableList* vars, const TFormula& formula,
                        TFormulaValue& out, const TFormulaFunctionTable* functions = nullptr);

} // namespace mirelo
