#pragma once

// TFont: a font by family, size and style, with a change notification; and
// TTextLayout: one block of text laid out with the system's fonts (word wrap,
// alignment, measuring, drawing on a TCanvas).

#include "platform/types.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QPainter;

namespace mirelo {

class TBitmapCanvas;
class TCanvas;

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

// The width of a face relative to its regular width (condensed 75 %, expanded
// 125 %, ...); a face without such a cut is scaled to the width.
enum class TFontStretch : uint8_t {
    UltraCondensed,
    ExtraCondensed,
    Condensed,
    SemiCondensed,
    Regular,
    SemiExpanded,
    Expanded,
    ExtraExpanded,
    UltraExpanded,
};

// The installed family that stands for a family named by content. Content was
// made with the fonts of Windows: their names map to the metric-compatible
// Liberation faces (Times New Roman to Liberation Serif, Arial to Liberation
// Sans, Courier New to Liberation Mono, ignoring case), so that texts keep
// their line breaks; any other name is answered unchanged.
QString MetricCompatibleFamily(const QString& family);

class TFont {
public:
    // The family used when none is named.
    static QString DefaultFamily();

    const QString& Family() const { return FFamily; }
    // Size in points (a point is 96/72 of a pixel at scale 1).
    float Size() const { return FSize; }
    TFontStyles Style() const { return FStyle; }

    void SetFamily(const QString& family);
    void SetSize(float size);
    void SetStyle(TFontStyles style);
    // Copies family, size and style; notifies once when anything changed.
    void Assign(const TFont& source);

    // Called after every change of family, size or style.
    std::function<void()> OnChanged;

private:
    void Changed();

    QString FFamily = DefaultFamily();
    float FSize = 12;
    TFontStyles FStyle = 0;
};

enum class TTextAlign { Leading, Center, Trailing };

// A block of text laid out with a font at a pixel size. Lines break at line
// breaks in the text and, with word wrap, at the maximum width. Measures are in
// pixels; trailing blanks count in a line's width.
class TTextLayout {
public:
    TTextLayout();
    ~TTextLayout();
    TTextLayout(const TTextLayout&) = delete;
    TTextLayout& operator=(const TTextLayout&) = delete;

    // Changes between BeginUpdate and EndUpdate lay the text out once.
    void BeginUpdate() { ++FUpdating; }
    void EndUpdate();

    void SetText(const QString& text);
    const QString& Text() const { return FText; }
    // The family goes through MetricCompatibleFamily when the text is laid out.
    void SetFont(const QString& family, float pixelSize, TFontStyles style);
    void SetFontStretch(TFontStretch stretch);
    TFontStretch FontStretch() const { return FStretch; }
    const QString& FontFamily() const { return FFamily; }
    float FontPixelSize() const { return FPixelSize; }
    TFontStyles FontStyle() const { return FStyle; }
    void SetColor(TAlphaColor color) { FColor = color; }
    TAlphaColor Color() const { return FColor; }
    void SetOpacity(float opacity) { FOpacity = opacity; }
    float Opacity() const { return FOpacity; }
    void SetMaxSize(TSizeF size);
    TSizeF MaxSize() const { return FMaxSize; }
    void SetWordWrap(bool wrap);
    bool WordWrap() const { return FWordWrap; }
    void SetTopLeft(TPointF p) { FTopLeft = p; }
    TPointF TopLeft() const { return FTopLeft; }
    void SetHorizontalAlign(TTextAlign align);
    void SetVerticalAlign(TTextAlign align);

    // The rectangle the text covers, relative to TopLeft, inside the maximum size
    // and after alignment.
    TRectF TextRect();
    float TextWidth() { return TextRect().Width(); }
    float TextHeight() { return TextRect().Height(); }

    // Draws the text with its colour and opacity under the canvas's matrix.
    void RenderLayout(TCanvas& canvas);

    // The distance from the top of a line to its baseline (the ascent), in pixels.
    static float Baseline(const QString& family, float pixelSize, TFontStyles style,
        TFontStretch stretch = TFontStretch::Regular);

private:
    friend class TBitmapCanvas;
    // Paints the laid-out text at TopLeft with the painter's matrix and opacity
    // (for canvases that paint with Qt).
    void Draw(QPainter& painter);

    struct TImpl;
    TImpl& Impl();
    void Invalidate();

    QString FText;
    QString FFamily = TFont::DefaultFamily();
    float FPixelSize = 16;
    TFontStyles FStyle = 0;
    TFontStretch FStretch = TFontStretch::Regular;
    TAlphaColor FColor = 0xFF000000u;
    float FOpacity = 1;
    TSizeF FMaxSize { 65535, 65535 };
    bool FWordWrap = false;
    TPointF FTopLeft;
    TTextAlign FHAlign = TTextAlign::Leading;
    TTextAlign FVAlign = TTextAlign::Leading;
    int FUpdating = 0;
    std::unique_ptr<TImpl> FImpl;
};

} // namespace mirelo
