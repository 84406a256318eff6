/*
 * Builds and tears down the shared state of one document. The constructor rounds the bounds and
 * makes the seven tables in a fixed order, handing each this object. Only then does it fill the
 * character and paragraph format tables with their defaults. The destructor frees the same tables
 * in the same order. The other methods pass text, format-byte and line queries on to the buffer
 * and line tables, which exist from construction until the destructor resets them.
 */
#include "document/fe_info.h"

#include "document/fe_buffer.h"
#include "document/fe_fonts.h"
#include "document/fe_lines.h"
#include "document/fe_links.h"
#include "document/fe_obj_list.h"
#include "document/fe_pages.h"
#include "document/fe_paras.h"
#include "base/general_types.h"
#include "platform/arith.h"

namespace mirelo {

TEditorInfo::TEditorInfo(TControl* AEditor, const TRectF& boundRect)
    : eiDocument(AEditor)
    , eiBoundRect { Round(boundRect.Left), Round(boundRect.Top), Round(boundRect.Right), Round(boundRect.Bottom) }
    , eiScale(DefaultCanvasScale)
{
    eiBuffers = std::make_unique<TEditorBuffer>(this);
    eiFonts = std::make_unique<TEditorFonts>(this);
    eiParas = std::make_unique<TEditorParagraphs>(this);
    eiObjects = std::make_unique<TEditorObjects>(this);
    eiLines = std::make_unique<TEditorLines>(this);
    eiLinks = std::make_unique<THyperLinks>(this);
    eiPages = std::make_unique<TEditorPages>(this);
    // Runs after every table exists, since it clears and refills both eiFonts and eiParas.
    CreateDefaultFormats();
    eiUseDibFont = false;
    ObjectOpacity = 1.0f;
}

TEditorInfo::~TEditorInfo()
{
    // The tables go in the order they were made; each sees its siblings gone
    // only after it is freed itself.
    eiBuffers.reset();
    eiFonts.reset();
    eiParas.reset();
    eiObjects.reset();
    eiLines.reset();
    eiLinks.reset();
    eiPages.reset();
    // The document control is not freed here, only cleared.
    eiDocument = nullptr;
}

void TEditorInfo::CreateDefaultFormats()
{
    eiFonts->Clear();
    eiFonts->CreateDefaultFont();
    eiParas->Clear();
    eiParas->CreateDefaultPara();
    // Item 0 is the paragraph format that CreateDefaultPara has just made after the table was
    // emptied.
    LastBullet = eiParas->GetFormatItem(0)->Format().ptBullet;
}

std::optional<QByteArray> TEditorInfo::ObjectGetData(const TObjectInfo& Info) { return std::nullopt; }

TCharFormat TEditorInfo::GetDefaultCharFormat()
{
    TCharFormat f;
    f.SetFaceName(QStringLiteral("Times New Roman"));
    f.ftHeight = 14;
    return f;
}

TParaFormat TEditorInfo::GetDefaultParaFormat() { return TParagraphItem::DefaultFormat(); }

void TEditorInfo::SetFontMetrics(std::shared_ptr<const IFontMetrics> Metrics)
{
    eiFontMetrics = std::move(Metrics);
    // The new metrics are stored before the fonts are rebuilt, so the rebuild runs with them in
    // place.
    eiFonts->RecreateFonts();
}

char16_t* TEditorInfo::TextBuffer() { return eiBuffers->TextBuffer(); }
const char16_t* TEditorInfo::TextBuffer() const { return eiBuffers->TextBuffer(); }
uint8_t* TEditorInfo::FormatBuffer() { return eiBuffers->FormatBuffer(); }
const uint8_t* TEditorInfo::FormatBuffer() const { return eiBuffers->FormatBuffer(); }
int32_t TEditorInfo::TextLength() const { return eiBuffers->TextLength(); }
int32_t TEditorInfo::AbsTopLinePos() const { return eiLines->AbsTopLinePos(); }
int32_t TEditorInfo::GetLinePos(int32_t Idx) const { return eiLines->GetLinePos(Idx); }
int32_t TEditorInfo::GetAbsPosition(int32_t AtLine) const { return eiLines->GetAbsPos(AtLine); }

} // namespace mirelo
