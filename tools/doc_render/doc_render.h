#pragma once

// doc_render [options] FILE OUT.png
//
// Draws a stored formatted document (a block of the stored form, as a file)
// into a PNG file, on white, at S pixels per document pixel (--scale, 1):
//
//   --mode whole     (the default) laid out at a width of N document pixels
//                    (--width, 600), every line and the floating objects;
//   --mode scroll    the document viewer, N x H (--height, 400), scrolling,
//                    scrolled down to P (--scroll);
//   --mode page:K    the viewer in page mode, page K, in C columns (--columns);
//   --mode fixed:W   the viewer in fixed columns W wide, scrolled sideways to P.
//
// The viewer modes draw the control as a window would: the bands, page or
// columns, then the overlays and the scroll bar. --window shows the viewer in
// a real window instead, turns the mouse wheel over it --wheel times (a
// notch down each) and grabs the window from the screen into OUT.png.
//
// A whole-document picture taller than kDocRenderMaxHeight is cut there (the
// output says so). Text goes through the system's fonts.
//
// Needs a Qt application (the offscreen platform is enough without --window).

#include <QString>
#include <QStringList>

#include <cstdint>

namespace mirelo {
class TBitmap;
class TDocumentView;
class TEditorProcessor;
} // namespace mirelo

namespace mirelo::tools {

enum class TDocRenderMode { Whole, Scroll, Page, Fixed };

struct TDocRenderOptions {
    int Width = 600; // document pixels, kMinWidth..kMaxWidth
    float Scale = 1; // pixels per document pixel, kMinScale..kMaxScale
    int Height = 400; // the viewer's height, kMinWidth..kMaxWidth
    TDocRenderMode Mode = TDocRenderMode::Whole;
    int Page = 1; // page mode: the page shown, from 1
    int Columns = 1; // page mode: columns a page
    int ColumnWidth = 200; // fixed-column mode: at least 200
    int Scroll = 0; // scroll and fixed modes: the offset scrolled to
    bool Window = false;
    int Wheel = 0; // --window: wheel notches turned down

    static constexpr int kMinWidth = 24;
    static constexpr int kMaxWidth = 8000;
    static constexpr float kMinScale = 0.25f;
    static constexpr float kMaxScale = 4;
};

// The tallest picture drawn, in pixels.
inline constexpr int32_t kDocRenderMaxHeight = 16384;

// Lays the loaded document out and draws it into Out (replaced). Answers the
// height in pixels the whole document needs (more than Out's when cut).
int64_t RenderDocument(TEditorProcessor& Doc, const TDocRenderOptions& Options, TBitmap& Out);

// Sets the viewer up as the options say: its size, scale and mode, scrolled
// or turned to the place asked for.
void SetUpView(TDocumentView& View, const TDocRenderOptions& Options);
// The viewer painted as a window paints it, into Out (replaced): Width x
// Height at the scale, on white.
void RenderView(TDocumentView& View, const TDocRenderOptions& Options, TBitmap& Out);

// The program: arguments without the program name. Answers the exit code (0
// done, 1 a file that cannot be read or written, 2 usage error); a summary
// goes to Out, messages to Err.
int RunDocRender(const QStringList& Args, QString& Out, QString& Err);

} // namespace mirelo::tools
