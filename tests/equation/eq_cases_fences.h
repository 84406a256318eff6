/*
 * Supplies builders for sample equations of the fence, bar, symbol character, arrow, horizontal
 * bracket, special arrow and sign families, plus a helper that appends their type-specific fields
 * to a dump line. AddFenceCases pushes {name, builder} pairs into a caller's table. Each builder
 * makes a fresh TEquation every time it is called, so a case can be rebuilt for each test that
 * uses it. Several cases hold negative, oversized or contradictory values, so the table also
 * covers how such values are stored and reported. DumpFenceFields only appends to a line the
 * caller has already started.
 */
#pragma once

// Sample equations of the fences, bars, symbol characters, arrows, braces and
// signs for the shared case table, and the dump of their own fields.

#include "equation/eq_arrows.h"
#include "equation/eq_fences.h"
#include "equation/eq_text_run.h"

#include <QString>

#include <memory>

namespace mirelo::test {

// Decodes the text as UTF-8, so runs such as "t°" keep their non-ASCII character; the returned run
// becomes one child of whatever owner it is added to.
inline std::unique_ptr<TEquationItem> FenceCaseRun(const char* text)
{
    return std::make_unique<TEQSimpleExpression>(QString::fromUtf8(text));
}

// Appends its cases to the table (a vector of {name, builder}).
template<typename TCases>
void AddFenceCases(TCases& cases)
{
    // Wraps one item as the only element of a new top-level equation. The builders that need it
    // capture it by copy, while the multi-item cases build their TEquation directly.
    auto one = [](std::unique_ptr<TEquationItem> item) {
        auto e = std::make_unique<TEquation>();
        e->Add(std::move(item));
        return e;
    };
    cases.push_back({ "FenceWithScripts", [one] {
                         auto f = std::make_unique<TEQFence>();
                         f->Add(FenceCaseRun("x + 1"));
                         f->AddSuper(FenceCaseRun("2"));
                         f->AddSub(FenceCaseRun("n"));
                         f->SetColor(0x00204060);
                         return one(std::move(f));
                     } });
    // Only the sub flag is set, and no sub row is ever added, so the fence stores a flag with
    // nothing behind it.
    cases.push_back({ "MixedFenceWithoutScriptFlags", [one] {
                         auto f = std::make_unique<TEQFence>();
                         f->SetFenceStyle(4); // [ )
                         f->SetHasSuper(false);
                         f->SetHasSub(true);
                         f->Add(FenceCaseRun("0; 1"));
                         return one(std::move(f));
                     } });
    // Style 0 with both script flags cleared and a single body row, unlike FenceWithScripts, which
    // leaves the flags at their defaults and fills both script rows.
    cases.push_back({ "AngleFence", [one] {
                         auto f = std::make_unique<TEQFence>();
                         f->SetFenceStyle(0);
                         f->SetHasSuper(false);
                         f->SetHasSub(false);
                         f->Add(FenceCaseRun("u, v"));
                         return one(std::move(f));
                     } });
    cases.push_back({ "DoubleBarsWithSuperscript", [one] {
                         auto a = std::make_unique<TEQAbsolute>();
                         a->SetNumClass(2);
                         a->SetHasSuper(true);
                         a->Add(FenceCaseRun("v"));
                         a->AddSuper(FenceCaseRun("2"));
                         return one(std::move(a));
                     } });
    cases.push_back({ "BarsWithHugeStoredCount", [one] {
                         // kept as stored, drawn with the capped count
                         auto a = std::make_unique<TEQAbsolute>();
                         // 200 is stored as is, and the dump reports it through NumClass even
                         // though drawing uses a capped count.
                         a->SetNumClass(200);
                         a->SetHasSub(true);
                         a->Add(FenceCaseRun("x"));
                         return one(std::move(a));
                     } });
    cases.push_back({ "SymbolChars", [] {
                         auto e = std::make_unique<TEquation>();
                         auto alpha = std::make_unique<TEQSymbolChar>();
                         alpha->SetCharCode(97);
                         // A negative height here and 70000 below, which lies outside the 16-bit
                         // unsigned range, show how out-of-range heights are kept.
                         alpha->SetFontHeight(-3);
                         alpha->SetLockFontSize(false);
                         e->Add(std::move(alpha));
                         e->Add(std::make_unique<TEQSymbolChar>()); // the blank of code 32
                         auto high = std::make_unique<TEQSymbolChar>();
                         high->SetCharCode(223);
                         high->SetFontHeight(70000);
                         e->Add(std::move(high));
                         return e;
                     } });
    cases.push_back({ "ArrowsWithTexts", [] {
                         auto e = std::make_unique<TEquation>();
                         auto a = std::make_unique<TEQArrow>();
                         // The degree sign reaches the run intact only through the UTF-8 decoding
                         // in FenceCaseRun.
                         a->AddNumerator(FenceCaseRun("t°"));
                         a->AddDenomerator(FenceCaseRun("xt"));
                         a->SetTextStyle(0);
                         a->SetArrowStyle(3);
                         e->Add(std::move(a));
                         auto b = std::make_unique<TEQArrowEx>();
                         b->AddNumerator(FenceCaseRun("H2"));
                         b->SetArrowStyle(2);
                         // A negative text style on the second arrow, set against style 0 on the
                         // first.
                         b->SetTextStyle(-1);
                         e->Add(std::move(b));
                         return e;
                     } });
    cases.push_back({ "HorzBrackets", [] {
                         auto e = std::make_unique<TEquation>();
                         auto b = std::make_unique<TEQHorzBracket>();
                         b->AddNumerator(FenceCaseRun("a + b"));
                         b->AddDenomerator(FenceCaseRun("n terms"));
                         b->SetTextStyle(3);
                         e->Add(std::move(b));
                         // A bracket with no text rows at all and a negative style, the empty
                         // counterpart of the first bracket.
                         auto c = std::make_unique<TEQHorzBracket>();
                         c->SetTextStyle(-7);
                         e->Add(std::move(c));
                         return e;
                     } });
    cases.push_back({ "SpecialArrowsAndSigns", [] {
                         auto e = std::make_unique<TEquation>();
                         auto a = std::make_unique<TEQSpecialArrow>();
                         a->SetStyle(4);
                         e->Add(std::move(a));
                         auto s = std::make_unique<TEQSign>();
                         // Style 9 on the first sign, while the second sign added below keeps
                         // every default.
                         s->SetStyle(9);
                         e->Add(std::move(s));
                         e->Add(std::make_unique<TEQSign>());
                         return e;
                     } });
}

// The own fields of these families, appended to an element's dump line.
inline void DumpFenceFields(const TEquationItem& item, QString& line)
{
    // The checks are independent, so an item whose type derives from several of these classes gets
    // each matching fragment, in this order.
    if (const auto* f = dynamic_cast<const TEQFence*>(&item))
        line += QStringLiteral(" fence %1 super %2 sub %3 codes %4 %5")
                    .arg(f->FenceStyle())
                    .arg(f->HasSuper())
                    .arg(f->HasSub())
                    .arg(f->LCharCode())
                    .arg(f->RCharCode());
    if (const auto* a = dynamic_cast<const TEQAbsolute*>(&item))
        line += QStringLiteral(" bars %1 super %2 sub %3").arg(a->NumClass()).arg(a->HasSuper()).arg(a->HasSub());
    // Because of the else, a special arrow reports only its style and glyph and never the
    // symbol-character fields, even when it is also a TEQSymbolChar.
    if (const auto* s = dynamic_cast<const TEQSpecialArrow*>(&item))
        line += QStringLiteral(" style %1 glyph %2").arg(s->Style()).arg(s->CharID());
    else if (const auto* c = dynamic_cast<const TEQSymbolChar*>(&item))
        line += QStringLiteral(" char %1 glyph %2 height %3 lock %4")
                    .arg(c->CharCode())
                    .arg(c->CharID())
                    .arg(c->FontHeight())
                    .arg(c->LockFontSize());
    // Text style comes before arrow style, matching the order of the two setters in the arrow
    // cases.
    if (const auto* a = dynamic_cast<const TEQArrow*>(&item))
        line += QStringLiteral(" text %1 arrow %2").arg(a->TextStyle()).arg(a->ArrowStyle());
    if (const auto* b = dynamic_cast<const TEQHorzBracket*>(&item))
        line += QStringLiteral(" text %1").arg(b->TextStyle());
}

} // namespace mirelo::test
