#pragma once

// A text canvas whose bitmap faces have known metrics: the family "Synth" at
// 8, 12, 16 and 24 pixels, made by our own font writer and registered with the
// process-wide font manager for the life of the fixture. A face of n pixels is
// n high with its baseline at n - 2; letters are 6 pixels wide, the blank 4.
// At scale 2 and 12 points (24 pixels): TextHeight 12, BaselineLocal 11,
// letters 3 canvas units, SpaceWidth 2; at 8 points: TextHeight 8, BaselineLocal 7.

#include "equation/equation.h"
#include "graphics/dib_canvas.h"
#include "graphics/dib_font_builders.h"
#include "graphics/dib_font_manager.h"
#include "graphics/vx_context.h"
#include "platform/canvas.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace mirelo::test {

class SynthCanvasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDibFontManager();
        std::vector<TPackageFont> fonts;
        for (uint16_t size : { 8, 12, 16, 24 })
            fonts.push_back({ size, false, false, SizedFontBytes(size) });
        FDir.Write(QStringLiteral("synth.dfp"), PackageBytes(QStringLiteral("Synth"), fonts));
        DibFontManager()->AutoRegisterPackages(FDir.Path());
    }
    void TearDown() override { ResetDibFontManager(); }

    std::unique_ptr<TDibCanvas> Canvas(float fontSize = 12)
    {
        auto c = std::make_unique<TDibCanvas>();
        c->SetCanvasSize(400, 200);
        c->Font().SetFamily(QStringLiteral("Synth"));
        c->Font().SetSize(fontSize);
        c->SetUseDibFont(true);
        return c;
    }

    // The calling protocol: the canvas's font size and spacing, then layout.
    static void Layout(TEquation& e, TDibCanvas& c)
    {
        e.ApplyFontSize(c.Font().Size());
        e.UpdateSpacing(c.SpaceWidth());
        e.Invalidate(&c);
    }

    static TRecordingCanvas& Record(TDibCanvas& c)
    {
        auto recording = std::make_unique<TRecordingCanvas>(c.CanvasWidth(), c.CanvasHeight());
        TRecordingCanvas& r = *recording;
        c.Context()->SetCanvas(std::move(recording));
        return r;
    }

    static std::vector<TRecordingCanvas::TRecord> Of(const TRecordingCanvas& canvas, TRecordingCanvas::TOp op)
    {
        std::vector<TRecordingCanvas::TRecord> out;
        for (const auto& r : canvas.Records())
            if (r.Op == op)
                out.push_back(r);
        return out;
    }

    TempFolder FDir;
};

} // namespace mirelo::test
