#pragma once

// TEditorInfo: the shared state of one formatted document. It owns the seven
// tables of the document, each of which keeps a pointer back to it and reaches
// its siblings through it:
//
//   eiBuffers  the UTF-16 text with one format byte per character (fe_buffer.h)
//   eiFonts    the character formats (fe_fonts.h)
//   eiParas    the paragraph formats (fe_paras.h)
//   eiObjects  the embedded objects (fe_obj_list.h)
//   eiLines    the laid-out lines (fe_lines.h)
//   eiLinks    the hyperlinks and comments (fe_links.h)
//   eiPages    the pages of page mode (fe_pages.h)
//
// The tables are made once, with the document, and live as long as it;
// loading a stored document replaces their contents, never the tables.
//
// Threads: a document is used on the user-interface thread only.

#include "document/fe_types.h"
#include "platform/component.h"
#include "platform/types.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>

namespace mirelo {

class TControl;
class TEditorBuffer;
class TEditorFonts;
class TEditorLines;
class TEditorObjects;
class TEditorPages;
class TEditorParagraphs;
class TFontItem;
class THyperLinks;
class IFontMetrics;
class TObjectItem;

// Asks the host for the vertical offset of the glyphs of a text-layout font
// (document pixels at the document's scale); Sender is the font item.
using TEditorGetFontGlyphDescent = std::function<void(TFontItem* Sender, float& OffsetY)>;

class TEditorInfo : public TObject {
public:
    // A document with an empty text, the default character and paragraph
    // formats and no objects, links, lines or pages. boundRect is rounded.
    explicit TEditorInfo(TControl* AEditor = nullptr, const TRectF& boundRect = {});
    ~TEditorInfo() override;

    // The virtual operations the engine overrides.

    // Asks the view to paint itself again (nothing here).
    virtual void RepaintParent() {}
    // The data of a linked object (oiLink), by its header (oiIDText names it);
    // nothing here. The object keeps the bytes.
    virtual std::optional<QByteArray> ObjectGetData(const TObjectInfo& Info);
    // An object was clicked at (x, y), document pixels (nothing here).
    virtual void ObjectClick(TObjectItem* Obj, int32_t x, int32_t y) {}
    // Face "Times New Roman", height 14, every other field 0.
    virtual TCharFormat GetDefaultCharFormat();
    // The paragraph table's default format (TParagraphItem::DefaultFormat).
    virtual TParaFormat GetDefaultParaFormat();

    // The text, its format bytes and its length (the buffer's).
    char16_t* TextBuffer();
    const char16_t* TextBuffer() const;
    uint8_t* FormatBuffer();
    const uint8_t* FormatBuffer() const;
    int32_t TextLength() const;
    // Glyph metrics in place of the system's fonts for every text-layout font
    // of the document (null: the system's); the fonts are built again.
    void SetFontMetrics(std::shared_ptr<const IFontMetrics> Metrics);

    // The line table's y of its top line.
    int32_t AbsTopLinePos() const;
    // The line holding text index Idx, and the document y of line AtLine.
    int32_t GetLinePos(int32_t Idx) const;
    int32_t GetAbsPosition(int32_t AtLine) const;

    TEditorGetFontGlyphDescent FOnGetDescent;
    TControl* eiDocument = nullptr;
    TColor eiBackgroundColor = 0xFFFFFF;
    bool eiTransparent = true;
    uint32_t eiIndex = 0; // caret
    TEditorDocumentType eiEditorType = dtNormal;
    // The tables, made in this order and freed in the same order.
    std::unique_ptr<TEditorBuffer> eiBuffers;
    std::unique_ptr<TEditorFonts> eiFonts;
    std::unique_ptr<TEditorParagraphs> eiParas;
    std::unique_ptr<TEditorObjects> eiObjects;
    std::unique_ptr<TEditorLines> eiLines;
    std::unique_ptr<THyperLinks> eiLinks;
    std::unique_ptr<TEditorPages> eiPages;
    TRect eiBoundRect;
    bool eiSelecting = false;
    uint32_t eiSelStart = 0;
    uint32_t eiSelEnd = 0;
    bool eiPrinting = false;
    int32_t eiHighStart = 0;
    int32_t eiHighEnd = 0;
    TColor eiHighColor = 255;
    uint8_t eiState = mtZigzag; // how marked characters are drawn
    TColor eiStateColor = 255;
    TLineInfo eiCurrentLine;
    bool eiUndoing = false;
    bool eiFitting = true;
    uint8_t eiHighlightStyle = htText;
    bool eiUseDibFont = false;
    float eiScale = 2.0f; // DefaultCanvasScale
    bool eiExpert = true;
    TPoint eiViewportOrigin;
    // Set through SetFontMetrics.
    std::shared_ptr<const IFontMetrics> eiFontMetrics;
    TBullet LastBullet;
    float ObjectOpacity = 1.0f;

protected:
    // Empties the two format tables and makes their default formats from
    // GetDefaultCharFormat and GetDefaultParaFormat; LastBullet becomes the
    // bullet of paragraph format 0. The constructor runs it with the defaults
    // of this class; a class that overrides the defaults runs it again from
    // its own constructor.
    void CreateDefaultFormats();
};

} // namespace mirelo
