#pragma once

// Shared by the markup fuzz targets: the input is little-endian UTF-16, its
// first unit the layout settings, the rest the markup text, drawn and measured
// on a 200 x 120 canvas.
//
// Settings bits: 0 wrap, 1 measure only, 2-3 alignment (left, centre, right),
// 4-5 vertical placement (top, centre, bottom), 6 the system text layout in
// place of a bitmap face, 8-15 the rectangle's width in canvas units.

#include "fuzz_support.h"

#include "../../tests/graphics/dib_font_builders.h"
#include "graphics/dib_canvas.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace mirelo::fuzz {

inline void DrawMarkup(const uint8_t* data, size_t size)
{
    EnsureApplication();
    static std::unique_ptr<TDibFont> face = [] {
        test::TSyntheticFont shape;
        shape.Height = 24;
        shape.Baseline = 22;
        shape.AtlasWidth = 1024;
        return test::BuildSyntheticFont(shape);
    }();
    const QString input = Utf16FromBytes(data, size);
    const uint16_t settings = input.isEmpty() ? 0 : input.at(0).unicode();
    const QString text = input.mid(1);

    TDibCanvas canvas;
    canvas.SetCanvasSize(200, 120);
    canvas.Font().SetSize(12);
    if (!(settings & 0x40)) {
        canvas.SetUseDibFont(true);
        canvas.SetDibFont(face.get());
    }
    TDibFontDrawTextOptions flag = 0;
    if (settings & 1)
        flag |= dtoWordBreak;
    if (settings & 2)
        flag |= dtoCalculate;
    const TDibFontDrawTextOptions aligns[] = { 0, dtoCenter, dtoRight, dtoRight };
    const TDibFontDrawTextOptions places[] = { 0, dtoVCenter, dtoBottom, dtoBottom };
    flag |= aligns[(settings >> 2) & 3] | places[(settings >> 4) & 3];
    const float width = float(settings >> 8);

    canvas.BeginScene();
    TRectF rt { 2, 3, 2 + width, 60 };
    int32_t end = 0;
    canvas.DrawFormatText(rt, text, flag, &end);
    // Again from the state the first call left, measured the other way.
    TRectF again { 2, 3, 2 + width, 60 };
    canvas.DrawFormatText(again, text, TDibFontDrawTextOptions(flag ^ dtoCalculate), nullptr);
    canvas.EndScene();
    canvas.SetDibFont(nullptr);
}

// The seeds: every markup sample under a few settings.
inline std::vector<QByteArray> MarkupSeeds(const std::vector<QString>& samples)
{
    std::vector<QByteArray> seeds;
    const uint16_t settings[] = { 0x0000, 0x3C01, 0x1403, 0x0A05, 0x6418, 0x2841, 0x0029, 0xFF00 };
    size_t n = 0;
    for (const QString& sample : samples) {
        const uint16_t s = settings[n++ % std::size(settings)];
        seeds.push_back(BytesFromUtf16(QString(QChar(s)) + sample));
    }
    return seeds;
}

} // namespace mirelo::fuzz
