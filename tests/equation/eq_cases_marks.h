/*
 * Supplies sample equations of the vector arrow, angle, arc and bar mark families, plus a helper
 * that appends their stored style and superscript fields to a dump line. AddMarkCases pushes
 * {name, builder} pairs, and each builder returns a newly built TEquation whose top row holds one
 * or more marks. For the vector and bar families, the cases combine a main row filled through Add
 * with a raised row filled through Add1 and a Super flag, including cases where the flag and the
 * row disagree. Other cases place a fraction or nested marks inside a mark.
 */
#pragma once

// Sample equations of the mark families (vector arrow, angle, arc, bars) for
// the family table of eq_test_support.h, and the dump of their own fields.

#include "equation/eq_marks.h"
#include "equation/eq_scripts.h"
#include "equation/eq_text_run.h"

#include <QString>

#include <memory>

namespace mirelo::test {

// Style and superscript flag of the families that store them.
inline void DumpMarkFields(const TEquationItem& item, QString& line)
{
    // An else-if chain, so the first matching type wins. An angle mark matches none of the three,
    // so nothing is appended for it.
    if (const auto* v = dynamic_cast<const TEQSimpleVectorEx*>(&item))
        line += QStringLiteral(" style %1 super %2").arg(v->Style()).arg(v->Super());
    else if (const auto* a = dynamic_cast<const TEQSimpleArcEx*>(&item))
        line += QStringLiteral(" style %1").arg(a->Style());
    else if (const auto* b = dynamic_cast<const TEQSimpleValueEx*>(&item))
        line += QStringLiteral(" style %1 super %2").arg(b->Style()).arg(b->Super());
}

// Takes a QString, so callers pass QStringLiteral text; each call makes a fresh single-run item.
inline std::unique_ptr<TEquationItem> MarkRun(const QString& text)
{
    return std::make_unique<TEQSimpleExpression>(text);
}

// A template so that it compiles where the case type is complete (the family
// table includes this header before it declares its case type).
template<typename TCases>
void AddMarkCases(TCases& cases)
{
    cases.push_back({ "VectorArrowRight", [] {
                         auto e = std::make_unique<TEquation>();
                         auto v = std::make_unique<TEQSimpleVectorEx>();
                         v->Add(MarkRun(QStringLiteral("AB")));
                         v->SetStyle(2);
                         v->SetColor(0x00336699);
                         e->Add(std::move(v));
                         return e;
                     } });
    cases.push_back({ "VectorWithSuperscript", [] {
                         auto e = std::make_unique<TEquation>();
                         auto v = std::make_unique<TEQSimpleVectorEx>();
                         v->Add(MarkRun(QStringLiteral("v")));
                         // Add1 fills the raised row, and with Super set to 1 that row is both
                         // stored and flagged.
                         v->Add1(MarkRun(QStringLiteral("2")));
                         v->SetStyle(3);
                         v->SetSuper(1);
                         e->Add(std::move(v));
                         return e;
                     } });
    cases.push_back({ "VectorHidingAFilledSuperscriptRow", [] {
                         // the flag is off, yet the raised row is stored
                         auto e = std::make_unique<TEquation>();
                         auto v = std::make_unique<TEQSimpleVectorEx>();
                         v->Add(MarkRun(QStringLiteral("u")));
                         v->Add1(MarkRun(QStringLiteral("kept")));
                         e->Add(std::move(v));
                         return e;
                     } });
    cases.push_back({ "VectorOddStyleAndFlag", [] {
                         auto e = std::make_unique<TEquation>();
                         auto v = std::make_unique<TEQSimpleVectorEx>();
                         // An extreme negative style and a flag of 255 on a vector with no rows at
                         // all, so the dump shows whatever values the setters kept.
                         v->SetStyle(-70000);
                         v->SetSuper(255);
                         e->Add(std::move(v));
                         return e;
                     } });
    cases.push_back({ "AngleMarkOverRuns", [] {
                         auto e = std::make_unique<TEquation>();
                         auto a = std::make_unique<TEQSimpleAngleEx>();
                         a->Add(MarkRun(QStringLiteral("A")));
                         // Two separate runs in one mark, so the mark spans more than one child.
                         a->Add(MarkRun(QStringLiteral("BC")));
                         a->SetColor(0x000000FF);
                         e->Add(std::move(a));
                         return e;
                     } });
    cases.push_back({ "ArcWithArrowHead", [] {
                         auto e = std::make_unique<TEquation>();
                         auto a = std::make_unique<TEQSimpleArcEx>();
                         a->Add(MarkRun(QStringLiteral("AB")));
                         a->SetStyle(1);
                         e->Add(std::move(a));
                         return e;
                     } });
    cases.push_back({ "ArcOverAFraction", [] {
                         auto e = std::make_unique<TEquation>();
                         auto a = std::make_unique<TEQSimpleArcEx>();
                         // A fraction as the only child, so the arc sits over a two-level body
                         // rather than a single run.
                         auto f = std::make_unique<TEQFraction>();
                         f->AddNumerator(MarkRun(QStringLiteral("1")));
                         f->AddDenomerator(MarkRun(QStringLiteral("2")));
                         a->Add(std::move(f));
                         a->SetStyle(2);
                         e->Add(std::move(a));
                         return e;
                     } });
    cases.push_back({ "ValueThreeBarsWithSuperscript", [] {
                         auto e = std::make_unique<TEquation>();
                         auto b = std::make_unique<TEQSimpleValueEx>();
                         b->Add(MarkRun(QStringLiteral("0,3")));
                         b->Add1(MarkRun(QStringLiteral("n")));
                         b->SetStyle(3);
                         b->SetSuper(1);
                         // The text colour is set here, while other cases set only the mark
                         // colour.
                         b->SetTextColor(0x00404040);
                         e->Add(std::move(b));
                         return e;
                     } });
    cases.push_back({ "ValueStylesOutsideTheDrawnRange", [] {
                         // stored as they are; only layout raises 0 to 1
                         auto e = std::make_unique<TEquation>();
                         auto zero = std::make_unique<TEQSimpleValueEx>();
                         zero->Add(MarkRun(QStringLiteral("x")));
                         zero->SetStyle(0);
                         e->Add(std::move(zero));
                         auto many = std::make_unique<TEQSimpleValueEx>();
                         many->Add(MarkRun(QStringLiteral("y")));
                         // A style close to the largest 32-bit signed value, far beyond the drawn
                         // bar counts.
                         many->SetStyle(2000000000);
                         e->Add(std::move(many));
                         return e;
                     } });
    cases.push_back({ "MarksNested", [] {
                         // bars over a vector over a superscript, after a run
                         auto e = std::make_unique<TEquation>();
                         e->Add(MarkRun(QStringLiteral("k =")));
                         // Built inside out: the superscript goes into the vector after its run
                         // "a", and the vector becomes the bar mark's only child. Only the bar
                         // mark is added to the row, after "k =".
                         auto sup = std::make_unique<TEQSimpleSuperscript>();
                         sup->Add(MarkRun(QStringLiteral("3")));
                         auto v = std::make_unique<TEQSimpleVectorEx>();
                         v->Add(MarkRun(QStringLiteral("a")));
                         v->Add(std::move(sup));
                         auto b = std::make_unique<TEQSimpleValueEx>();
                         b->Add(std::move(v));
                         b->SetStyle(2);
                         e->Add(std::move(b));
                         return e;
                     } });
}

} // namespace mirelo::test
