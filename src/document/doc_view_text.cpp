// The document viewer's text and format operations: what hosts build and
// change documents with (appending and inserting text, paragraph breaks,
// pictures, links and comments; deleting, replacing and finding), and the
// accessors of the format and object tables.
//
// The operations work at the engine's caret (eiIndex) and move it. The
// appending ones neither lay out nor refresh, so that a host can build a
// document piece by piece and call Refresh once. An addition the text
// refuses (the text at its size limit) answers false and changes nothing.
// The marked ranges follow every insertion and deletion.

#include "document/doc_view.h"

#include "document/fe_buffer.h"
#include "document/fe_fonts.h"
#include "document/fe_image.h"
#include "document/fe_links.h"
#include "document/fe_lines.h"
#include "document/fe_marks.h"
#include "document/fe_obj_list.h"
#include "document/fe_pages.h"
#include "document/fe_paras.h"
#include "document/fe_selection.h"

#include <algorithm>

namespace mirelo {

namespace {

// Views the string's UTF-16 storage as char16_t. The pointer is used only while the string is
// unchanged.
const char16_t* Utf16(const QString& s) { return reinterpret_cast<const char16_t*>(s.utf16()); }

} // namespace

char16_t* TDocumentView::GetTextBuffer() { return FInfo->TextBuffer(); }

uint8_t* TDocumentView::GetFormatBuffer() { return FInfo->FormatBuffer(); }

uint32_t TDocumentView::GetTextLength() { return uint32_t(FInfo->TextLength()); }

// Clears the hotspot and selected-object pointers in the view and the engine. The operations that
// delete text or change links call it.
void TDocumentView::ForgetPointers()
{
    FCurrentHotspot = nullptr;
    FSelectedObj = nullptr;
    if (FInfo)
        FInfo->FCurrentHotspot = nullptr;
}

// --- reading -----------------------------------------------------------------------

QString TDocumentView::GetText(int32_t AStart, int32_t ALen) const
{
    const int32_t n = FInfo->TextLength();
    // Empty for a non-positive length, an empty text or a start outside it. Example: with 10
    // characters, start 7 and length 5 give 3 characters.
    if (ALen <= 0 || n == 0 || AStart < 0 || AStart >= n)
        return {};
    // Up to the text's end, its last character included.
    ALen = std::min(ALen, n - AStart);
    return QString::fromUtf16(FInfo->TextBuffer() + AStart, ALen);
}

QString TDocumentView::GetWordAt(int32_t APosition) const { return FInfo->eiBuffers->GetWordAtString(APosition); }

void TDocumentView::WordRangeAtPos(int32_t Idx, int32_t& AStart, int32_t& AEnd) const
{
    int32_t s = 0;
    int32_t e = 0;
    // Without a word, or with an inverted range, both ends fall back to Idx.
    if (FInfo->eiBuffers->GetWordRangeAt(Idx, s, e) && e >= s) {
        AStart = s;
        AEnd = e;
    } else {
        AStart = AEnd = Idx;
    }
}

int32_t TDocumentView::Find(
    int32_t AStart, const QString& FindStr, int32_t FormatID, TEditorFindOptions AOptions, bool IsShow)
{
    return FInfo->Find(AStart, FindStr, FormatID, AOptions, IsShow);
}

int32_t TDocumentView::FindFormat(int32_t StartFind, uint8_t FormatID, bool IsShow, QString& FindBuf)
{
    return FInfo->FindFormat(StartFind, FormatID, IsShow, FindBuf);
}

bool TDocumentView::FindPara(int32_t APos, uint8_t Format) { return FInfo->FindPara(APos, Format); }

// --- replacing ---------------------------------------------------------------------

void TDocumentView::ReplaceWith(const QString& AText, const TCharFormat* Format)
{
    TEditorProcessor& info = *FInfo;
    // Does nothing without a selection. The range is ordered and clamped to the text. New text
    // replaces the selection, using Format when it is given. No text but a Format restyles the
    // selection in place. Neither of them deletes the selection.
    if (!info.eiSelecting)
        return;
    const int32_t n = info.TextLength();
    const int32_t idx = int32_t(std::min<uint32_t>(std::min(info.eiSelStart, info.eiSelEnd), uint32_t(n)));
    const int32_t end = int32_t(std::min<uint32_t>(std::max(info.eiSelStart, info.eiSelEnd), uint32_t(n)));
    const int32_t length = int32_t(AText.size());
    if (length > 0) {
        Delete(idx, end);
        // The font in effect where the text goes (after a paragraph mark, the
        // one before it).
        const uint8_t there = info.eiBuffers->FormatAt(idx);
        // Format, when given, is turned into a format id against the font found there.
        const uint8_t f = Format ? uint8_t(info.eiFonts->GetFormat(there, *Format)) : there;
        if (info.eiBuffers->InsertChar(Utf16(AText), f, length, idx)) {
            FMarks->UpdateAt(uint32_t(idx), length);
            Layout();
            RefreshContent();
        }
    } else if (Format) {
        const int32_t f = info.eiFonts->GetFormat(info.eiBuffers->FormatAt(idx), *Format);
        const char16_t* text = info.TextBuffer();
        uint8_t* formats = info.FormatBuffer();
        // Paragraph ends, the terminator and objects keep their bytes; marked
        // characters stay marked.
        for (int32_t p = idx; p < end; ++p)
            if (!IsFormatControl(text[p]))
                formats[p] = uint8_t((formats[p] & 0x80) | (f & 0x7F));
        Layout();
        RefreshContent();
    } else {
        Delete(idx, end);
    }
    // The selection ends up over the new text, which is an empty selection at idx after a plain
    // deletion.
    info.SetSelText(idx, idx + length);
}

int32_t TDocumentView::ReplaceAll(const QString& AText, int32_t FFormat, const QString& ARepText,
    const TCharFormat* FRepFormat, TEditorFindOptions FOptions)
{
    // Searches by text, or by format id when AText is empty, and replaces each match through
    // ReplaceWith. The count is capped at kMaxTextLength, so the loop always ends. The answer is
    // the number of replacements.
    if (AText.isEmpty() && !FRepFormat)
        return 0;
    // One layout at the end.
    const bool update = FEnabledUpdate;
    FEnabledUpdate = false;
    int32_t count = 0;
    int32_t from = -1;
    while (count < TEditorBuffer::kMaxTextLength) {
        QString run;
        const int32_t k = !AText.isEmpty() ? FInfo->Find(from, AText, FFormat, FOptions, true)
                                           : FInfo->FindFormat(from, uint8_t(FFormat), true, run);
        if (k < 0)
            break;
        const int32_t matched = !AText.isEmpty() ? int32_t(AText.size()) : int32_t(run.size());
        ReplaceWith(ARepText, FRepFormat);
        ++count;
        // The next search starts after what this one left there, so that
        // every match is taken once.
        from = k + (!ARepText.isEmpty() ? int32_t(ARepText.size()) : FRepFormat ? matched : 0);
        if (from > FInfo->TextLength())
            break;
    }
    FEnabledUpdate = update;
    Refresh();
    return count;
}

// --- inserting and appending --------------------------------------------------------

bool TDocumentView::InsertAtCaret(const QString& st, int32_t f)
{
    // f = -1 means the text inherits the font before the caret. Any selection is deleted first.
    // The text goes in at the caret, clamped to the text length, and the caret moves past it.
    TEditorProcessor& info = *FInfo;
    if (st.isEmpty())
        return false;
    if (info.eiSelecting)
        Delete(int32_t(std::min(info.eiSelStart, info.eiSelEnd)), int32_t(std::max(info.eiSelStart, info.eiSelEnd)));
    const int32_t idx = int32_t(std::min<uint32_t>(info.eiIndex, uint32_t(info.TextLength())));
    uint8_t b = uint8_t(f);
    if (f == -1) {
        // The font of the text before the caret, over paragraph ends and objects.
        const char16_t* text = info.TextBuffer();
        // Walks back from the character before the caret, past CR, LF and object marks (code 1).
        // Example: "ab\r\n" with the caret at 4 takes the font of "b". A format control under j
        // falls back to FDefFontID, and the mask drops the mark bit.
        int32_t j = std::max(idx - 1, 0);
        while (j > 0 && (text[j] == 13 || text[j] == 10 || text[j] == 1))
            --j;
        b = IsFormatControl(text[j]) ? uint8_t(FDefFontID) : uint8_t(info.FormatBuffer()[j] & 0x7F);
    }
    const int32_t length = int32_t(st.size());
    if (!info.eiBuffers->InsertChar(Utf16(st), b, length, idx))
        return false;
    // Only inherited text becomes the new default font and shifts the highlight.
    if (f == -1) {
        FDefFontID = b;
        info.AdjustHighlight(idx, length);
    }
    FMarks->UpdateAt(uint32_t(idx), length);
    info.eiIndex = uint32_t(idx + length);
    Layout();
    RefreshContent();
    return true;
}

bool TDocumentView::InsertText(const QString& st) { return InsertAtCaret(st, -1); }

bool TDocumentView::InsertFormatText(const QString& st, uint8_t FormatID) { return InsertAtCaret(st, FormatID); }

bool TDocumentView::InsertPureText(const QString& st)
{
    TEditorProcessor& info = *FInfo;
    // Inserts with format 0 at the caret, with no selection handling, layout or refresh.
    const int32_t idx = int32_t(std::min<uint32_t>(info.eiIndex, uint32_t(info.TextLength())));
    if (st.isEmpty() || !info.eiBuffers->InsertChar(Utf16(st), 0, int32_t(st.size()), idx))
        return false;
    FMarks->UpdateAt(uint32_t(idx), int32_t(st.size()));
    info.eiIndex = uint32_t(idx + st.size());
    return true;
}

// FormatID is cut to its low 8 bits.
bool TDocumentView::AppendText(const QString& st, int32_t FormatID) { return AppendFormatText(st, uint8_t(FormatID)); }

bool TDocumentView::AppendFormatText(const QString& st, uint8_t FormatID)
{
    TEditorProcessor& info = *FInfo;
    // Always at the text's end, whatever the caret; the caret then moves to the end.
    const int32_t idx = info.TextLength();
    if (st.isEmpty() || !info.eiBuffers->InsertChar(Utf16(st), FormatID, int32_t(st.size()), idx))
        return false;
    FMarks->UpdateAt(uint32_t(idx), int32_t(st.size()));
    info.eiIndex = uint32_t(idx + st.size());
    return true;
}

bool TDocumentView::AppendParaBreakFormat(uint8_t Alignment, uint8_t ID)
{
    TEditorProcessor& info = *FInfo;
    TEditorBuffer& buffer = *info.eiBuffers;
    // Opens two slots at the caret and writes CR LF into them. The CR's format byte holds the
    // paragraph format ID and the LF's holds Alignment. UpdateLength follows because the buffers
    // were written directly.
    const int32_t idx = int32_t(std::min<uint32_t>(info.eiIndex, uint32_t(info.TextLength())));
    if (!buffer.InsertBuffer(idx, 2))
        return false;
    buffer.TextBuffer()[idx] = 13;
    buffer.TextBuffer()[idx + 1] = 10;
    buffer.FormatBuffer()[idx] = ID;
    buffer.FormatBuffer()[idx + 1] = Alignment;
    buffer.UpdateLength();
    FMarks->UpdateAt(uint32_t(idx), 2);
    info.eiIndex = uint32_t(idx + 2);
    return true;
}

bool TDocumentView::AppendImageFromBitmap(const TBitmap& bm)
{
    TEditorProcessor& info = *FInfo;
    // The image is neither floated nor a link, wraps text and has margins of 0.1.
    TObjectInfo rec;
    rec.oiLink = 0;
    rec.oiFloated = 0;
    rec.oiWrapText = 1;
    rec.oiMargins = { 0.1, 0.1, 0.1, 0.1 };
    rec.oiLayout = 0;
    rec.oiData = 0;
    TObjectItem* obj = info.eiObjects->AddNewObject(TImageObj::CreateFromBitmap(&info, 0, &rec, bm));
    if (!obj)
        return false;
    const int32_t idx = int32_t(std::min<uint32_t>(info.eiIndex, uint32_t(info.TextLength())));
    const char16_t mark = 1;
    // The mark (code 1) carries the object's id as its format byte. If the text refuses the mark,
    // the new object is deleted again.
    if (!info.eiBuffers->InsertChar(&mark, obj->Info.oiID, 1, idx)) {
        info.eiObjects->Delete(obj);
        return false;
    }
    info.eiObjects->FitObjects();
    FMarks->UpdateAt(uint32_t(idx), 1);
    info.eiIndex = uint32_t(idx + 1);
    // The current line becomes the line of the position just after the mark.
    info.SetCurrentLine(info.eiLines->GetLinePos(idx + 1));
    return true;
}

int32_t TDocumentView::AddFontFormat(const TCharFormat* AFormat)
{
    // A null format gives -1.
    return AFormat ? FInfo->eiFonts->AddFontFormat(*AFormat) : -1;
}

int32_t TDocumentView::AddParaFormat(const TParaFormat* Para)
{
    return Para ? FInfo->eiParas->AddParaFormat(*Para) : -1;
}

void TDocumentView::CompactFormats()
{
    FInfo->eiFonts->RemoveSames();
    FInfo->eiParas->RemoveSames();
}

// --- deleting ------------------------------------------------------------------------

void TDocumentView::ResetFormatTables()
{
    TEditorProcessor& info = *FInfo;
    // Documents of type dtUseTemplate keep their tables. Otherwise both tables are emptied and
    // each gets its default entry back.
    if (FDocumentType == dtUseTemplate)
        return;
    info.eiFonts->Clear();
    info.eiFonts->CreateDefaultFont();
    info.eiParas->Clear();
    info.eiParas->CreateDefaultPara();
    info.eiFonts->SetDefaultFormat(DefaultFontFormat());
}

void TDocumentView::Delete(int32_t AStart, int32_t AEnd)
{
    TEditorProcessor& info = *FInfo;
    // AEnd is exclusive, and the range is ordered and clamped: Delete(8, 3) removes 3..7 and
    // leaves the caret at 3.
    if (AEnd < AStart)
        std::swap(AStart, AEnd);
    const int32_t n = info.TextLength();
    AStart = std::clamp(AStart, 0, n);
    AEnd = std::clamp(AEnd, 0, n);
    const char16_t* text = info.TextBuffer();
    const uint8_t* formats = info.FormatBuffer();
    // Objects whose marks lie in the range are deleted by the id in their format byte. This
    // happens before DeleteBuffer removes those bytes.
    for (int32_t p = AStart; p < AEnd; ++p)
        if (text[p] == 1)
            info.eiObjects->DeleteObject(formats[p]);
    TEditorLines& lines = *info.eiLines;
    // Taken before the buffers change, while the lines still describe the old text. If the
    // deletion started above the top line, the top line is pulled back to it.
    const int32_t noted = lines.GetLinePos(AStart);
    // The highlight is kept where the deletion starts.
    info.AdjustHighlight(AStart, -(AEnd - AStart));
    info.eiBuffers->DeleteBuffer(AStart, AEnd - AStart);
    FMarks->UpdateAt(uint32_t(AStart), -(AEnd - AStart));
    ForgetPointers();
    if (noted < lines.TopLine())
        lines.SetTopLine(noted);
    // An emptied text also gets fresh format tables.
    if (info.TextLength() == 0)
        ResetFormatTables();
    info.eiIndex = uint32_t(AStart);
    info.SetCurrentLine(lines.GetLinePos(AStart));
    info.eiSelecting = false;
    Layout();
    RefreshContent();
}

void TDocumentView::Clear()
{
    TEditorProcessor& info = *FInfo;
    // Empties every store of the document, including marks, pages and links, and returns to page
    // 0, caret 0, no selection and no highlight.
    ResetFormatTables();
    ForgetPointers();
    info.eiObjects->Clear();
    info.eiLines->Clear();
    info.eiLinks->Clear();
    info.eiBuffers->Clear();
    info.eiPages->Clear();
    FMarks->Clear();
    FMarkViewer->Clear();
    FCurrentPage = 0;
    Layout();
    RefreshContent();
    info.eiIndex = 0;
    info.eiSelecting = false;
    info.eiHighStart = info.eiHighEnd = 0;
}

void TDocumentView::DeleteParagraphs(uint8_t FormatID)
{
    // Removes the paragraphs whose format id is FormatID.
    FInfo->eiBuffers->DeleteParas(FormatID);
    ForgetPointers();
    // The lines are laid out again: the old ones no longer fit the text.
    Layout();
    RefreshContent();
}

void TDocumentView::DeleteDoubleSpaceParagraphs()
{
    FInfo->eiBuffers->DeleteDoubleSpaceParas();
    ForgetPointers();
    Layout();
    RefreshContent();
}

// --- links, comments and objects -----------------------------------------------------

void TDocumentView::AddHyperLink(int32_t AStart, int32_t AEnd, const QString& AText, int32_t AData)
{
    ForgetPointers();
    // The link gets text AText and no comment, while InsertComment gives an empty link text with
    // comment text AText.
    FInfo->eiLinks->SetHyperLinkAt(AStart, AEnd, AText, AData, {});
}

void TDocumentView::InsertComment(int32_t AStart, int32_t AEnd, int16_t AData, const QString& AText)
{
    ForgetPointers();
    FInfo->eiLinks->SetHyperLinkAt(AStart, AEnd, {}, AData, AText);
}

void TDocumentView::RemoveComment(int32_t AStart, int32_t AEnd)
{
    ForgetPointers();
    FInfo->eiLinks->RemoveAt(AStart, AEnd);
}

int32_t TDocumentView::SearchObjectOfText(const QString& AText) const
{
    // The object's id is turned into its position in the object list; -1 when no object holds
    // AText.
    const int32_t id = FInfo->eiObjects->ObjectOfTextIndex(AText);
    return id < 0 ? -1 : FInfo->eiObjects->IndexOf(uint8_t(id));
}

uint8_t TDocumentView::AddObjectFrom(const TDocumentView& doc, uint8_t objID)
{
    const TObjectItem* obj = doc.FInfo->eiObjects->ObjectByID(objID);
    // Copies object objID of another view into this one. The answer is 0 when that view has no
    // such object.
    return obj ? FInfo->eiObjects->NewObjectFrom(obj) : 0;
}

TObjectItem* TDocumentView::GetObjectOfID(uint8_t AID) const { return FInfo->eiObjects->ObjectByID(AID); }

void TDocumentView::ScaleTabs(float AScale)
{
    FInfo->eiParas->ScaleTabs(AScale);
    Refresh();
}

void TDocumentView::SetDarkMode(bool Value) { FInfo->eiObjects->SetDarkMode(Value); }

int32_t TDocumentView::FontIDOfName(const QString& AName) const { return FInfo->eiFonts->FontIDOfName(AName); }

// --- the tables ---------------------------------------------------------------------

int32_t TDocumentView::FontCount() const { return FInfo->eiFonts->Count(); }

TFontItem* TDocumentView::GetFontItem(int32_t Index) const { return FInfo->eiFonts->Items(Index); }

TColor TDocumentView::GetFontColor(int32_t Index) const
{
    // An index without a font item gives colour 0, and SetFontColor ignores such an index.
    return GetFontItem(Index) ? FInfo->eiFonts->GetFontColor(Index) : 0;
}

void TDocumentView::SetFontColor(int32_t Index, TColor Value)
{
    if (GetFontItem(Index))
        FInfo->eiFonts->SetFontColor(Index, Value);
}

TCharFormat TDocumentView::GetFontFormat(int32_t Index) const
{
    // An unknown index gives the default font format.
    const TFontItem* item = GetFontItem(Index);
    if (!item)
        return DefaultFontFormat();
    TCharFormat f;
    item->GetAttr(&f);
    return f;
}

void TDocumentView::SetFontFormat(int32_t Index, const TCharFormat& fp)
{
    if (TFontItem* item = GetFontItem(Index))
        item->ResetFont(fp);
}

int32_t TDocumentView::ParagraphCount() const { return FInfo->eiParas->Count(); }

TParagraphItem* TDocumentView::GetParaFormat(int32_t Index) const
{
    // Outside the table, the answer is null, and the colour accessors give 0 or do nothing.
    return Index >= 0 && Index < ParagraphCount() ? FInfo->eiParas->GetFormatItem(Index) : nullptr;
}

TColor TDocumentView::GetParaColor(int32_t Index) const
{
    const TParagraphItem* para = GetParaFormat(Index);
    return para ? para->Shading() : 0;
}

void TDocumentView::SetParaColor(int32_t Index, TColor Value)
{
    if (TParagraphItem* para = GetParaFormat(Index))
        para->SetShading(Value);
}

int32_t TDocumentView::ObjectCount() const { return FInfo->eiObjects->Count(); }

TObjectItem* TDocumentView::GetObjectHandle(int32_t Index) const { return FInfo->eiObjects->GetObject(Index); }

const TObjectInfo* TDocumentView::GetObjectInfo(int32_t Index) const
{
    const TObjectItem* obj = GetObjectHandle(Index);
    return obj ? &obj->Info : nullptr;
}

uint8_t TDocumentView::GetFormatID(int32_t Index) const { return FInfo->FormatAt(Index); }

uint8_t TDocumentView::GetParaFormatID(int32_t Index) const
{
    const int32_t n = FInfo->TextLength();
    // The index is clamped into the text, and an empty text reads position 0.
    return FInfo->eiParas->GetParaAttr(std::clamp(Index, 0, std::max(n - 1, 0)));
}

} // namespace mirelo
