#pragma once

// TDibCanvas: the text and shape canvas every drawn object, exercise, document
// and equation writes through. It sits on a drawing context (a bitmap and its
// canvas) and works in canvas units: a caller's point (x, y) lands on the bitmap
// at ((x + OriginX) * ScaleFactor, (y + OriginY) * ScaleFactor), and widths and
// heights come back divided by ScaleFactor, unless an operation says otherwise.
//
// Text goes through a bitmap font when UseDibFont is on and a face exists: the
// four faces (regular, bold, italic, bold italic) of the current family and size
// come from the font manager, or one face is handed in through SetDibFont.
// Otherwise it goes through the system text layout, with the font's size in
// points made pixels (96/72) at the scale factor.
//
// Drawing uses whatever canvas matrix, text colour, style, script mode,
// alignment and justification the last caller left; nothing draws without a
// canvas, while measuring still works.

#include "graphics/dib_font.h"
#include "platform/canvas.h"
#include "platform/font.h"
#include "platform/types.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace mirelo {

class TBitmap;
class TVXDibContext;
struct TDibCanvasLayoutCache;

class TDibCanvas {
public:
    // A canvas with a context of its own (20 x 20 pixels).
    explicit TDibCanvas(TCanvasQuality AQuality = TCanvasQuality::HighQuality);
    // A canvas drawing into the caller's bitmap, which it does not own.
    static std::unique_ptr<TDibCanvas> CreateFromBitmap(TBitmap* ABitmap, TCanvasQuality AQuality);
    // Hands its faces back to the font manager; frees its own context.
    ~TDibCanvas();
    TDibCanvas(const TDibCanvas&) = delete;
    TDibCanvas& operator=(const TDibCanvas&) = delete;

    // Target.

    // A new own context of the given pixel size (sides below 1 become 20, above
    // 4095 become 4096); nothing when the size is the current one.
    void SetCanvasSize(int32_t AWidth, int32_t AHeight);
    // Draws into AContext without owning it (its size becomes the canvas size);
    // null detaches.
    void SetCanvasContext(TVXDibContext* AContext);
    TVXDibContext* Context() const { return FContext; }
    TBitmap* Bitmap() const;
    // The context switches to another bitmap; the canvas size stays.
    void SetBitmap(TBitmap* Value);
    TCanvas* Canvas() const;
    int32_t CanvasWidth() const { return FCanvasWidth; }
    int32_t CanvasHeight() const { return FCanvasHeight; }
    const TRectF& CanvasRect() const { return FCanvasRect; }
    // The size in canvas units.
    float Width() const { return float(FCanvasWidth) / FScale; }
    float Height() const { return float(FCanvasHeight) / FScale; }
    TCanvasQuality Quality() const { return FQuality; }

    bool BeginScene();
    void EndScene();
    void Clear();
    // Scrolls the content by (dx, dy) canvas units.
    void ScrollContent(int32_t dx, int32_t dy);
    // The canvas bitmap onto another canvas, at (X, Y) or stretched to (X, Y, W,
    // H) in that canvas's units; opacity 0..1.
    void Draw(TCanvas& ACanvas, float X, float Y, float AOpacity);
    void DrawStretchOn(TCanvas& ACanvas, float X, float Y, float W, float H, float AOpacity);

    // Scale and origin.

    float ScaleFactor() const { return FScale; }
    // A new value rebuilds the faces at the new pixel size.
    void SetScaleFactor(float Value);
    // Back to DefaultCanvasScale; faces and layout font keep their size until
    // the next font change.
    void ResetToDefaultScale();
    // The origin in canvas units.
    void SetViewPort(int32_t ox, int32_t oy);
    int32_t OriginX() const { return FOriginX; }
    int32_t OriginY() const { return FOriginY; }

    // Font state.

    // Family, size (points) and style; every change runs FontChanged.
    TFont& Font() { return FFont; }
    void SetFont(const TFont& Value) { FFont.Assign(Value); }
    bool UseDibFont() const { return FUseDibFont; }
    void SetUseDibFont(bool Value);
    // The face in use: one of the four, or one handed in.
    TDibFont* DibFont() const { return FCurrentDibFont; }
    // Uses a bitmap font from outside (neither released nor freed by the
    // canvas); null goes back to the regular face.
    void SetDibFont(TDibFont* Value);
    void RejectExternalDibFont();
    void UpdateFont() { FontChanged(); }
    int32_t ScriptMode() const { return FScriptMode; }
    // 0 normal, 1 superscript, -1 subscript.
    void SetScriptMode(int32_t Value);
    TColor TextColor() const { return FTextColor; }
    void SetTextColor(TColor Value);
    // Only dtoRight and dtoBaseline act on TextOut.
    TDibFontDrawTextOptions TextAlignment() const { return FTextAlign; }
    void SetTextAlignment(TDibFontDrawTextOptions Value) { FTextAlign = Value; }
    TColor BackColor() const { return FBkColor; }
    void SetBackColor(TColor Value) { FBkColor = Value; }
    uint32_t BkMode() const { return FBkMode; }
    void SetBkMode(uint32_t Value) { FBkMode = Value; }
    // Percent.
    uint16_t Opacity() const { return FOpacity; }
    void SetOpacity(uint16_t Value) { FOpacity = Value; }
    void SetSpecialDibTextColor(TColor NColor, TColor MColor);

