/*
 * Shared fixtures for the equation tests: MakeRun wraps text in a run element, FamilyCases returns
 * named builders that each make a fresh tree, NestedScripts makes a chain of superscripts of a
 * chosen depth, and Dump turns a tree into indented text lines so that two trees can be compared
 * as strings. DumpItem and DumpRow call each other, writing one line per element and one per row.
 * Each level of nesting adds two spaces of indent. Fields that belong to only some families are
 * added by the operator, fence and mark helpers from the included case headers. Builders are
 * std::function values, so each call gives an independent tree that a test may change or consume.
 */
#pragma once

// Shared by the equation tests and the fuzz seeds: sample equations of every
// element family built, a text dump of a tree for comparisons, and a text canvas
// whose bitmap font has known metrics.

#include "eq_cases_operators.h"
#include "eq_cases_fences.h"
#include "eq_cases_marks.h"
#include "equation/eq_scripts.h"
#include "equation/eq_text_run.h"
#include "equation/equation.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace mirelo::test {

// Every text run in the cases is made here, so MakeRun({}) gives a run with an empty QString (the
// EmptyRun case).
inline std::unique_ptr<TEQSimpleExpression> MakeRun(const QString& text)
{
    return std::make_unique<TEQSimpleExpression>(text);
}

// What a tree holds in every stored form (type codes, colours, texts, styles,
// rows), one line per node; the version is left out (the text form has none).
inline void DumpRow(const TEquation& row, int depth, QStringList& out);

// The header line holds the indent, the style code and both colours as hexadecimal padded to eight
// digits, so a colour of 0x00FF8040 prints as 00ff8040.
inline void DumpItem(const TEquationItem& item, int depth, QStringList& out)
{
    QString line = QStringLiteral("%1item %2 colour %3 text %4")
                       .arg(QString(depth * 2, u' '))
                       .arg(item.ItemStyle())
                       .arg(item.Color(), 8, 16, QChar(u'0'))
                       .arg(item.TextColor(), 8, 16, QChar(u'0'));
    // These checks are independent, not else-if, so an element whose class matches several casts
    // gets every matching suffix.
    if (const auto* run = dynamic_cast<const TEQSimpleExpression*>(&item))
        line += QStringLiteral(" \"%1\"").arg(run->Expression());
    if (const auto* value = dynamic_cast<const TEQSimpleValue*>(&item))
        line += QStringLiteral(" style %1").arg(value->Style());
    DumpOperatorFields(item, line);
    DumpFenceFields(item, line);
    DumpMarkFields(item, line);
    // HasRows separates an element with no rows from one whose rows are empty, so "no rows" and
    // "rows 0" dump differently; the loop below walks Count() rows in either case.
    line += item.HasRows() ? QStringLiteral(" rows %1").arg(item.Count()) : QStringLiteral(" no rows");
    out << line;
    // Each child row is dumped one level deeper, and DumpRow puts its elements one level deeper
    // again, so element lines and row lines alternate in depth.
    for (int32_t i = 0; i < item.Count(); ++i)
        DumpRow(*item.GetItem(i), depth + 1, out);
}

// Declared before DumpItem because the two call each other; a row prints only its element count,
// and its elements follow on their own lines.
inline void DumpRow(const TEquation& row, int depth, QStringList& out)
{
    out << QStringLiteral("%1row of %2").arg(QString(depth * 2, u' ')).arg(row.Count());
    for (int32_t i = 0; i < row.Count(); ++i)
        DumpItem(*row.GetItem(i), depth + 1, out);
}

// Starts at depth 0 with the top row. PlainRun gives "row of 1", then an indented item line ending
// in the run's text and " no rows". Joining with newlines makes a failed EXPECT_EQ show the
// differing line.
inline QString Dump(const TEquation& row)
{
    QStringList out;
    DumpRow(row, 0, out);
    return out.join(u'\n');
}

