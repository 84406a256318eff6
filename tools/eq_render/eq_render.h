#pragma once

// Renders an equation given in its text form, or a "~" markup text, into a
// picture on a white background, sized to the measured box plus a margin.
// Text goes through the system text layout (no bitmap font is registered), and
// symbol outlines come from the process's symbol source (the built-in dot for
// every symbol when no table is found).
//
// Needs a Qt GUI application (the offscreen platform is enough).

#include "platform/bitmap.h"
#include "platform/types.h"

#include <QString>
#include <QStringList>

namespace mirelo::tools {

struct TEqRenderOptions {
    QString FontFamily = QStringLiteral("DejaVu Sans");
    // Points, 1..kMaxFontSize.
    float FontSize = 24;
    // Pixels per canvas unit, kMinScale..kMaxScale.
    float Scale = 2;
    // Text and line colour, $00BBGGRR.
    TColor Color = 0;
    // Around the measured box, canvas units.
    float Margin = 4;
    // Markup: the width of the text rectangle the lines wrap in, canvas units
    // (1..kMaxMarkupWidth).
    float MarkupWidth = 400;

    static constexpr float kMaxFontSize = 200;
    static constexpr float kMinScale = 0.25f;
    static constexpr float kMaxScale = 8;
    static constexpr float kMaxMarkupWidth = 4000;
};

// The largest picture side, in pixels (that of the text canvas).
constexpr int32_t kEqRenderMaxSide = 4096;

// The text a markup render answers while the text canvas has no markup drawing.

// Each answers false with a message in error when the input is refused (bad
// options, a damaged equation text, a picture larger than kEqRenderMaxSide).
bool RenderEquationText(const QString& textForm, const TEqRenderOptions& options, TBitmap& out, QString& error);
bool RenderMarkupText(const QString& text, const TEqRenderOptions& options, TBitmap& out, QString& error);

// Encodes the picture as PNG and replaces the file atomically.
bool SavePng(const TBitmap& image, const QString& path, QString& error);

// "RRGGBB" or "#RRGGBB" as a TColor; false for anything else.
bool ParseRgbColor(const QString& text, TColor& color);

// Worked examples of the equation text form (see EqRenderHelp): 1/2, the
// square root of x, and the sum of i for i = 1 to n.
inline constexpr const char* kEqExampleFraction = "001100120010001000120011001100100010001100110011001000100012";
inline constexpr const char* kEqExampleSquareRoot = "001100130010001000120011001100100010001x00100010";
inline constexpr const char* kEqExampleSum =
    "0011002180010001000130011001100100010001i0011001100100010001n0011001100100010003i=100322900110011";

// What --help prints: the options, and the equation text form for a person.
QString EqRenderHelp();

// The program: arguments without the program name. Answers the exit code (0
// done, 1 render or write failure, 2 usage error), writes what goes to the
// standard output (the help) to out and messages to err.
int RunEqRender(const QStringList& args, QString& out, QString& err);

} // namespace mirelo::tools
