// Everything an equation draws - text, lines, glyph outlines - moves together
// with the text canvas's origin (a view port), so marks, signs and fences stay
// with their text.

#include "eq_canvas_support.h"
#include "eq_symbol_outlines.h"
#include "eq_test_support.h"

#include "equation/symbol_object.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

class EqOrigin : public test::SynthCanvasTest {};

TEST_F(EqOrigin, EveryFamilyDrawsMovedByTheOrigin)
{
    TScopedSymbolSource scope(test::TableSizeSymbols());
    for (const test::TFamilyCase& fc : test::FamilyCases()) {
        SCOPED_TRACE(fc.Name);
        auto c = Canvas();
        auto e = fc.Build();
        e->SetBasePoint({ 5, 60 });
        Layout(*e, *c);
        TRecordingCanvas& rec = Record(*c);
        e->Draw(c.get());
        const std::vector<TRecordingCanvas::TRecord> atZero = rec.Records();
        rec.ClearRecords();
        c->SetViewPort(10, 5);
        e->Draw(c.get());
        const auto& moved = rec.Records();
        ASSERT_EQ(moved.size(), atZero.size());
        for (size_t i = 0; i < moved.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(moved[i].Op, atZero[i].Op);
            // scale 2: the origin (10, 5) is (20, 10) pixels
            const TRectF a = atZero[i].DeviceBounds();
            const TRectF b = moved[i].DeviceBounds();
            EXPECT_NEAR(b.Left - a.Left, 20, 1e-3);
            EXPECT_NEAR(b.Top - a.Top, 10, 1e-3);
            EXPECT_NEAR(b.Width(), a.Width(), 1e-3);
        }
    }
}

} // namespace
} // namespace mirelo
