/*
 * Supplies sample equations of the radical, box and large-operator families, plus a dump helper
 * that covers each of their stored fields. Each case is a {name, builder} pair. The two box cases
 * add a third member, a function run on a built equation that sets the box Style to 0 to match
 * what the text form can carry. The helpers in operator_cases make UTF-8 runs and single-item
 * rows, and each builder constructs its tree afresh. The cases cover script flags with and without
 * rows, negative styles, a raw character code and nesting across the families.
 */
#pragma once

// Sample equations of the radical, box and operator families for the shared
// case table (round trips, truncations, fuzz seeds), and the Dump lines of
// their own fields.

#include "equation/eq_operators.h"
#include "equation/eq_radicals.h"
#include "equation/eq_text_run.h"
#include "equation/equation.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace mirelo::test {

// Every own field of the families, so that a field lost by a form fails the
// round trip.
inline void DumpOperatorFields(const TEquationItem& item, QString& line)
{
    // Each check is separate, so an item whose type derives from several of these classes gets
    // every matching fragment, in this order.
    if (const auto* root = dynamic_cast<const TEQSquareRoot*>(&item))
        line += QStringLiteral(" style %1").arg(root->Style());
    if (const auto* box = dynamic_cast<const TEQSimpleRect*>(&item))
        line += QStringLiteral(" style %1").arg(box->Style());
    // Both the character code and the glyph id are printed, so a form that keeps one but loses the
    // other still shows a difference.
    if (const auto* op = dynamic_cast<const TEQTripleElementItem*>(&item))
        line += QStringLiteral(" char %1 id %2 super %3 sub %4")
                    .arg(op->CharCode())
                    .arg(op->CharID())
                    .arg(op->HasSuper())
                    .arg(op->HasSub());
    if (const auto* integral = dynamic_cast<const TEQIntegral*>(&item))
        line += QStringLiteral(" style %1").arg(integral->Style());
    if (const auto* multi = dynamic_cast<const TEQMultiIntegral*>(&item))
        line += QStringLiteral(" levels %1").arg(multi->LevelCount());
    if (const auto* bar = dynamic_cast<const TEQRightIntegral*>(&item))
        line += QStringLiteral(" super %1 sub %2").arg(bar->HasSuper()).arg(bar->HasSub());
    if (const auto* word = dynamic_cast<const TEQMinMax*>(&item))
        line += QStringLiteral(" super %1 sub %2 align %3").arg(word->HasSuper()).arg(word->HasSub()).arg(word->Alignment());
}

namespace operator_cases {

// UTF-8 decoding keeps characters such as the arrow in "x→0".
inline std::unique_ptr<TEQSimpleExpression> Run(const char* text)
{
    return std::make_unique<TEQSimpleExpression>(QString::fromUtf8(text));
}

// Takes ownership of the item and makes it the only element of a new equation.
inline std::unique_ptr<TEquation> RowOf(std::unique_ptr<TEquationItem> item)
{
    auto e = std::make_unique<TEquation>();
    e->Add(std::move(item));
    return e;
}

// The box's Style is not part of the text form: read from it, a box has Style 0.
inline void BoxStyleZero(TEquation& e)
{
    // The static_cast assumes that the first item is a TEQSimpleRect. It is used only with the box
    // cases, whose row RowOf builds from a single box.
    static_cast<TEQSimpleRect*>(e.GetItem(0))->SetStyle(0);
}

} // namespace operator_cases