// One sample equation per element family and shape.
struct TFamilyCase {
    // afterTextForm defaults to an empty function, so most cases are built from two-element
    // braces, and the forms test checks that it is set before calling it.
    TFamilyCase(const char* name, std::function<std::unique_ptr<TEquation>()> build,
        std::function<void(TEquation&)> afterTextForm = {})
        : Name(name)
        , Build(std::move(build))
        , AfterTextForm(std::move(afterTextForm))
    {
    }
    // Used in SCOPED_TRACE messages and also looked up by value, as "Nested" is in the forms test.
    const char* Name;
    // Called again wherever a second copy is needed, since each call builds a new tree and trees
    // are not copied.
    std::function<std::unique_ptr<TEquation>()> Build;
    // What the text form cannot hold: applied to a built case to give what a
    // text-form round trip reads back (empty when the text form holds all).
    std::function<void(TEquation&)> AfterTextForm;
};

// Order matters to tests that pick by position: FamilyCases()[1] is PlainRun, the case the
// file-form test saves. Mark and operator cases follow MixedNumber, and fence cases come last.
inline std::vector<TFamilyCase> FamilyCases()
{
    std::vector<TFamilyCase> cases;
    // The empty row takes the zero-count path of every form.
    cases.push_back({ "EmptyRow", [] { return std::make_unique<TEquation>(); } });
    cases.push_back({ "PlainRun", [] {
                         auto e = std::make_unique<TEquation>();
                         e->Add(MakeRun(QStringLiteral("x + 1")));
                         return e;
                     } });
    cases.push_back({ "RunWithDisplayCharacters", [] {
                         auto e = std::make_unique<TEquation>();
                         // hyphen and apostrophe become the en dash and the right quote
                         e->Add(MakeRun(QStringLiteral("f'(x) - 2 Đường €")));
                         return e;
                     } });
    cases.push_back({ "EmptyRun", [] {
                         auto e = std::make_unique<TEquation>();
                         e->Add(MakeRun({}));
                         return e;
                     } });
    cases.push_back({ "ColouredRuns", [] {
                         auto e = std::make_unique<TEquation>();
                         e->Add(MakeRun(QStringLiteral("a")));
                         e->Add(MakeRun(QStringLiteral("b")));
                         // Colours are set after adding, through GetItem, so indexes 0 and 1
                         // follow the order of the Add calls.
                         e->GetItem(0)->SetColor(0x00FF8040);
                         e->GetItem(1)->SetTextColor(0xFFFFFFFFu); // negative as a signed number
                         return e;
                     } });
    cases.push_back({ "OverlinedValue", [] {
                         auto e = std::make_unique<TEquation>();
                         auto v = std::make_unique<TEQSimpleValue>();
                         v->SetExpression(QStringLiteral("0,(3)"));
                         // A negative style, so every form must keep its sign for the dumps to
                         // match.
                         v->SetStyle(-5);
                         e->Add(std::move(v));
                         return e;
                     } });
    cases.push_back({ "AngleRun", [] {
                         auto e = std::make_unique<TEquation>();
                         auto a = std::make_unique<TEQSimpleAngle>();
                         a->SetExpression(QStringLiteral("ABC"));
                         a->SetColor(0x00112233);
                         e->Add(std::move(a));
                         return e;
                     } });
    cases.push_back({ "Superscript", [] {
                         auto e = std::make_unique<TEquation>();
                         e->Add(MakeRun(QStringLiteral("x")));
                         auto sup = std::make_unique<TEQSimpleSuperscript>();
                         sup->Add(MakeRun(QStringLiteral("2")));
                         e->Add(std::move(sup));
                         return e;
                     } });
    cases.push_back({ "Subscript", [] {
                         auto e = std::make_unique<TEquation>();
                         e->Add(MakeRun(QStringLiteral("a")));
                         auto sub = std::make_unique<TEQSimpleSubscript>();
                         sub->Add(MakeRun(QStringLiteral("n")));
                         sub->Add(MakeRun(QStringLiteral("+1")));
                         e->Add(std::move(sub));
                         return e;
                     } });
    cases.push_back({ "Fraction", [] {
                         auto e = std::make_unique<TEquation>();
                         auto f = std::make_unique<TEQFraction>();
                         f->AddNumerator(MakeRun(QStringLiteral("1")));
                         f->AddDenomerator(MakeRun(QStringLiteral("x")));
                         f->SetColor(0x000000FF);
                         e->Add(std::move(f));
                         return e;
                     } });
    // Only the denominator is filled; the numerator row still exists and dumps as "row of 0".
    cases.push_back({ "FractionWithEmptyNumerator", [] {
                         auto e = std::make_unique<TEquation>();
                         auto f = std::make_unique<TEQFraction>();
                         f->AddDenomerator(MakeRun(QStringLiteral("7")));
                         e->Add(std::move(f));
                         return e;
                     } });
    cases.push_back({ "FractionWithExtraRow", [] {
                         // rows beyond the fixed ones are kept and stored
                         auto e = std::make_unique<TEquation>();
                         auto f = std::make_unique<TEQFraction>();
                         auto extra = std::make_unique<TEquation>();
                         extra->Add(MakeRun(QStringLiteral("extra")));
                         // AddItem appends a whole row, unlike AddNumerator and AddDenomerator,
                         // which put elements into the fixed rows; this gives the fraction a third
                         // row.
                         f->AddItem(std::move(extra));
                         e->Add(std::move(f));
                         return e;
                     } });
    cases.push_back({ "MixedNumber", [] {
                         auto e = std::make_unique<TEquation>();
                         auto f = std::make_unique<TEQFractionEx>();
                         // AddNumber fills the row for the whole part, in addition to the
                         // numerator and denominator rows.
                         f->AddNumber(MakeRun(QStringLiteral("2")));
                         f->AddNumerator(MakeRun(QStringLiteral("1")));
                         f->AddDenomerator(MakeRun(QStringLiteral("3")));
                         e->Add(std::move(f));
                         return e;
                     } });
    // Cases are appended, so adding one here shifts the position of everything after it, but not
    // PlainRun at index 1.
    AddMarkCases(cases);
    AddOperatorCases(cases);
    cases.push_back({ "Nested", [] {
                         // a fraction whose numerator holds a power, after a run
                         auto e = std::make_unique<TEquation>();
                         // The forms test expects three top elements here. It takes index 1 as
                         // this fraction, and the first element of its first row as the run "x".
                         e->Add(MakeRun(QStringLiteral("y =")));
                         auto f = std::make_unique<TEQFraction>();
                         f->AddNumerator(MakeRun(QStringLiteral("x")));
                         auto sup = std::make_unique<TEQSimpleSuperscript>();
                         // A fraction inside a superscript inside the numerator gives three levels
                         // of element nesting below the top row.
                         auto inner = std::make_unique<TEQFraction>();
                         inner->AddNumerator(MakeRun(QStringLiteral("1")));
                         inner->AddDenomerator(MakeRun(QStringLiteral("2")));
                         sup->Add(std::move(inner));
                         f->AddNumerator(std::move(sup));
                         f->AddDenomerator(MakeRun(QStringLiteral("x - 1")));
                         e->Add(std::move(f));
                         auto v = std::make_unique<TEQSimpleValue>();
                         // The value text is a letter followed by a combining mark, so its length
                         // in UTF-16 units is larger than the number of visible characters.
                         v->SetExpression(QStringLiteral("x̄"));
                         e->Add(std::move(v));
                         return e;
                     } });
    // Fence cases come last, after Nested.
    AddFenceCases(cases);
    return cases;
}

// Superscripts nested depth levels deep, a run at the bottom.
inline std::unique_ptr<TEquation> NestedScripts(int depth)
{
    // inner starts as the run and is wrapped once per turn, so depth 0 leaves the bare run and
    // depth 3 gives three superscripts around it.
    std::unique_ptr<TEquationItem> inner = MakeRun(QStringLiteral("z"));
    for (int i = 0; i < depth; ++i) {
        auto sup = std::make_unique<TEQSimpleSuperscript>();
        sup->Add(std::move(inner));
        inner = std::move(sup);
    }
    // The whole chain is one top element, so a reader that refuses it for its depth keeps no
    // element; the deep-nesting test expects Count() 0.
    auto e = std::make_unique<TEquation>();
    e->Add(std::move(inner));
    return e;
}

} // namespace mirelo::test
