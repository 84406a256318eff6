/*
 * Draws a stored document into a PNG for doc_render, either the whole laid-out document or what
 * the document viewer shows. RunDocRender parses the options into TDocRenderOptions, reads the
 * file and picks a path. The whole mode loads a TEditorProcessor, and RenderDocument draws every
 * line and the floating objects onto one bitmap. The other modes load a TDocumentView, set it up
 * with SetUpView, and then either draw it off-screen with RenderView or, with --window, show it
 * through ShowInWindow and grab the screen. Results are encoded as PNG and saved atomically,
 * except the window grab, which saves its own file.
 */
#include "doc_render/doc_render.h"

#include "document/doc_view.h"
#include "document/fe_buffer.h"
#include "document/fe_fonts.h"
#include "document/fe_line_draw.h"
#include "document/fe_lines.h"
#include "document/fe_main.h"
#include "document/fe_obj_list.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/control_host.h"
#include "platform/files.h"
#include "platform/qt/qt_access.h"

#include <QApplication>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

namespace mirelo::tools {

namespace {

// The page height objects are fitted to while the document is laid out.
constexpr int32_t kLayoutHeight = 1000;

// "page:K" needs K of at least 1, and "fixed:W" needs W from kMinFixColumnWidth to kMaxWidth. Mode
// is set before the number is checked, so "page:0" sets Page but answers false; the caller then
// fails anyway.
bool ParseMode(const QString& v, TDocRenderOptions& o)
{
    bool ok = true;
    if (v == QLatin1String("whole")) {
        o.Mode = TDocRenderMode::Whole;
    } else if (v == QLatin1String("scroll")) {
        o.Mode = TDocRenderMode::Scroll;
    } else if (v.startsWith(QLatin1String("page:"))) {
        o.Mode = TDocRenderMode::Page;
        o.Page = v.mid(5).toInt(&ok);
        ok = ok && o.Page >= 1;
    } else if (v.startsWith(QLatin1String("fixed:"))) {
        o.Mode = TDocRenderMode::Fixed;
        o.ColumnWidth = v.mid(6).toInt(&ok);
        ok = ok && o.ColumnWidth >= TDocumentView::kMinFixColumnWidth && o.ColumnWidth <= TDocRenderOptions::kMaxWidth;
    } else {
        ok = false;
    }
    return ok;
}

// Shows the viewer in a window, turns the wheel over it and grabs the window.
int ShowInWindow(TDocumentView& view, const TDocRenderOptions& o, const QString& file, QString& Err)
{
    // The host window is Width by Height, and the view is made a child of its root. The view is
    // detached again after the loop, before the host goes out of scope at return.
    TControlHost host(o.Width, o.Height);
    host.SetTitle(QStringLiteral("doc_render"));
    view.SetParent(&host.Root());
    host.Show();
    QWidget& widget = qt::Widget(host);
    int code = 0;
    // 300 ms after the loop starts, each wheel event is sent straight to the widget's centre as
    // one notch down (angle delta -120), then the widget is repainted. Another 300 ms later the
    // window is grabbed.
    QTimer::singleShot(300, &widget, [&] {
        const QPointF local(o.Width / 2.0, o.Height / 2.0);
        for (int k = 0; k < o.Wheel; ++k) {
            QWheelEvent wheel(local, widget.mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&widget, &wheel);
        }
        widget.repaint();
        QTimer::singleShot(300, &widget, [&] {
            widget.repaint();
            QScreen* screen = widget.screen();
            const QPixmap shot = screen ? screen->grabWindow(widget.winId()) : QPixmap();
            // A missing screen, an empty grab or a failed save records the error and code 1.
            // quit() runs in every case, so exec returns.
            if (shot.isNull() || !shot.save(file, "PNG")) {
                Err = QStringLiteral("doc_render: could not grab the window into %1").arg(file);
                code = 1;
            }
            QApplication::quit();
        });
    });
    const int result = QApplication::exec();
    view.SetParent(nullptr);
    // A grab failure's code takes precedence over exec's own result.
    return code ? code : result;
}

} // namespace

int64_t RenderDocument(TEditorProcessor& Doc, const TDocRenderOptions& Options, TBitmap& Out)
{
    // Scale and recreated fonts are set before CalculateLines, so the layout uses them.
    Doc.eiScale = Options.Scale;
    Doc.eiFonts->RecreateFonts();
    Doc.eiBoundRect = { 0, 0, Options.Width, kLayoutHeight };
    Doc.CalculateLines();
    // The height is clamped to 1..INT32_MAX, so an empty document still gives one row.
    const int32_t documentHeight = int32_t(std::max<uint32_t>(1, std::min<uint32_t>(Doc.DocumentHeight(), INT32_MAX)));
    // Floating objects are drawn where they lie within the bounds: the whole document.
    Doc.eiBoundRect.Bottom = documentHeight;
    // needed is the full height in output pixels; a 5000 high document at scale 2 needs 10000
    // rows. The bitmap height is clamped to 1..kDocRenderMaxHeight, and needed is returned so the
    // caller can report the cut.
    const int64_t needed = Round64(double(documentHeight) * Options.Scale);
    Out = TBitmap(std::max(1, Round(Options.Width * Options.Scale)), int32_t(std::clamp<int64_t>(needed, 1, kDocRenderMaxHeight)));
    Out.Clear(0xFFFFFFFFu);
    TBitmapCanvas canvas(Out);
    canvas.BeginScene();
    const TEditorLines& lines = *Doc.eiLines;
    int32_t y = 0;
    // y advances by each line's height in document pixels. Drawing stops once the scaled y reaches
    // the bitmap's height, so lines past a cut are never drawn.
    for (int32_t i = 0; i < lines.Count() && double(y) * Options.Scale < Out.Height(); ++i) {
        TParagraphItem* para = Doc.eiLines->GetLineInfoEx(i, y);
        DrawLayoutLine(canvas, y, para, Doc);
        y += lines.GetItems(i)->Height();
    }
    // Floating objects are drawn after every line, so they lie over the text.
    Doc.eiObjects->PrintFloatedObjectAt(canvas, 0, false, 0, 0);
    canvas.EndScene();
    return needed;
}

void SetUpView(TDocumentView& View, const TDocRenderOptions& Options)
{
    View.SetBounds(0, 0, float(Options.Width), float(Options.Height));
    View.SetScaleFactor(Options.Scale);
    // Whole and Scroll only set the vertical origin. Columns is used only in page mode, and Scroll
    // also serves fixed mode as its scroll target.
    switch (Options.Mode) {
    case TDocRenderMode::Whole:
    case TDocRenderMode::Scroll: View.SetOriginY(Options.Scroll); break;
    case TDocRenderMode::Page:
        View.SetColumns(Options.Columns);
        View.SetViewByPage(true);
        View.SetPageIndex(Options.Page);
        break;
    case TDocRenderMode::Fixed:
        View.SetFixColumnWidth(Options.ColumnWidth);
        View.FixColumnWidthScrollTo(Options.Scroll);
        break;
    }
}

void RenderView(TDocumentView& View, const TDocRenderOptions& Options, TBitmap& Out)
{
    // The bitmap is the viewer's size times the scale, at least 1 pixel; width 600 at scale 0.5
    // gives 300. The scaling matrix maps the view's document pixels onto it.
    Out = TBitmap(std::max(1, Round(Options.Width * Options.Scale)), std::max(1, Round(Options.Height * Options.Scale)));
    Out.Clear(0xFFFFFFFFu);
    TBitmapCanvas canvas(Out);
    canvas.BeginScene();
    canvas.SetMatrix(TMatrix::CreateScaling(Options.Scale, Options.Scale));
    View.PaintTree(canvas);
    canvas.EndScene();
}

int RunDocRender(const QStringList& Args, QString& Out, QString& Err)
{
    // Argument errors answer 2, with the message followed by the usage. Read, load and write
    // failures answer 1, and --help answers 0.
    const QString usage = QStringLiteral(
        "usage: doc_render [options] FILE OUT.png\n"
        "  --width N      layout width in document pixels, %1..%2 (600)\n"
        "  --scale S      pixels per document pixel, 0.25..4 (1)\n"
        "  --mode M       whole (the laid-out document, the default), scroll (the viewer\n"
        "                 scrolling), page:K (the viewer's page K) or fixed:W (the viewer\n"
        "                 in fixed columns W wide, W at least 200)\n"
        "  --height H     the viewer's height, %1..%2 (400)\n"
        "  --scroll P     scroll and fixed modes: the offset scrolled to (0)\n"
        "  --columns C    page mode: columns a page, 1..20 (1)\n"
        "  --window       show the viewer in a window and grab it from the screen\n"
        "  --wheel N      with --window: turn the mouse wheel N notches down first, 0..100")
                              .arg(TDocRenderOptions::kMinWidth)
                              .arg(TDocRenderOptions::kMaxWidth);
    TDocRenderOptions options;
    QStringList files;
    auto fail = [&](const QString& message) {
        Err = message + u'\n' + usage;
        return 2;
    };
    for (qsizetype k = 0; k < Args.size(); ++k) {
        const QString& a = Args[k];
        if (a == QLatin1String("--help")) {
            Out = usage;
            return 0;
        }
        // --window is the only option without a value. Every other "--" option takes the next
        // argument, even one that starts with "--".
        if (a == QLatin1String("--window")) {
            options.Window = true;
            continue;
        }
        // Anything not starting with "--" is a file name, including "-x".
        if (!a.startsWith(QLatin1String("--"))) {
            files << a;
            continue;
        }
        if (k + 1 >= Args.size())
            return fail(QStringLiteral("%1 needs a value").arg(a));
        const QString v = Args[++k];
        bool ok = false;
        // The bounds are inclusive, and ok stays false when the text is not a number.
        auto number = [&](int& into, int low, int high) {
            into = v.toInt(&ok);
            return ok && into >= low && into <= high;
        };
        if (a == QLatin1String("--width")) {
            if (!number(options.Width, TDocRenderOptions::kMinWidth, TDocRenderOptions::kMaxWidth))
                return fail(QStringLiteral("--width: not a width: %1").arg(v));
        } else if (a == QLatin1String("--height")) {
            // The height is checked against the same limits as the width.
            if (!number(options.Height, TDocRenderOptions::kMinWidth, TDocRenderOptions::kMaxWidth))
                return fail(QStringLiteral("--height: not a height: %1").arg(v));
        } else if (a == QLatin1String("--scale")) {
            options.Scale = v.toFloat(&ok);
            // The negated form also rejects a NaN, which fails both comparisons.
            if (!ok || !(options.Scale >= TDocRenderOptions::kMinScale && options.Scale <= TDocRenderOptions::kMaxScale))
                return fail(QStringLiteral("--scale: not a scale: %1").arg(v));
        } else if (a == QLatin1String("--mode")) {
            if (!ParseMode(v, options))
                return fail(QStringLiteral("--mode: not a mode: %1").arg(v));
        } else if (a == QLatin1String("--scroll")) {
            if (!number(options.Scroll, 0, INT32_MAX))
                return fail(QStringLiteral("--scroll: not an offset: %1").arg(v));
        } else if (a == QLatin1String("--columns")) {
            if (!number(options.Columns, 1, 20))
                return fail(QStringLiteral("--columns: not a count: %1").arg(v));
        } else if (a == QLatin1String("--wheel")) {
            if (!number(options.Wheel, 0, 100))
                return fail(QStringLiteral("--wheel: not a count: %1").arg(v));
        } else {
            return fail(QStringLiteral("unknown option %1").arg(a));
        }
    }
    // Exactly two files are needed, the document first and the output second.
    if (files.size() != 2)
        return fail(QStringLiteral("a document and an output file are needed"));
    // A window always shows the viewer, so the default whole mode becomes scroll. Any mode given
    // explicitly is kept.
    if (options.Window && options.Mode == TDocRenderMode::Whole)
        options.Mode = TDocRenderMode::Scroll;
    const auto block = platform::ReadFileBounded(files[0], 256 * 1024 * 1024);
    if (!block) {
        Err = QStringLiteral("doc_render: cannot read %1").arg(files[0]);
        return 1;
    }
    const QString name = QFileInfo(files[0]).fileName();
    TBitmap picture;
    QString summary;
    if (options.Mode == TDocRenderMode::Whole) {
        TEditorProcessor doc;
        if (!doc.eiBuffers->LoadData(*block, name)) {
            Err = QStringLiteral("doc_render: %1 is not a stored document that can be read").arg(files[0]);
            return 1;
        }
        const int64_t needed = RenderDocument(doc, options, picture);
        // " (cut from N)" is added when the full height did not fit the bitmap.
        summary = QStringLiteral("%1 lines, %2 x %3 pixels%4")
                      .arg(doc.eiLines->Count())
                      .arg(picture.Width())
                      .arg(picture.Height())
                      .arg(needed > picture.Height() ? QStringLiteral(" (cut from %1)").arg(needed) : QString());
    } else {
        TDocumentView view;
        // The bounds are set before LoadBlock and again in SetUpView.
        view.SetBounds(0, 0, float(options.Width), float(options.Height));
        if (!view.LoadBlock(*block)) {
            Err = QStringLiteral("doc_render: %1 is not a stored document that can be read").arg(files[0]);
            return 1;
        }
        SetUpView(view, options);
        if (options.Window) {
            // Window mode returns here without the save below; the grab has already written the
            // file. Out reports the viewport's final Y.
            const int code = ShowInWindow(view, options, files[1], Err);
            if (code == 0)
                Out = QStringLiteral("%1: the window after %2 wheel notches, scrolled to %3")
                          .arg(files[1])
                          .arg(options.Wheel)
                          .arg(view.Viewport().Y);
            return code;
        }
        RenderView(view, options, picture);
        // In fixed width mode the column count is the column list's count; otherwise it is the
        // Columns setting.
        summary = QStringLiteral("%1 lines, %2 pages, %3 columns, %4 x %5 pixels")
                      .arg(view.Engine().eiLines->Count())
                      .arg(view.PageCount())
                      .arg(view.UsingFixColumnWidth() ? view.ColumnList().Count() : view.Columns())
                      .arg(picture.Width())
                      .arg(picture.Height());
    }
    QByteArray png;
    // Either a failed encode or a failed save answers 1.
    if (!picture.Encode(png, "PNG") || !platform::SaveFileAtomic(files[1], png)) {
        Err = QStringLiteral("doc_render: cannot write %1").arg(files[1]);
        return 1;
    }
    Out = QStringLiteral("%1: %2").arg(files[1], summary);
    return 0;
}

} // namespace mirelo::tools
