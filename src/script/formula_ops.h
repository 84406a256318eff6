#pragma once

// The number operators of formulas, shared by the formula evaluator and the
// compiled loops of the macro interpreter (so that both fold numbers alike).
// Internal to the script layer.

#include "platform/arith.h"
#include "script/formula_functions.h"
#include "script/formula_scanner.h"

#include <cmath>
#include <cstdint>

namespace mirelo::formula_ops {

// Two numbers closer than this are equal to the comparisons.
constexpr double kTolerance = 0.001;
// Formulas whose groups nest deeper than this get no plan (they keep to the
// token walk).
constexpr int kMaxPlanDepth = 64;

inline int64_t RoundOperand(double value) { return Round64(value); }

inline double Power(double base, int64_t n)
{
    if (n <= 64) {
        double result = base;
        for (int64_t i = 1; i < n; ++i)
            result *= base;
        return result;
    }
    // Large exponents: by squaring, so any exponent finishes at once.
    double result = 1;
    double b = base;
    uint64_t e = uint64_t(n);
    while (e) {
        if (e & 1)
            result *= b;
        b *= b;
        e >>= 1;
    }
    return result;
}

inline bool IsNumberKind(uint8_t k) { return k == vk::kNumber || k == vk::kDate; }

// Arithmetic and bitwise operators: they work on the number output whatever
// the right-hand kind. Gives the new accumulator (by value, so that callers
// keep theirs in a register).
inline double Arithmetic(uint8_t op, double r, double acc)
{
    switch (op) {
    case fop::kSubtract: acc -= r; break;
    case fop::kMultiply: acc *= r; break;
    case fop::kDivide:
        if (r != 0)
            acc /= r;
        break;
    case fop::kMod: {
        int64_t d = RoundOperand(r);
        if (d == 0)
            break;
        int64_t a = RoundOperand(acc);
        acc = d == -1 ? 0 : double(a % d);
        break;
    }
    case fop::kDiv: {
        int64_t d = RoundOperand(r);
        if (d == 0)
            break;
        int64_t a = RoundOperand(acc);
        acc = d == -1 ? -double(a) : double(a / d);
        break;
    }
    case fop::kPower: {
        int64_t n = RoundOperand(r);
        if (n == 0)
            acc = 1;
        else if (n > 0)
            acc = Power(acc, n);
        break;
    }
    case fop::kAnd: acc = double(RoundOperand(acc) & RoundOperand(r)); break;
    case fop::kOr: acc = double(RoundOperand(acc) | RoundOperand(r)); break;
    case fop::kNot: acc = double(~RoundOperand(r)); break;
    case fop::kXor: acc = double(RoundOperand(acc) ^ RoundOperand(r)); break;
    default: break;
    }
    return acc;
}

inline void ApplyArithmetic(uint8_t op, double r, double& acc) { acc = Arithmetic(op, r, acc); }

inline bool CompareNumbers(uint8_t op, double a, double r)
{
    switch (op) {
    case fop::kGreater: return a - r > kTolerance;
    case fop::kLess: return r - a > kTolerance;
    case fop::kEqual: return std::fabs(a - r) <= kTolerance;
    case fop::kNotEqual: return a != r;
    case fop::kGreaterEqual: return !(r - a > kTolerance);
    default: return !(a - r > kTolerance); // kLessEqual
    }
}

// CompareNumbers for a comparison operator (kGreater to kLessEqual), with no
// branch on the operator: the same answer for every pair of numbers.
inline bool CompareNumbersAt(uint8_t op, double a, double r)
{
    const double d = a - r; // r - a is exactly -d
    const unsigned greater = d > kTolerance;
    const unsigned less = -d > kTolerance;
    const unsigned equal = std::fabs(d) <= kTolerance;
    const unsigned notEqual = a != r;
    // In operator order: >, <, =, #, >=, <=.
    const unsigned answers = greater | less << 1 | equal << 2 | notEqual << 3 | (less ^ 1) << 4 | (greater ^ 1) << 5;
    return (answers >> ((op - fop::kGreater) & 7)) & 1;
}

// ApplyFormulaOperator for a right-hand side of kind 2.
inline void ApplyNumberOperator(uint8_t op, double r, double& acc, uint8_t& kind)
{
    switch (op) {
    case fop::kAdd: acc += r; return;
    case fop::kSubtract: acc -= r; return;
    case fop::kMultiply: acc *= r; return;
    case fop::kDivide:
        if (r != 0)
            acc /= r;
        return;
    case fop::kMod:
    case fop::kDiv:
    case fop::kPower:
    case fop::kAnd:
    case fop::kOr:
    case fop::kNot:
    case fop::kXor: ApplyArithmetic(op, r, acc); return;
    case fop::kGreater:
    case fop::kLess:
    case fop::kEqual:
    case fop::kNotEqual:
    case fop::kGreaterEqual:
    case fop::kLessEqual:
        acc = CompareNumbers(op, acc, r) ? 1 : 0;
        kind = vk::kBoolean;
        return;
    default: return;
    }
}

// ApplyFormulaOperator for a boolean right-hand side: arithmetic applies,
// adding does nothing, a comparison only makes the result a boolean.
inline void ApplyBooleanOperand(uint8_t op, double r, double& acc, uint8_t& kind)
{
    if (op == fop::kNone || op == fop::kAdd || op > fop::kLessEqual)
        return;
    if (op < fop::kGreater)
        ApplyArithmetic(op, r, acc);
    else
        kind = vk::kBoolean;
}

// The value of a group of kind innerKind applied to the accumulator around
// it by the operator before the group; a group that starts its formula
// (first) takes the accumulator's place.
inline void ApplyGroup(uint8_t op, bool first, double inner, uint8_t innerKind, double& acc, uint8_t& kind)
{
    if (first) {
        acc = inner;
        kind = innerKind;
    } else if (innerKind == vk::kNumber) {
        ApplyNumberOperator(op, inner, acc, kind);
    } else {
        ApplyBooleanOperand(op, inner, acc, kind);
    }
}

} // namespace mirelo::formula_ops
