// The sample's effects page: a page of the sample, written and read back byte
// for byte with every effect kind in it (the distortions with their wave
// tables, the runs, the star field, the squares), and played for a few frames:
// the flag ripples where it stands and the stars shine inside their field.

#include "sample_scene/effects_page.h"

#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "objects/object_kinds.h"
#include "objects/vx_distort.h"
#include "platform/bitmap.h"
#include "platform/files.h"
#include "sample_scene/sample_pages.h"
#include "script/macro_runner.h"

#include <gtest/gtest.h>

#include <QFile>

#include <set>

namespace mirelo {
namespace {

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(EffectsPage, IsAPageOfTheSample)
{
    bool found = false;
    for (const sample::TSamplePage& page : sample::SamplePages())
        found |= page.FileName == QStringLiteral("effects.gmf") && page.Build == &sample::BuildEffectsPage;
    EXPECT_TRUE(found);
}

TEST(EffectsPage, WrittenPageLoadsBackByteForByteAndPlays)
{
    RegisterObjectKinds();
    platform::TTempFolder folder(QStringLiteral("mirelo-effects-page"));
    const QString first = folder.FilePath(QStringLiteral("effects.gmf"));
    const QString second = folder.FilePath(QStringLiteral("again.gmf"));
    {
        TVXScene scene;
        scene.SetScriptRunner(&DefaultMacroRunner());
        sample::BuildEffectsPage(scene);
        ASSERT_TRUE(scene.SaveToFile(first));
    }
    TVXScene scene;
    scene.SetScriptRunner(&DefaultMacroRunner());
    ASSERT_TRUE(scene.LoadFromFile(first));
    std::set<int32_t> kinds;
    for (const auto& obj : scene.Objects())
        kinds.insert(obj->Style());
    EXPECT_EQ(kinds, (std::set<int32_t> {kind::Background, kind::DistortY, kind::DistortX, kind::RunHorz, kind::RunVert,
                                           kind::Stars, kind::Squares}));
    ASSERT_TRUE(scene.SaveToFile(second));
    EXPECT_EQ(Bytes(second), Bytes(first));
    auto* flag = dynamic_cast<TVXObjDistortX*>(scene.GetObjectName(sample::EffectsFlagName));
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->FDMax, 90);
    EXPECT_EQ(flag->FMaxAmplify, 18);

    scene.SetPlaying(true);
    scene.BeforePlay();
    TVXDibContext context(sample::PageWidth, sample::PageHeight);
    for (int frame = 0; frame < 5; ++frame) {
        ASSERT_TRUE(context.BeginScene());
        context.Clear();
        scene.DoAction(&context);
        scene.DoDraw(&context);
        context.EndScene();
    }
    EXPECT_EQ(flag->FDLine, 15);
    const TBitmap& bm = *context.Bitmap();
    // The middle of the flag's lower stripes: red or yellow, never the night.
    const uint32_t night = bm.Pixel(120, 40);
    const uint32_t stripe = bm.Pixel(int32_t(sample::EffectsFlagX) + 250, int32_t(sample::EffectsFlagY) + 100);
    EXPECT_NE(stripe, night);
    EXPECT_GT((stripe >> 16) & 0xFF, 200u) << std::hex << stripe;
    // Some star pixel differs from the sky inside the field.
    int32_t lit = 0;
    for (int32_t y = 300; y < 600; ++y)
        for (int32_t x = 560; x < 1260; ++x)
            lit += bm.Pixel(x, y) != night;
    EXPECT_GT(lit, 100);
}

} // namespace
} // namespace mirelo
