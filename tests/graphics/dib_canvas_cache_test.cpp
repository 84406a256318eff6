// The text canvas remembers system-layout metrics and widths per font: what it
// answers must be what the layout measures in the font in use at the time.

#include "graphics/dib_canvas.h"
#include "platform/font.h"

#include <gtest/gtest.h>

namespace mirelo {

TEST(DibCanvasLayoutCache, MeasuresFollowTheFontInUseAcrossChangesBackAndForth)
{
    TDibCanvas c;
    c.SetScaleFactor(1);
    const QString texts[] = { QStringLiteral("abc"), QStringLiteral("Wide text "), QStringLiteral("x") };
    struct TSeen {
        float Size;
        TFontStyles Style;
        float Widths[3];
        float Height;
        float Space;
        int32_t Baseline;
    };
    std::vector<TSeen> first;
    // Each font measured fresh (a new canvas, nothing remembered) ...
    for (float size : { 12.0f, 24.0f, 9.0f }) {
        for (TFontStyles style : { TFontStyles(0), TFontStyles(fsBold) }) {
            TDibCanvas fresh;
            fresh.SetScaleFactor(1);
            fresh.Font().SetSize(size);
            fresh.Font().SetStyle(style);
            TSeen s { size, style, {}, fresh.TextHeight(), fresh.SpaceWidth(), fresh.Baseline() };
            for (int i = 0; i < 3; ++i)
                s.Widths[i] = fresh.TextWidth(texts[i]);
            first.push_back(s);
        }
    }
    // ... and again on one canvas going back and forth between them.
    for (int round = 0; round < 3; ++round) {
        for (const TSeen& s : first) {
            SCOPED_TRACE(testing::Message() << "size " << s.Size << " style " << int(s.Style) << " round " << round);
            c.Font().SetSize(s.Size);
            c.Font().SetStyle(s.Style);
            EXPECT_EQ(c.TextHeight(), s.Height);
            EXPECT_EQ(c.SpaceWidth(), s.Space);
            EXPECT_EQ(c.Baseline(), s.Baseline);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(c.TextWidth(texts[i]), s.Widths[i]) << texts[i].toStdString();
        }
    }
    EXPECT_GT(first[2].Widths[0], first[0].Widths[0] * 1.5f) << "24 points measure wider than 12";
    EXPECT_GT(first[2].Height, first[0].Height);
}

TEST(DibCanvasLayoutCache, ScaleChangesMeasureInTheNewPixelSize)
{
    TDibCanvas c;
    c.SetScaleFactor(1);
    const float at1 = c.TextWidth(QStringLiteral("abcdef"));
    c.SetScaleFactor(2);
    const float at2 = c.TextWidth(QStringLiteral("abcdef"));
    c.SetScaleFactor(1);
    EXPECT_EQ(c.TextWidth(QStringLiteral("abcdef")), at1);
    // Canvas units: the same width give or take the pixel rounding of glyphs.
    EXPECT_NEAR(at2, at1, at1 * 0.1f);
}

} // namespace mirelo
