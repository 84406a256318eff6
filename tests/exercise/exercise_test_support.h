#pragma once

// Shared by the exercise tests: bitmap faces with known metrics and picture
// strips of solid frames.
//
// The family "Synth" exists at 24 pixels, regular and bold (our own font
// writer's files, registered with the process-wide font manager for the life
// of the fixture). At 12 points on a canvas of scale 2: TextHeight 12 units,
// letters 3 units wide, SpaceWidth 2, BaselineLocal 11.

#include "exercise/exercise_model.h"
#include "graphics/dex_ctrls.h"
#include "graphics/dib_canvas.h"
#include "graphics/dib_font_builders.h"
#include "graphics/dib_font_manager.h"
#include "graphics/dib_test_support.h"
#include "platform/bitmap.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace mirelo::test {

inline constexpr float kLetter = 3; // units per letter of Synth at 12 points, scale 2
inline constexpr float kLine = 12; // its text height

class ExerciseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDibFontManager();
        const std::vector<TPackageFont> fonts {
            { 24, false, false, SizedFontBytes(24) },
            { 24, true, false, SizedFontBytes(24, true) },
        };
        FDir.Write(QStringLiteral("synth.dfp"), PackageBytes(QStringLiteral("Synth"), fonts));
        DibFontManager()->AutoRegisterPackages(FDir.Path());
    }
    void TearDown() override { ResetDibFontManager(); }

    // The model draws its texts with the Synth faces at 12 points. The switch
    // comes first: only a font change makes the kinds measure the font again.
    static void UseSynth(TExerciseModel& model)
    {
        model.SetUseDibFont(true);
        model.Font().SetFamily(QStringLiteral("Synth"));
        model.Font().SetSize(12);
    }

    // A text canvas of w x h pixels with the Synth faces.
    static std::unique_ptr<TDibCanvas> SynthCanvas(int32_t w = 400, int32_t h = 200)
    {
        auto c = std::make_unique<TDibCanvas>();
        c->SetCanvasSize(w, h);
        c->Font().SetFamily(QStringLiteral("Synth"));
        c->Font().SetSize(12);
        c->SetUseDibFont(true);
        return c;
    }

    TempFolder FDir;
};

// A strip of solid frames, side x side pixels each, at scale 1 (so each frame
// is side x side units); colours are premultiplied pixels.
inline std::unique_ptr<TDEXImage> SolidStrip(int32_t side, std::initializer_list<uint32_t> colours)
{
    const std::vector<uint32_t> c(colours);
    auto dib = MakeDib(side * int32_t(c.size()), side, [&](int32_t x, int32_t) { return c[size_t(x / side)]; });
    auto image = std::make_unique<TDEXImage>();
    image->AssignDib(dib.get());
    image->SetCount(int32_t(c.size()));
    return image;
}

inline constexpr uint32_t kGrey = 0xFFC0C0C0u;
inline constexpr uint32_t kGreen = 0xFF00C000u;
inline constexpr uint32_t kBlue = 0xFF0000C0u;
inline constexpr uint32_t kRed = 0xFFC00000u;

// What a host does before showing the model: its canvas at the region's size,
// cleared, then DrawControl.
inline void RenderModel(TExerciseModel& model)
{
    model.PrepareContext();
    TDibCanvas& canvas = model.DibCanvas();
    ASSERT_TRUE(canvas.BeginScene());
    canvas.SetViewPort(0, 0);
    canvas.Clear();
    model.DrawControl(canvas);
    canvas.EndScene();
}

// The model canvas's pixel at unit point (x, y) (scale 2).
inline uint32_t PixelAt(TExerciseModel& model, float x, float y)
{
    const TBitmap* bm = model.DibCanvas().Bitmap();
    const float s = model.DibCanvas().ScaleFactor();
    return bm ? bm->Pixel(int32_t(x * s), int32_t(y * s)) : 0;
}

} // namespace mirelo::test