template<typename TCases>
inline void AddOperatorCases(TCases& cases)
{
    using namespace operator_cases;
    cases.push_back({ "SquareRoot", [] {
                         auto r = std::make_unique<TEQSquareRoot>();
                         r->Add(Run("x + 1"));
                         r->SetColor(0x00336699);
                         return RowOf(std::move(r));
                     } });
    cases.push_back({ "CubeRootWithIndex", [] {
                         auto r = std::make_unique<TEQSquareRoot>();
                         r->Add(Run("8"));
                         r->AddExponent(Run("3"));
                         r->SetStyle(2);
                         return RowOf(std::move(r));
                     } });
    // A negative style together with an index row, set against the style 2 of the cube root.
    cases.push_back({ "RadicalWithNegativeStyle", [] {
                         auto r = std::make_unique<TEQSquareRoot>();
                         r->Add(Run("y"));
                         r->AddExponent(Run("n"));
                         r->SetStyle(-1);
                         return RowOf(std::move(r));
                     } });
    // The third member, BoxStyleZero, is the fixup that replaces style 7 with 0.
    cases.push_back({ "Box", [] {
                         auto b = std::make_unique<TEQSimpleRect>();
                         b->Add(Run("a = b"));
                         b->SetStyle(7);
                         return RowOf(std::move(b));
                     },
        BoxStyleZero });
    // Style 1 is set on the box, but the fixup sets it to 0, as in the Box case with style 7.
    cases.push_back({ "SquareBoxLosesStyleInTheTextForm", [] {
                         auto b = std::make_unique<TEQSimpleRect>();
                         b->Add(Run("4"));
                         b->SetStyle(1);
                         return RowOf(std::move(b));
                     },
        BoxStyleZero });
    cases.push_back({ "SummationWithLimits", [] {
                         auto s = std::make_unique<TEQTripleExpression>();
                         // kOpSummation selects the operator; both flags are set, and each of the
                         // three rows gets a run.
                         s->SetCharCode(kOpSummation);
                         s->SetHasSuper(true);
                         s->SetHasSub(true);
                         s->AddMainExpr(Run("k"));
                         s->AddSuperExpr(Run("n"));
                         s->AddSubExpr(Run("k=1"));
                         return RowOf(std::move(s));
                     } });
    cases.push_back({ "OperatorWithoutGlyph", [] {
                         auto s = std::make_unique<TEQTripleExpression>();
                         // A raw code is passed to SetCharCode instead of a named operator
                         // constant. The sub flag is set, but no sub row is added.
                         s->SetCharCode(65);
                         s->SetHasSub(true);
                         s->AddMainExpr(Run("A"));
                         return RowOf(std::move(s));
                     } });
    cases.push_back({ "IntegralWithLimits", [] {
                         auto i = std::make_unique<TEQIntegral>();
                         // The limits are added without setting either script flag here.
                         i->SetStyle(3);
                         i->AddMainExpr(Run("f(x)dx"));
                         i->AddSuperExpr(Run("b"));
                         i->AddSubExpr(Run("a"));
                         return RowOf(std::move(i));
                     } });
    cases.push_back({ "TripleIntegral", [] {
                         auto m = std::make_unique<TEQMultiIntegral>();
                         // Three levels with only the sub flag and sub row set, so the superscript
                         // stays unset.
                         m->SetLevelCount(3);
                         m->SetStyle(5); // no effect on the flags
                         m->SetHasSub(true);
                         m->AddMainExpr(Run("dV"));
                         m->AddSubExpr(Run("D"));
                         return RowOf(std::move(m));
                     } });
    cases.push_back({ "EvaluationBar", [] {
                         auto r = std::make_unique<TEQRightIntegral>();
                         r->SetHasSuper(true);
                         r->SetHasSub(true);
                         r->Add(Run("F(x)"));
                         r->AddSuper(Run("1"));
                         r->AddSub(Run("0"));
                         return RowOf(std::move(r));
                     } });
    cases.push_back({ "LimitWord", [] {
                         auto m = std::make_unique<TEQMinMax>();
                         m->SetHasSub(true);
                         // Alignment 2 is stored and reported by the dump; "lim" is the main row
                         // and "x→0" is the sub row.
                         m->SetAlignment(2);
                         m->Add(Run("lim"));
                         m->AddSub(Run("x→0"));
                         return RowOf(std::move(m));
                     } });
    cases.push_back({ "OperatorsNested", [] {
                         // a sum over a radical inside a box
                         auto s = std::make_unique<TEQTripleExpression>();
                         s->SetCharCode(kOpProduct);
                         s->SetHasSuper(true);
                         auto r = std::make_unique<TEQSquareRoot>();
                         r->Add(Run("i"));
                         s->AddMainExpr(std::move(r));
                         s->AddSuperExpr(Run("m"));
                         auto b = std::make_unique<TEQSimpleRect>();
                         b->Add(std::move(s));
                         return RowOf(std::move(b));
                     } });
}

} // namespace mirelo::test