    // Metrics: canvas units, but Baseline in pixels.
    float LineHeight();
    float SpaceWidth() const { return FSpaceWidth / FScale; }
    float BaselineLocal() const { return float(FBaseline) / FScale; }
    int32_t Baseline() const { return FBaseline; }
    const TTextJustificationInfo& Justification() const { return FJustify; }

    // Text.

    float TextWidth(const QString& AText);
    float TextWidth(const char16_t* AText, int32_t ACount);
    float TextHeight();
    // One line at (X, Y); answers its advance.
    float TextOut(float X, float Y, const QString& AText);
    float TextOut(float X, float Y, const char16_t* AText, int32_t ACount);
    // The same on another canvas (the bitmap-font path draws nothing without one).
    float TextOut(TCanvas* ACanvas, float X, float Y, const QString& AText);
    // Text in a rectangle; answers the height used.
    float DrawText(const TRectF& Rt, const QString& AText, TDibFontDrawTextOptions Flag);
    float DrawText(const TRectF& Rt, const char16_t* AText, int32_t ACount, TDibFontDrawTextOptions Flag);
    // The height of the text wrapped to the rectangle's width; nothing drawn.
    float CalcText(const TRectF& Rt, const char16_t* st, int32_t Len);
    // Spreads jaWidth canvas units over BreakCount blanks of the next text
    // output; (0, 0) clears.
    void SetTextJustification(int32_t jaWidth, int32_t BreakCount);
    // Blanks among the first Count characters, blanks at their end left out.
    static uint16_t ComputeBreakWord(const char16_t* p, uint16_t Count);
    void SetJustifyForLine(const char16_t* AText, int32_t Count, int32_t AWidth);
    void DrawJustifyText(const char16_t* AText, int32_t Count, TPoint pt, int32_t AWidth);
    void DrawJustifyText(const QString& AText, TPoint pt, int32_t AWidth);
    // Text with an underline style (0 none) and a strike style (0 none).
    float AdvTextOut(float X, float Y, const char16_t* wst, int32_t Count, uint16_t AUStyle, TColor AUColor,
        uint16_t AStrike, TColor AStrikeColor);
    // U+3000 to U+FA2D.
    static bool IsChineseChar(char16_t ch) { return ch >= 0x3000 && ch <= 0xFA2D; }
    // Draws or measures a "~" markup text (dib_canvas_format.cpp) in ARt
    // (canvas units): dtoCenter / dtoRight align the lines, dtoVCenter /
    // dtoBottom place a single line, dtoWordBreak wraps, dtoCalculate measures
    // only and writes the measured rectangle back into ARt. The text ends at its
    // first NUL and after 65,535 characters. Answers the height in canvas units;
    // EndLineWidth, when given, receives the right end of the last line.
    float DrawFormatText(TRectF& ARt, const QString& AText, TDibFontDrawTextOptions Flag,
        int32_t* EndLineWidth = nullptr);
    float DrawFormatText(TRectF& ARt, const char16_t* p, TDibFontDrawTextOptions Flag,
        int32_t* EndLineWidth = nullptr);

    // Shapes and bitmaps (canvas units moved by the origin and scaled, line
    // widths and radii scaled, opacity 0..1, unless said otherwise).

    void FillRect(const TRectF& Rt, TColor AColor, float AOpacity);
    void FillRect(const TRectF& Rt, float XRadius, float YRadius, uint8_t Corners, TAlphaColor AColor, float AOpacity);
    void Line(float X1, float Y1, float X2, float Y2, TColor AColor, float AOpacity, float ALineWidth);
    // Drawn with AStroke as given (its thickness is not scaled).
    void Line(float X1, float Y1, float X2, float Y2, float AOpacity, const TStrokeBrush& AStroke);
    void Rectangle(float X1, float Y1, float X2, float Y2, TColor AColor, float LineWidth, float AOpacity);
    void Rectangle(const TRectF& Rt, TColor AColor, float LineWidth, float AOpacity);
    void Rectangle(const TRectF& ARect, float XRadius, float YRadius, uint8_t ACorners, TAlphaColor AColor,
        int32_t LineWidth, float AOpacity, TCornerType ACornerType);
    // A copy of AStroke with its thickness scaled; the rectangle is scaled but
    // not moved by the origin.
    void Rectangle(const TRectF& ARect, float XRadius, float YRadius, uint8_t ACorners, const TStrokeBrush& AStroke,
        float AOpacity, TCornerType ACornerType);
    void DrawRectSides(const TRectF& ARect, float XRadius, float YRadius, uint8_t ACorners, TAlphaColor AColor,
        uint8_t ASides, int32_t LineWidth, float AOpacity, TCornerType ACornerType);
    // Moved by the origin, not scaled; the context draws nothing.
    void InvertRect(const TRect& Rt);
    // The whole bitmap at pixel (X, Y), opacity 1: neither origin nor scale.
    void DrawBitmap(const TBitmap* Bm, float X, float Y);
    // Into DesRect multiplied by the scale (no origin).
    void DrawBitmap(const TBitmap* ABitmap, const TRectF& SourceRect, const TRectF& DesRect, float AOpacity);
    void DrawBitmap(const TBitmap* ABitmap, const TRectF& DesRect, float AOpacity);

