#include "doc_render/doc_render.h"

#include "document/fe_buffer.h"
#include "document/fe_fonts.h"
#include "document/fe_line_draw.h"
#include "document/fe_lines.h"
#include "document/fe_main.h"
#include "document/fe_obj_list.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/files.h"

#include <QFileInfo>

#include <algorithm>

namespace mirelo::tools {

namespace {

// The page height objects are fitted to while the document is laid out.
constexpr int32_t kLayoutHeight = 1000;

} // namespace

int64_t RenderDocument(TEditorProcessor& Doc, const TDocRenderOptions& Options, TBitmap& Out)
{
    Doc.eiScale = Options.Scale;
    Doc.eiFonts->RecreateFonts();
    Doc.eiBoundRect = { 0, 0, Options.Width, kLayoutHeight };
    Doc.CalculateLines();
    const int32_t documentHeight = int32_t(std::max<uint32_t>(1, std::min<uint32_t>(Doc.DocumentHeight(), INT32_MAX)));
    // Floating objects are drawn where they lie within the bounds: the whole document.
    Doc.eiBoundRect.Bottom = documentHeight;
    const int64_t needed = Round64(double(documentHeight) * Options.Scale);
    Out = TBitmap(std::max(1, Round(Options.Width * Options.Scale)), int32_t(std::clamp<int64_t>(needed, 1, kDocRenderMaxHeight)));
    Out.Clear(0xFFFFFFFFu);
    TBitmapCanvas canvas(Out);
    canvas.BeginScene();
    const TEditorLines& lines = *Doc.eiLines;
    int32_t y = 0;
    for (int32_t i = 0; i < lines.Count() && double(y) * Options.Scale < Out.Height(); ++i) {
        TParagraphItem* para = Doc.eiLines->GetLineInfoEx(i, y);
        DrawLayoutLine(canvas, y, para, Doc);
        y += lines.GetItems(i)->Height();
    }
    Doc.eiObjects->PrintFloatedObjectAt(canvas, 0, false, 0, 0);
    canvas.EndScene();
    return needed;
}

int RunDocRender(const QStringList& Args, QString& Out, QString& Err)
{
    const QString usage = QStringLiteral(
        "usage: doc_render [options] FILE OUT.png\n"
        "  --width N    layout width in document pixels, %1..%2 (600)\n"
        "  --scale S    pixels per document pixel, 0.25..4 (1)")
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
        if (!a.startsWith(QLatin1String("--"))) {
            files << a;
            continue;
        }
        if (k + 1 >= Args.size())
            return fail(QStringLiteral("%1 needs a value").arg(a));
        const QString v = Args[++k];
        bool ok = false;
        if (a == QLatin1String("--width")) {
            options.Width = v.toInt(&ok);
            if (!ok || options.Width < TDocRenderOptions::kMinWidth || options.Width > TDocRenderOptions::kMaxWidth)
                return fail(QStringLiteral("--width: not a width: %1").arg(v));
        } else if (a == QLatin1String("--scale")) {
            options.Scale = v.toFloat(&ok);
            if (!ok || !(options.Scale >= TDocRenderOptions::kMinScale && options.Scale <= TDocRenderOptions::kMaxScale))
                return fail(QStringLiteral("--scale: not a scale: %1").arg(v));
        } else {
            return fail(QStringLiteral("unknown option %1").arg(a));
        }
    }
    if (files.size() != 2)
        return fail(QStringLiteral("a document and an output file are needed"));
    const auto block = platform::ReadFileBounded(files[0], 256 * 1024 * 1024);
    if (!block) {
        Err = QStringLiteral("doc_render: cannot read %1").arg(files[0]);
        return 1;
    }
    TEditorProcessor doc;
    if (!doc.eiBuffers->LoadData(*block, QFileInfo(files[0]).fileName())) {
        Err = QStringLiteral("doc_render: %1 is not a stored document that can be read").arg(files[0]);
        return 1;
    }
    TBitmap picture;
    const int64_t needed = RenderDocument(doc, options, picture);
    QByteArray png;
    if (!picture.Encode(png, "PNG") || !platform::SaveFileAtomic(files[1], png)) {
        Err = QStringLiteral("doc_render: cannot write %1").arg(files[1]);
        return 1;
    }
    Out = QStringLiteral("%1: %2 lines, %3 x %4 pixels%5")
              .arg(files[1])
              .arg(doc.eiLines->Count())
              .arg(picture.Width())
              .arg(picture.Height())
              .arg(needed > picture.Height() ? QStringLiteral(" (cut from %1)").arg(needed) : QString());
    return 0;
}

} // namespace mirelo::tools
