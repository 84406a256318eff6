#pragma once

// doc_render [--width N] [--scale S] FILE OUT.png
//
// Lays a stored formatted document (a block of the stored form, as a file)
// out at a width of N document pixels (default 600) and draws it, every line
// and the floating objects, on white into a PNG file at S pixels per
// document pixel (default 1). A picture taller than kDocRenderMaxHeight is
// cut there (the output says so). Text goes through the system's fonts.
//
// Needs a Qt GUI application (the offscreen platform is enough).

#include <QString>
#include <QStringList>

#include <cstdint>

namespace mirelo {
class TBitmap;
class TEditorProcessor;
} // namespace mirelo

namespace mirelo::tools {

struct TDocRenderOptions {
    int Width = 600; // document pixels, kMinWidth..kMaxWidth
    float Scale = 1; // pixels per document pixel, kMinScale..kMaxScale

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

// The program: arguments without the program name. Answers the exit code (0
// done, 1 a file that cannot be read or written, 2 usage error); a summary
// goes to Out, messages to Err.
int RunDocRender(const QStringList& Args, QString& Out, QString& Err);

} // namespace mirelo::tools
