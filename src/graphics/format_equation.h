#pragma once

// Embedded equations of the canvas markup ("~E ... ~e", TDibCanvas::DrawFormatText).
// The text canvas lays the markup out but cannot read equations: the equation
// layer sits above it. That layer installs one implementation of this interface
// for the whole process (InstallEquationFormatHook in equation/eq_format_hook.h),
// before the first markup text is drawn. Without one, embedded equations are
// skipped: they take no room and draw nothing.
//
// Called on the user-interface thread only. Positions and sizes are canvas
// units of the canvas passed in; font sizes are points.

#include "platform/types.h"

#include <QString>

namespace mirelo {

class TDibCanvas;

// The box of an equation laid out on a canvas.
struct TFormatEquationSize {
    float Width = 0;
    float Height = 0;
    // From the top of the box to the base line the equation sits on.
    float AboveHeight = 0;
};

class IFormatEquation {
public:
    virtual ~IFormatEquation() = default;

    // Lays out the equation written in the text form St with the given font
    // size and blank width on ACanvas. False when the text is damaged: the
    // equation is then skipped. May change the canvas font; the caller restores it.
    virtual bool Measure(TDibCanvas& ACanvas, const QString& St, float FontSize, float Spacing,
        TFormatEquationSize& Size) = 0;

    // Lays out and draws the equation with its base point at BasePoint and its
    // colours set to AColor; Width receives its width. False (nothing drawn)
    // when the text is damaged. May change the canvas font and text colour.
    virtual bool Draw(TDibCanvas& ACanvas, const QString& St, TPointF BasePoint, float FontSize, float Spacing,
        TColor AColor, float& Width) = 0;
};

// The installed implementation, or null. The hook is not owned: it must live
// until it is replaced (the equation layer installs a static one).
IFormatEquation* FormatEquationHook();
// Installs AHook (null removes it); answers the one it replaced.
IFormatEquation* SetFormatEquationHook(IFormatEquation* AHook);

} // namespace mirelo
