#pragma once

// Fixtures of the layout, line drawing and engine tests: fixed glyph metrics
// (so that every break and width is exact and the same on every machine), an
// engine over a document of a given width set in them, plain floating and
// inline objects, and a view that records what the engine asks of it.

#include "doc_builders.h"
#include "document/fe_layout.h"
#include "document/fe_lines.h"
#include "document/fe_main.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace mirelo::test {

// Letters ftHeight wide, a blank half of that, CJK characters twice, a '.'
// nothing (a leader glyph of zero width); a line is ftHeight + 2 high with
// its baseline ftHeight below the top. At the default height of 10: letters
// 10, blank 5, CJK 20, line 12, baseline 10.
class TFixedMetrics final : public IFontMetrics {
public:
    float CharWidth(const TCharFormat& Format, char16_t Ch) const override
    {
        const float unit = float(Format.ftHeight);
        if (Ch == u' ')
            return unit / 2;
        if (Ch == u'.')
            return 0;
        if (IsCJKChar(Ch))
            return unit * 2;
        return unit;
    }
    float FontHeight(const TCharFormat& Format) const override { return float(Format.ftHeight + 2); }
    float Baseline(const TCharFormat& Format) const override { return float(Format.ftHeight); }
};

// An engine whose document is Width pixels wide (text area 5 .. Width - 5)
// and Height high, measured with TFixedMetrics, font 0 at height 10. Objects
// keep the sizes they are given (no fitting).
struct TLaidOutDoc {
    explicit TLaidOutDoc(int Width, int Height = 1000, TControl* View = nullptr)
        : Doc(View, TRectF { 0, 0, float(Width), float(Height) })
    {
        Doc.SetFontMetrics(std::make_shared<TFixedMetrics>());
        Doc.SetDefaultCharFormat(CharFormat(QStringLiteral("Times New Roman"), 10));
        Doc.FEnableFitObjs = false;
    }

    // Appends text in font (format byte) f; "\r\n" inside ends paragraphs of format 0.
    TLaidOutDoc& Add(const QString& text, uint8_t f = 0)
    {
        AppendText(Doc, text, f);
        return *this;
    }
    // A font of height h (letters h wide); answers its format byte.
    uint8_t Font(int16_t h, TColor color = 0) { return uint8_t(Doc.eiFonts->AddFontFormat(CharFormat(QStringLiteral("Arial"), h, 0, color))); }

    void Layout() { Doc.CalculateLines(); }
    TLineItem& Line(int i) { return *Doc.eiLines->GetItems(i); }
    int Lines() const { return Doc.eiLines->Count(); }
    // "At:length" of every line.
    QString Starts()
    {
        QStringList parts;
        for (int i = 0; i < Lines(); ++i)
            parts << QStringLiteral("%1:%2").arg(Line(i).At).arg(Line(i).LineInfo.tmLength);
        return parts.join(u' ');
    }

    TEditorProcessor Doc;
};

// An object of the given size and no margins: floating (wrapping text, at the
// left or right, anchored at a text index) or inline (its mark in the text).
inline TObjectItem* AddFloat(TEditorInfo& doc, int w, int h, uint32_t anchor, uint8_t layout = 0)
{
    auto obj = std::make_unique<TObjectItem>(&doc, 0);
    TObjectInfo i;
    i.oiStyle = kObjDrawing;
    i.oiWidth = uint16_t(w);
    i.oiHeight = uint16_t(h);
    i.oiScale = 1;
    i.oiFloated = 1;
    i.oiWrapText = 1;
    i.oiLayout = layout;
    i.oiAnchorAt = anchor;
    obj->SetObjectInfo(i);
    obj->Info.oiMargins = {};
    return doc.eiObjects->AddNewObject(std::move(obj));
}

inline TObjectItem* AddInline(TEditorInfo& doc, int w, int h, int below = 0)
{
    auto obj = std::make_unique<TObjectItem>(&doc, 0);
    TObjectInfo i;
    i.oiStyle = kObjDrawing;
    i.oiWidth = uint16_t(w);
    i.oiHeight = uint16_t(h);
    i.oiBelowHeight = uint16_t(below);
    i.oiScale = 1;
    obj->SetObjectInfo(i);
    return AppendObject(doc, std::move(obj));
}

// A view that records the engine's requests as "Name" or "Name(args)".
class TRecordingView final : public TAbstractFormatEditor {
public:
    void UpdateSelection() override { Log << QStringLiteral("UpdateSelection"); }
    void UpdateHighlighting() override { Log << QStringLiteral("UpdateHighlighting"); }
    void SetCaretIndex(int32_t idxAt) override { Log << QStringLiteral("SetCaretIndex(%1)").arg(idxAt); }
    void UpdateScrollRange() override { Log << QStringLiteral("UpdateScrollRange"); }
    void ScrollToLine(int32_t Index) override
    {
        Log << QStringLiteral("ScrollToLine(%1)").arg(Index);
        if (Engine)
            Engine->eiLines->SetTopLine(Index);
    }
    void RefreshContent() override { Log << QStringLiteral("RefreshContent"); }
    void ScrollInView(int32_t AStart, int32_t AEnd) override { Log << QStringLiteral("ScrollInView(%1,%2)").arg(AStart).arg(AEnd); }
    void SelectionEnded() override { Log << QStringLiteral("SelectionEnded"); }
    void SelectionBegun() override { Log << QStringLiteral("SelectionBegun"); }
    void CaretChanged() override { Log << QStringLiteral("CaretChanged"); }
    void BuildPages() override { Log << QStringLiteral("BuildPages"); }
    void ObjectClicked(TObject* Obj, int32_t x, int32_t y) override { Log << QStringLiteral("ObjectClicked(%1,%2)").arg(x).arg(y); }

    QString Take()
    {
        const QString s = Log.join(u' ');
        Log.clear();
        return s;
    }

    QStringList Log;
    TEditorProcessor* Engine = nullptr; // scrolled by ScrollToLine
};

} // namespace mirelo::test
