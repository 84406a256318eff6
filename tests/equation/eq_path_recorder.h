#pragma once

// Test helpers of the glyph families: a canvas that keeps every filled path
// whole (so a test can compare a fitted glyph entry by entry), an element
// whose box the test sets, and symbol tables whose outlines the test writes.

#include "equation/equation.h"
#include "equation/geometry.h"
#include "equation/symbol_object.h"
#include "graphics/dib_canvas.h"
#include "graphics/vx_context.h"
#include "platform/canvas.h"
#include "platform/path_data.h"

#include <map>
#include <memory>
#include <vector>

namespace mirelo::test {

// Records the paths it fills, the lines and rectangles it strokes; draws nothing.
class TPathRecorder final : public TCanvas {
public:
    struct TFill {
        TPathData Path;
        TAlphaColor Color = 0;
        float Opacity = 0;
    };
    struct TStroke {
        TRectF Rect; // DrawRect
        TPointF P1, P2; // DrawLine
        TAlphaColor Color = 0;
        float Thickness = 0;
    };

    TPathRecorder(int32_t width, int32_t height)
    {
        FWidth = width;
        FHeight = height;
    }

    bool BeginScene() override { return true; }
    void EndScene() override { }
    bool InScene() const override { return true; }
    void Clear(TAlphaColor) override { }
    void DrawBitmap(const TBitmap&, const TRectF&, const TRectF&, float, bool) override { ++Bitmaps; }
    void FillRect(const TRectF&, float, float, uint8_t, float) override { }
    void DrawRect(const TRectF& r, float, float, uint8_t, float) override
    {
        Rects.push_back({ r, {}, {}, Stroke().Color, Stroke().Thickness });
    }
    void DrawLine(TPointF p1, TPointF p2, float) override { Lines.push_back({ {}, p1, p2, Stroke().Color, Stroke().Thickness }); }
    void FillEllipse(const TRectF&, float) override { }
    void DrawEllipse(const TRectF&, float) override { }
    void FillPath(const TPathData& path, float opacity) override { Fills.push_back({ path, Fill().Color, opacity }); }
    void DrawPath(const TPathData&, float) override { }
    void DrawTextLayout(TTextLayout&) override { ++Bitmaps; }
    void IntersectClipRect(const TRectF&) override { }

    std::vector<TFill> Fills;
    std::vector<TStroke> Lines;
    std::vector<TStroke> Rects;
    int32_t Bitmaps = 0; // glyphs of text (bitmap-font draws or text layouts)

protected:
    void SaveClip() override { }
    void RestoreClip() override { }
};

inline TPathRecorder& RecordPaths(TDibCanvas& c)
{
    auto recorder = std::make_unique<TPathRecorder>(c.CanvasWidth(), c.CanvasHeight());
    TPathRecorder& r = *recorder;
    c.Context()->SetCanvas(std::move(recorder));
    return r;
}

// The editable entries of a path (one per segment).
inline TPathDataEx Entries(const TPathData& path)
{
    TPathDataEx out;
    out.PathFrom(path);
    return out;
}

// An element whose box is set by the test, relative to its base point.
class TFixedBox final : public TEquationItem {
public:
    TFixedBox(float left, float top, float right, float bottom)
        : FBox { left, top, right, bottom }
    {
    }
    void CalcRect(TDibCanvas*) override
    {
        FRect = { FBasePoint.X + FBox.Left, FBasePoint.Y + FBox.Top, FBasePoint.X + FBox.Right, FBasePoint.Y + FBox.Bottom };
    }
    void DrawContent(TDibCanvas*) override { }

private:
    TRectF FBox;
};

inline std::unique_ptr<TEquation> FixedRow(float left, float top, float right, float bottom)
{
    auto row = std::make_unique<TEquation>();
    row->Add(std::make_unique<TFixedBox>(left, top, right, bottom));
    return row;
}

// Symbols 1 to count, each the outline given for its number or else Default.
inline std::unique_ptr<TMemorySymbolSource> SymbolsWith(const std::map<int32_t, QString>& outlines, int32_t count = 140,
    const QString& Default = QStringLiteral("M0,0 L100,0 L100,100 L0,100 Z"))
{
    auto source = std::make_unique<TMemorySymbolSource>();
    for (int32_t i = 1; i <= count; ++i) {
        const auto it = outlines.find(i);
        source->Add({ it != outlines.end() ? it->second : Default, 100, 80 });
    }
    return source;
}

} // namespace mirelo::test
