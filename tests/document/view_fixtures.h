#pragma once

// Fixtures of the viewer tests: a document viewer drawing at scale 1 whose
// text is measured with fixed glyph metrics (layout_fixtures.h), so that
// every line, column, page and position is exact; documents of lines of
// known height; and a log of the viewer's events.

#include "document/doc_view.h"
#include "document/fe_lines.h"
#include "document/fe_selection.h"
#include "graphics/selection_control.h"
#include "graphics/small_scroll_bar.h"
#include "platform/ui_timer.h"
#include "layout_fixtures.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

namespace mirelo::test {

// A viewer of Width x Height at scale 1 whose font 0 is FontHeight high
// (letters FontHeight wide, lines FontHeight + 2 high, text from x = 5).
struct TViewFixture {
    explicit TViewFixture(int Width = 300, int Height = 400, int16_t FontHeight = 8)
    {
        View.SetScaleFactor(1);
        View.Engine().SetFontMetrics(std::make_shared<TFixedMetrics>());
        View.Engine().SetDefaultCharFormat(CharFormat(QStringLiteral("Times New Roman"), FontHeight));
        View.SetBounds(0, 0, float(Width), float(Height));
        View.Refresh();
    }

    TEditorProcessor& Engine() { return View.Engine(); }
    // Appends text in font (format byte) f, "\r\n" ending paragraphs of format 0.
    TViewFixture& Add(const QString& text, uint8_t f = 0)
    {
        AppendText(View.Engine(), text, f);
        return *this;
    }
    // n paragraphs of one short word each ("w0", "w1", ...): n lines.
    TViewFixture& Lines(int n)
    {
        QString text;
        for (int i = 0; i < n; ++i)
            text += (i ? QStringLiteral("\r\n") : QString()) + QStringLiteral("w%1").arg(i);
        return Add(text);
    }
    // A font of height h (letters h wide, lines h + 2 high); its format byte.
    uint8_t Font(int16_t h)
    {
        return uint8_t(View.Engine().eiFonts->AddFontFormat(CharFormat(QStringLiteral("Arial"), h)));
    }
    void Refresh() { View.Refresh(); }
    TEditorLines& LineTable() { return *View.Engine().eiLines; }
    TLineItem& Line(int i) { return *View.Engine().eiLines->GetItems(i); }

    TDocumentView View;
};

// Records the viewer's events as "Name" or "Name(args)".
struct TViewEvents {
    explicit TViewEvents(TDocumentView& View)
    {
        View.OnDocRepaint = [this](TObject*) { Add(QStringLiteral("Repaint")); };
        View.OnUpdateScrollbar = [this](TObject*, int32_t aMax, int32_t aPos, bool aVisible) {
            Add(QStringLiteral("Scrollbar(%1,%2,%3)").arg(aMax).arg(aPos).arg(aVisible ? 1 : 0));
        };
        View.OnPageChanged = [this, &View](TObject*) { Add(QStringLiteral("PageChanged(%1)").arg(View.PageIndex())); };
        View.OnPageCountChanged
            = [this, &View](TObject*) { Add(QStringLiteral("PageCount(%1)").arg(View.PageCount())); };
        View.OnQueryNextPage = [this](TObject*, int32_t delta) { Add(QStringLiteral("QueryNextPage(%1)").arg(delta)); };
        View.OnDocTap = [this](TObject*, const TPointF& p) { Add(QStringLiteral("Tap(%1,%2)").arg(p.X).arg(p.Y)); };
        View.OnHyperLink = [this](TObject*, const THyperTextInfo& info) {
            Add(QStringLiteral("Link(%1)").arg(info.ikData));
        };
        View.OnCommentClick = [this](TObject*, int32_t, int32_t, const TCommentInfo& info) {
            Add(QStringLiteral("Comment(%1)").arg(info.ciComment));
        };
        View.OnTextClick = [this](TObject*) { Add(QStringLiteral("TextClick")); };
        View.OnDocSelect = [this](TObject*, int32_t x, int32_t y) { Add(QStringLiteral("Select(%1,%2)").arg(x).arg(y)); };
        View.OnSwipe = [this](TObject*, int32_t style, float v) { Add(QStringLiteral("Swipe(%1,%2)").arg(style).arg(v)); };
        View.OnRecolor = [this](TObject*) { Add(QStringLiteral("Recolor")); };
    }
    void Add(const QString& s) { Log << s; }
    // The events since the last Take, and the log emptied.
    std::string Take()
    {
        const QString s = Log.join(u' ');
        Log.clear();
        return s.toStdString();
    }
    // Take without the repaints.
    std::string TakeQuiet()
    {
        QStringList kept;
        for (const QString& s : Log)
            if (s != QStringLiteral("Repaint"))
                kept << s;
        Log.clear();
        return kept.join(u' ').toStdString();
    }

    QStringList Log;
};

} // namespace mirelo::test
