/*
 * Connects the equation layer to the canvas's equation hook. Each Measure or Draw call parses the
 * markup's text form into a new TEquation, applies the font size and spacing, and lays it out with
 * Invalidate before it reads the metrics or draws. No equation is kept between calls. The single
 * hook object is a function-local static, and InstallEquationFormatHook hands its address to
 * SetFormatEquationHook.
 */
#include "equation/eq_format_hook.h"

#include "equation/equation.h"
#include "graphics/dib_canvas.h"
#include "graphics/format_equation.h"

namespace mirelo {

namespace {

class TEquationFormatHook final : public IFormatEquation {
public:
    bool Measure(TDibCanvas& ACanvas, const QString& St, float FontSize, float Spacing,
        TFormatEquationSize& Size) override
    {
        TEquation e;
        if (!Read(e, St))
            return false;
        e.ApplyFontSize(FontSize);
        e.UpdateSpacing(Spacing);
        // Width, Height and AboveHeight are only read after this layout pass.
        e.Invalidate(&ACanvas);
        Size.Width = e.Width();
        Size.Height = e.Height();
        Size.AboveHeight = e.AboveHeight();
        return true;
    }

    bool Draw(TDibCanvas& ACanvas, const QString& St, TPointF BasePoint, float FontSize, float Spacing, TColor AColor,
        float& Width) override
    {
        TEquation e;
        if (!Read(e, St))
            return false;
        e.SetColor(AColor);
        e.SetTextColor(AColor);
        e.PlaceBasePoint(BasePoint);
        e.UpdateSpacing(Spacing);
        e.ApplyFontSize(FontSize);
        // Color, base point, spacing and size are all set before the layout pass, so Draw and the
        // returned Width use the final settings.
        e.Invalidate(&ACanvas);
        e.Draw(&ACanvas);
        Width = e.Width();
        return true;
    }

private:
    // A damaged text form is refused whole: the reader keeps the elements
    // before the damage, but the markup skips the equation.
    static bool Read(TEquation& e, const QString& St)
    {
        int32_t index = 0;
        return e.ImportFrom(St, index);
    }
};

} // namespace

IFormatEquation& EquationFormatHook()
{
    // A function-local static is built on the first call and then returned every time, so the
    // pointer given to SetFormatEquationHook stays valid for the rest of the program.
    static TEquationFormatHook hook;
    return hook;
}

void InstallEquationFormatHook() { SetFormatEquationHook(&EquationFormatHook()); }

} // namespace mirelo