    // Public settings.

    TColor VioletTextColor = 0x9400BE; // "~N" markup
    TColor RedTextColor = 0x0036C2; // "~M" markup
    TColor DefaultColor = 0;
    uint8_t GlobalAlign = 0;
    uint8_t GlobalIndent = 0;
    int32_t PenWidth = 0;
    uint32_t Color = 0xFFFFFF;
    // Text shadow and outline of bitmap fonts.
    bool Shadow = false;
    TColor ShadowColor = 0;
    bool Outline = false;
    TColor OutlineColor = 0xFFFFFF;
    bool UsingExternalDibFont = false;

    // The canvas size limits.
    static constexpr int32_t kMinCanvasSide = 1;
    static constexpr int32_t kDefaultCanvasSide = 20;
    static constexpr int32_t kMaxCanvasSide = 4096;

private:
    TDibCanvas(TCanvasQuality AQuality, TBitmap* ABitmap);
    void Init();

    void FontChanged();
    void SelectDibFont();
    void ReleaseDibFonts();
    void UpdateLayoutFont();
    // The bitmap face to write with, or null for the system layout.
    TDibFont* Face() const { return FUseDibFont ? FCurrentDibFont : nullptr; }
    // Hands the drawing settings to the face.
    void PrepareFace(TDibFont& face);
    // After a call: a face from outside stops pointing at this canvas's
    // justification record, so no font keeps a pointer into a freed canvas.
    void EndFaceCall(TDibFont& face);
    // DrawText through the bitmap font: r in pixels; answers the height in
    // canvas units.
    float FaceDrawText(TDibFont& face, TRectF r, const char16_t* text, int32_t count, TDibFontDrawTextOptions Flag);
    bool OwnsFace(const TDibFont* face) const
    {
        return face && (face == FDFRegular || face == FDFBold || face == FDFItalic || face == FDFBoldItalic);
    }
    float LayoutPixelSize() const;
    TPointF ToPixels(float X, float Y) const { return { (X + float(FOriginX)) * FScale, (Y + float(FOriginY)) * FScale }; }
    TRectF ToPixels(const TRectF& r) const;
    TRectF Scaled(const TRectF& r) const { return { r.Left * FScale, r.Top * FScale, r.Right * FScale, r.Bottom * FScale }; }
    int32_t ScriptShift() const;

    float TextOutOn(TCanvas* target, float X, float Y, const char16_t* AText, int32_t ACount);
    float LayoutTextWidth(const char16_t* AText, int32_t ACount);
    float DoDrawJustifyText(TCanvas* target, float px, float py, const char16_t* AText, int32_t ACount);
    float MeasureJustifiedText(const char16_t* AText, int32_t ACount);
    void StrokeOutline(TCanvas& canvas, const TRectF& r, float xr, float yr, uint8_t corners, TCornerType type,
        uint8_t sides, float opacity);

    TCanvasQuality FQuality = TCanvasQuality::HighQuality;
    bool FOwnContext = false;
    bool FUseDibFont = false;
    TVXDibContext* FContext = nullptr;
    std::unique_ptr<TVXDibContext> FOwnedContext;
    std::unique_ptr<TTextLayout> FTextLayout;
    float FSpaceWidth = 0;
    float FScale = 2.0f;
    int32_t FBaseline = 0;
    TDibFont* FDFRegular = nullptr;
    TDibFont* FDFBold = nullptr;
    TDibFont* FDFItalic = nullptr;
    TDibFont* FDFBoldItalic = nullptr;
    TDibFont* FCurrentDibFont = nullptr;
    TFont FFont;
    TColor FTextColor = 0;
    TDibFontDrawTextOptions FTextAlign = dtoLeft;
    TColor FBkColor = 0xFFFFFF;
    uint32_t FBkMode = 0;
    uint16_t FOpacity = 100;
    int32_t FOriginX = 0;
    int32_t FOriginY = 0;
    int32_t FCanvasWidth = 0;
    int32_t FCanvasHeight = 0;
    TRectF FCanvasRect;
    int32_t FCurrentFontSize = 0;
    QString FCurrentFontName;
    TFontStyles FCurrentFontStyle = 0;
    int32_t FScriptMode = 0;
    TPointF FLastTextPos;
    TTextJustificationInfo FJustify;
    // System layout fonts' metrics and text widths; the index of the layout's
    // font among them (-1 before the first) and the height of "A" in it.
    std::unique_ptr<TDibCanvasLayoutCache> FLayoutCache;
    int32_t FLayoutFont = -1;
    float FLayoutTextHeight = 0;
};

} // namespace mirelo
