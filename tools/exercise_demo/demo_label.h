/*
 * A text control that takes no mouse input. The constructor parents and places it and turns hit
 * testing off. SetText stores the string and asks for a repaint. Paint builds a new layout on each
 * call, using the default family with the given pixel size and style, word-wrapped to the
 * control's own width and height.
 */
#pragma once

// Plain text in the demo windows: a control that lays its text out with the
// system fonts, wrapped to its width.

#include "platform/canvas.h"
#include "platform/control.h"
#include "platform/font.h"

#include <QString>

namespace mirelo::tools {

class TDemoLabel final : public TControl {
public:
    // ARGB with alpha in the top byte, so 0xFF makes the ink fully opaque.
    static constexpr TAlphaColor kInk = 0xFF203040u;

    TDemoLabel(TControl* parent, const TRectF& r, float pixelSize, TFontStyles style)
        : FPixelSize(pixelSize)
        , FStyle(style)
    {
        SetParent(parent);
        SetBounds(r.Left, r.Top, r.Width(), r.Height());
        // With hit testing off, presses on the label are not taken by the label itself.
        SetHitTest(false);
    }
    const QString& Text() const { return FText; }
    void SetText(const QString& text)
    {
        FText = text;
        Repaint();
    }

protected:
    void Paint(TCanvas& canvas) override
    {
        TTextLayout layout;
        layout.BeginUpdate();
        layout.SetFont(TFont::DefaultFamily(), FPixelSize, FStyle);
        layout.SetText(FText);
        layout.SetColor(kInk);
        layout.SetOpacity(AbsoluteOpacity());
        // Bounding the layout by the control's size makes the text wrap at the right edge; text
        // that needs more height than the control has goes past its bottom.
        layout.SetMaxSize({ Width(), Height() });
        layout.SetWordWrap(true);
        layout.EndUpdate();
        layout.RenderLayout(canvas);
    }

private:
    QString FText;
    float FPixelSize;
    TFontStyles FStyle;
};

} // namespace mirelo::tools
