// The edit control's text model: buffer, caret, selection, typing and keys,
// clipboard, focus and input-method composition. Its geometry, drawing and
// pointer handling are in dib_edit_draw.cpp.

#include "exercise/dib_edit.h"

#include "graphics/dib_canvas.h"
#include "graphics/selection_control.h"
#include "platform/arith.h"
#include "platform/clipboard.h"
#include "platform/control_host.h"
#include "platform/ui_timer.h"

#include <algorithm>
#include <cstdlib>

namespace mirelo {

namespace {

// The blank, the no-break space, and the space, line and paragraph separators.
bool IsSeparator(QChar c)
{
    // The blank and the no-break space are answered without a category lookup. Any other character
    // counts when its Unicode category is a space, line or paragraph separator.
    if (c == u' ' || c == QChar(0x00A0))
        return true;
    const QChar::Category k = c.category();
    return k == QChar::Separator_Space || k == QChar::Separator_Line || k == QChar::Separator_Paragraph;
}

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c.isMark() || c == u'_'; }

} // namespace

QString TEditTextService::CombinedText() const
{
    if (FMarked.isEmpty())
        return FText;
    // The marked (composing) text goes in at the caret, clamped to the text. Text «ab», caret 5
    // and marked «x» give «abx».
    const qsizetype at = std::clamp<qsizetype>(FCaret, 0, FText.size());
    return FText.left(at) + FMarked + FText.mid(at);
}

// --- life ---------------------------------------------------------------------------

TCustomDibEdit::TCustomDibEdit(TComponent* AOwner)
    : TRectangle(AOwner)
    , FDibCanvas(std::make_unique<TDibCanvas>(TCanvasQuality::HighQuality))
    , FTextService(std::make_unique<TEditTextService>())
    , FCaretTimer(std::make_unique<TTimer>())
{
    SetCanFocus(true);
    SetHitTest(true);
    SetAutoCapture(true);
    SetCursor(TCursor::IBeam);
    SetSize(kDefaultWidth, kDefaultHeight);
    FFont.OnChanged = [this] { FontChanged(); };
    FCaretTimer->SetEnabled(false);
    FCaretTimer->SetInterval(kCaretBlink);
    FCaretTimer->OnTimer = [this](TObject*) { CaretBlink(); };
    ResizeCanvas();
    FontChanged();
    if (!IsDesigning())
        CreateHandles();
}

TCustomDibEdit::~TCustomDibEdit()
{
    // Resetting FAlive expires every weak_ptr a method took from it before calling user code. That
    // is how such methods learn the control was destroyed during the call, and they then return
    // without touching members.
    FAlive.reset();
    // The timer and font callbacks are cleared before the members go, so neither can call back
    // into a control being destroyed.
    FCaretTimer->OnTimer = nullptr;
    FCaretTimer->SetEnabled(false);
    FFont.OnChanged = nullptr;
    delete FStartSelector;
    delete FEndSelector;
    delete FGlass;
}

void TCustomDibEdit::Loaded()
{
    TRectangle::Loaded();
    FontChanged();
}

float TCustomDibEdit::ScaleFactor() const { return FDibCanvas->ScaleFactor(); }

TBitmap* TCustomDibEdit::GetBitmap() { return FDibCanvas->Bitmap(); }

// --- properties ------------------------------------------------------------------------

void TCustomDibEdit::SetText(const QString& AValue)
{
    // Compared with the raw value, so a text that differs only by characters SanitizeText would
    // remove still goes through the whole update.
    if (AValue == FBuffer)
        return;
    FBuffer = SanitizeText(AValue);
    UpdateContent();
    // A read-only control puts the caret at the start, an editable one at the end.
    FCharPos = FReadOnly ? 0 : int32_t(FBuffer.size());
    FSelected = {};
    FSelecting = false;
    SetCaretTemporarilyHidden(false);
    UpdateScrollRange();
    SyncTextService();
    UpdateCaretPosition();
    DoChange();
}

void TCustomDibEdit::FontChanged()
{
    FDibCanvas->SetUseDibFont(FUseDibFont);
    FDibCanvas->SetFont(FFont);
    FMaxCharWidth = Round(FDibCanvas->TextWidth(QStringLiteral("W")));
    UpdateScrollRange();
    UpdateContent();
}

void TCustomDibEdit::SetTextColor(TColor AValue)
{
    FTextColor = AValue;
    UpdateContent();
}

void TCustomDibEdit::SetUseDibFont(bool AValue)
{
    FUseDibFont = AValue;
    FDibCanvas->SetUseDibFont(AValue);
    FMaxCharWidth = Round(FDibCanvas->TextWidth(QStringLiteral("W")));
    UpdateContent();
}

void TCustomDibEdit::SetPromptText(const QString& AValue)
{
    FPromptText = AValue;
    UpdateContent();
}

void TCustomDibEdit::SetPromptColor(TColor AValue)
{
    FPromptColor = AValue;
    UpdateContent();
}

void TCustomDibEdit::SetCharCase(TEditCharCase AValue)
{
    if (AValue == FCharCase)
        return;
    FCharCase = AValue;
    // Only A to Z and a to z change here, by 32 code points. DoKeyPress and ApplyCharCase use the
    // full Unicode case mapping.
    for (QChar& c : FBuffer) {
        if (AValue == TEditCharCase::Lower && c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
        else if (AValue == TEditCharCase::Upper && c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    // The text service follows the new buffer, but no OnChange is raised.
    SyncTextService();
    UpdateContent();
}

void TCustomDibEdit::SetAlignment(TTextAlign AValue)
{
    FAlignment = AValue;
    UpdateContent();
    if (!FSelecting)
        UpdateCaretPosition();
}

void TCustomDibEdit::SetVertAlignment(TTextAlign AValue)
{
    FVertAlignment = AValue;
    UpdateContent();
    if (!FSelecting)
        UpdateCaretPosition();
}

void TCustomDibEdit::SetOneChar(bool AValue)
{
    FOneChar = AValue;
    if (AValue)
        FAlignment = TTextAlign::Center;
}

void TCustomDibEdit::SetMargin(int32_t AValue)
{
    FMargin = AValue;
    UpdateContent();
    PlaceCaret();
}

void TCustomDibEdit::SetDrawDots(bool AValue)
{
    FDrawDots = AValue;
    UpdateContent();
}

void TCustomDibEdit::SetDotsColor(TColor AValue)
{
    FDotsColor = AValue;
    UpdateContent();
}

void TCustomDibEdit::SetCaretColor(TAlphaColor AValue)
{
    FCaretColor = AValue;
    Repaint();
}

// FSelected.X is the anchor and may lie after FSelected.Y. After Shift+Home from position 5, the
// selection is X 5, Y 0, so SelStart is 5 and SelLength is 5.
int32_t TCustomDibEdit::SelStart() const { return FSelecting ? FSelected.X : FCharPos; }

void TCustomDibEdit::SetSelStart(int32_t AValue)
{
    FCharPos = EnsureRange(AValue, 0, int32_t(FBuffer.size()));
    UpdateCaretPosition();
    PlaceCaret();
}

int32_t TCustomDibEdit::SelLength() const { return FSelecting ? std::abs(FSelected.Y - FSelected.X) : 0; }

void TCustomDibEdit::SetSelLength(int32_t AValue)
{
    // A zero length clears the selection and leaves the caret where it is.
    if (AValue == 0) {
        FSelecting = false;
        SetCaretTemporarilyHidden(false);
        UpdateContent();
        return;
    }
    // The anchor is set to the caret whether or not a selection exists. A negative AValue selects
    // backwards, and the caret itself does not move.
    FSelected.X = FCharPos;
    ExtendSelection(FCharPos, EnsureRange(FCharPos + AValue, 0, int32_t(FBuffer.size())));
}

QString TCustomDibEdit::SelText() const
{
    if (!FSelecting)
        return {};
    const int32_t s = std::min(FSelected.X, FSelected.Y);
    const int32_t e = std::max(FSelected.X, FSelected.Y);
    return FBuffer.mid(s, e - s);
}

// --- the caret -----------------------------------------------------------------------

bool TCustomDibEdit::CaretShown() const { return FCaretVisible && !FCaretHidden && !FReadOnly && IsFocused(); }

void TCustomDibEdit::ShowCaret()
{
    if (FReadOnly)
        return;
    FCaretVisible = true;
    FCaretBlinkOn = true;
    FCaretTimer->SetEnabled(true);
    Repaint();
}

void TCustomDibEdit::HideCaret()
{
    FCaretVisible = false;
    FCaretTimer->SetEnabled(false);
    Repaint();
}

void TCustomDibEdit::SetCaretTemporarilyHidden(bool AValue)
{
    if (AValue == FCaretHidden)
        return;
    FCaretHidden = AValue;
    Repaint();
}

void TCustomDibEdit::CaretBlink()
{
    FCaretBlinkOn = !FCaretBlinkOn;
    if (CaretShown())
        Repaint();
}

// --- typing --------------------------------------------------------------------------

QString TCustomDibEdit::FilterAndCut(const QString& s) const
{
    QString r;
    // An empty filter lets every character through; otherwise only characters listed in
    // FFilterChar stay. The result is then cut to FMaxLength when that is positive, counting this
    // string alone, not the buffer it joins.
    if (FFilterChar.isEmpty()) {
        r = s;
    } else {
        r.reserve(s.size());
        for (QChar c : s)
            if (FFilterChar.contains(c))
                r.append(c);
    }
    if (FMaxLength > 0 && r.size() > FMaxLength)
        r.truncate(FMaxLength);
    return r;
}

QString TCustomDibEdit::SanitizeText(const QString& s)
{
    QString r = FilterAndCut(s);
    r.removeIf([](QChar c) { return c.unicode() <= 31; });
    // Characters come off the end until the text plus one space width fits. In a control 100 wide
    // with a space width of 4, the text may be at most 96 wide.
    if (FAlignment != TTextAlign::Leading) {
        // centred and right-aligned text does not scroll: it is cut to fit
        while (!r.isEmpty() && FDibCanvas->TextWidth(r) + FDibCanvas->SpaceWidth() > Width())
            r.chop(1);
    }
    return r;
}

void TCustomDibEdit::DoKeyPress(QChar ch, TShiftState Shift)
{
    // Ctrl and Command combinations are not typed text, and a read-only control ignores typing.
    if ((Shift & (ssCtrl | ssCommand)) || FReadOnly)
        return;
    // The key as typed is kept because the handler may replace ch, or cancel it by making it null.
    // The Backspace and Enter exemption below looks at the original code.
    const QChar typed = ch;
    if (OnKeyPressed) {
        std::weak_ptr<int> alive = FAlive;
        OnKeyPressed(this, ch);
        // The handler may have destroyed the control; then nothing of it may be touched.
        if (alive.expired())
            return;
        if (ch.isNull())
            return;
    }
    if (typed.unicode() != 8 && typed.unicode() != 13 && !FFilterChar.isEmpty() && !FFilterChar.contains(ch))
        return;
    // Case uses the full Unicode mapping, so letters beyond A to Z change too.
    if (FCharCase == TEditCharCase::Lower)
        ch = ch.toLower();
    else if (FCharCase == TEditCharCase::Upper)
        ch = ch.toUpper();
    if (FSelecting)
        DeleteSelection();
    // Code 8 deletes. Everything else, Enter included, goes to AddChar, which inserts no control
    // character outside one-character mode.
    if (ch.unicode() == 8) {
        DeleteBackward();
    } else {
        AddChar(ch);
        if (FOneChar)
            UpdateCaretPosition();
    }
    SyncTextService();
    UpdateCaretPosition();
}

void TCustomDibEdit::AddChar(QChar ch)
{
    // In one-character mode every key replaces the whole text through SetText, which raises
    // OnChange when the text differs.
    if (FOneChar) {
        SetText(QString(ch));
        // a control character empties the text: the caret stays inside it
        FCharPos = std::min<int32_t>(1, int32_t(FBuffer.size()));
        return;
    }
    if (ch.unicode() < 32)
        return;
    if (FMaxLength > 0 && FBuffer.size() >= FMaxLength)
        return;
    if (!CanAddText(QString(ch)))
        return;
    InsertCharAtCaret(ch);
    UpdateScrollRange();
    UpdateContent();
    ++FCharPos;
    DoChange();
}

bool TCustomDibEdit::CanAddText(const QString& s)
{
    if (FAlignment == TTextAlign::Leading)
        return true;
    // Strictly greater: the text, the new text and one space width must together be narrower than
    // the control.
    return Width() > FDibCanvas->TextWidth(FBuffer) + FDibCanvas->TextWidth(s) + FDibCanvas->SpaceWidth();
}

void TCustomDibEdit::InsertCharAtCaret(QChar ch)
{
    if (ch.isNull())
        return;
    FCharPos = EnsureRange(FCharPos, 0, int32_t(FBuffer.size()));
    FBuffer.insert(FCharPos, ch);
    UpdateAutoSize();
    UpdateScrollRange();
}

void TCustomDibEdit::UpdateAutoSize()
{
    if (!FAutoSize)
        return;
    // An empty text still gets a width of 20. Then comes the margin on both sides plus 4, so a
    // text 50 wide with margin 3 makes the control 60 wide.
    float w = FDibCanvas->TextWidth(FBuffer);
    if (w <= 0)
        w = 20;
    SetWidth(w + 2 * float(FMargin) + 4);
}

// Inserts at the clamped caret but leaves the caret, the drawn content and OnChange alone.
void TCustomDibEdit::AddText(const QString& st)
{
    if (st.isEmpty())
        return;
    FBuffer.insert(EnsureRange(FCharPos, 0, int32_t(FBuffer.size())), st);
    UpdateScrollRange();
    UpdateAutoSize();
}

void TCustomDibEdit::Replace(int32_t AStartPos, int32_t ALength, const QString& AStr)
{
    const int32_t len = int32_t(FBuffer.size());
    // The start is clamped to 0..length and the removed count to what is left after it.
    const int32_t start = EnsureRange(AStartPos, 0, len);
    FBuffer.remove(start, EnsureRange(ALength, 0, len - start));
    FBuffer.insert(start, AStr);
    // one past the inserted text, but never past the end of the text
    FCharPos = std::min(start + int32_t(AStr.size()) + 1, int32_t(FBuffer.size()));
    FSelected = {};
    FSelecting = false;
    SetCaretTemporarilyHidden(false);
    UpdateScrollRange();
    SyncTextService();
    UpdateContent();
    UpdateCaretPosition();
}

// --- keys ------------------------------------------------------------------------------
//
// | input                       | action                       | inherited KeyDown |
// | Key 137 (hardware Back)     | none; Key cleared            | before            |
// | a typed character           | DoKeyPress; both cleared     | before            |
// | Backspace (8), Enter (13)   | DoKeyPress; both cleared     | after             |
// | End, Home (35, 36)          | caret to the end / start     | no                |
// | Left, Right (37, 39)        | caret by one (Ctrl: a word)  | no                |
// | Insert (45)                 | Shift: paste                 | no                |
// | Delete (46)                 | DeleteKeyAction              | no                |
// | C (67)                      | Ctrl: copy                   | without Ctrl      |
// | V (86)                      | Ctrl: paste                  | no                |
// | any other key               | none                         | yes               |
// Shift extends the selection with the caret keys. After every row from End
// on, the caret is placed again.

void TCustomDibEdit::KeyDown(uint16_t& Key, QChar& KeyChar, TShiftState Shift)
{
    // Taken first, because the inherited handler and DoKeyPress both run user code that may free
    // the control.
    std::weak_ptr<int> alive = FAlive;
    // The window hands keys with their control characters (Backspace \b,
    // Enter \r, Delete \x7f, Ctrl+C \x03); for those the key code decides.
    if (Key != 0 && (KeyChar.unicode() < 32 || KeyChar.unicode() == 127))
        KeyChar = QChar();
    // Key 137 reaches the inherited handler and is then cleared, so nothing here acts on it.
    if (Key == 137) {
        TRectangle::KeyDown(Key, KeyChar, Shift);
        Key = 0;
        return;
    }
    // The character is saved before the inherited handler runs. Both Key and KeyChar are cleared
    // afterwards, so the key is not handled a second time.
    if (!KeyChar.isNull()) {
        const QChar ch = KeyChar;
        TRectangle::KeyDown(Key, KeyChar, Shift);
        if (alive.expired())
            return;
        DoKeyPress(ch, Shift);
        Key = 0;
        KeyChar = QChar();
        return;
    }
    // With no character left, Backspace and Enter are typed from their key code before the
    // inherited handler sees them.
    if (Key == vk::Back || Key == vk::Return) {
        DoKeyPress(QChar(Key), Shift);
        if (alive.expired())
            return;
        TRectangle::KeyDown(Key, KeyChar, Shift);
        Key = 0;
        KeyChar = QChar();
        return;
    }
    const bool extend = (Shift & ssShift) != 0;
    const bool ctrl = (Shift & ssCtrl) != 0;
    switch (Key) {
    case vk::End:
        MoveCaretEnd(extend);
        break;
    case vk::Home:
        MoveCaretHome(extend);
        break;
    case vk::Left:
        MoveCaretLeft(extend, ctrl);
        break;
    case vk::Right:
        MoveCaretRight(extend, ctrl);
        break;
    case vk::Insert:
        if (extend)
            PasteFromClipboard();
        break;
    case vk::Delete:
        DeleteKeyAction(extend);
        break;
    case 67: // C
        if (ctrl)
            CopyToClipboard();
        else
            TRectangle::KeyDown(Key, KeyChar, Shift);
        break;
    case 86: // V
        if (ctrl)
            PasteFromClipboard();
        break;
    default:
        TRectangle::KeyDown(Key, KeyChar, Shift);
        break;
    }
    if (alive.expired())
        return;
    UpdateCaretPosition();
    PlaceCaret();
}

// With Shift, only the first move sets the anchor: from caret 5, two Shift+Left presses give
// anchor 5 with end 4, then end 3. Without Shift the selection is dropped and the caret moves from
// its own position, not from the selection's edge.
void TCustomDibEdit::MoveCaretLeft(bool extend, bool byWord)
{
    // At position 0 the call returns at once, so even a plain Left keeps an existing selection.
    if (FCharPos == 0)
        return;
    const int32_t n = byWord ? PrevWordStart() : FCharPos - 1;
    if (extend)
        ExtendSelection(FCharPos, n);
    else
        ResetSelection();
    FCharPos = n;
}

void TCustomDibEdit::MoveCaretRight(bool extend, bool byWord)
{
    if (FCharPos >= int32_t(FBuffer.size()))
        return;
    const int32_t n = byWord ? NextWordStart() : FCharPos + 1;
    if (extend)
        ExtendSelection(FCharPos, n);
    else
        ResetSelection();
    FCharPos = n;
}

void TCustomDibEdit::MoveCaretHome(bool extend)
{
    if (extend)
        ExtendSelection(FCharPos, 0);
    else
        ResetSelection();
    FCharPos = 0;
}

void TCustomDibEdit::MoveCaretEnd(bool extend)
{
    const int32_t len = int32_t(FBuffer.size());
    if (extend)
        ExtendSelection(FCharPos, len);
    else
        ResetSelection();
    FCharPos = len;
}

void TCustomDibEdit::GoToTextBegin() { MoveCaretHome(false); }

void TCustomDibEdit::GoToTextEnd() { MoveCaretEnd(false); }

// Skips blanks leftwards, then the word before them. In «ab  cd» the caret goes from 6 to 4, then
// from 4 to 0.
int32_t TCustomDibEdit::PrevWordStart() const
{
    if (FBuffer.isEmpty())
        return 0;
    int32_t i = std::min(FCharPos, int32_t(FBuffer.size())) - 1;
    while (i > 0 && IsSeparator(FBuffer.at(i)))
        --i;
    while (i >= 0 && !IsSeparator(FBuffer.at(i)))
        --i;
    return i + 1;
}

// Skips blanks, then a word, and returns one past the separator that follows the word; at the end
// of the text the result is the length. In «ab cd» the caret goes from 0 to 3, then from 3 to 5.
int32_t TCustomDibEdit::NextWordStart() const
{
    const int32_t len = int32_t(FBuffer.size());
    if (len == 0)
        return 0;
    int32_t i = std::max(FCharPos, 0);
    while (i < len && IsSeparator(FBuffer.at(i)))
        ++i;
    while (i < len && !IsSeparator(FBuffer.at(i)))
        ++i;
    if (i >= len)
        i = len - 1;
    return i + 1;
}

// --- selection -------------------------------------------------------------------------

void TCustomDibEdit::ExtendSelection(int32_t a, int32_t b)
{
    // The anchor a is taken only when a selection starts; later calls move just the end b. Both
    // are clamped to the text, the caret is hidden while a selection exists, and the text service
    // gets the same range.
    const int32_t len = int32_t(FBuffer.size());
    if (!FSelecting) {
        FSelecting = true;
        FSelected.X = EnsureRange(a, 0, len);
        SetCaretTemporarilyHidden(true);
    }
    FSelected.Y = EnsureRange(b, 0, len);
    UpdateContent();
    SyncServiceSelection();
}

void TCustomDibEdit::ResetSelection()
{
    if (!FSelecting)
        return;
    FSelecting = false;
    UpdateContent();
    SetCaretTemporarilyHidden(false);
}

void TCustomDibEdit::SelectAll()
{
    if (FBuffer.isEmpty())
        return;
    SetSelStart(0);
    FTextService->SetCaretPosition(FCharPos);
    FTextService->BeginSelection();
    SetSelLength(int32_t(FBuffer.size()));
    FTextService->SetCaretPosition(FCharPos);
    FTextService->EndSelection();
}

void TCustomDibEdit::SelectWord()
{
    // the word (letters, digits, marks, '_') at the caret or just before it
    const int32_t len = int32_t(FBuffer.size());
    // If the caret is at the end or before a non-word character, the character just before it is
    // tried. In «foo bar» with the caret at 3, «foo» (0 to 3) is selected.
    int32_t at = FCharPos;
    if (at >= len || !IsWordChar(FBuffer.at(at)))
        --at;
    if (at < 0 || at >= len || !IsWordChar(FBuffer.at(at)))
        return;
    int32_t b = at, e = at;
    while (b > 0 && IsWordChar(FBuffer.at(b - 1)))
        --b;
    while (e + 1 < len && IsWordChar(FBuffer.at(e + 1)))
        ++e;
    SetSelStart(b);
    SetSelLength(e - b + 1);
}

void TCustomDibEdit::SelectWordAtCaret()
{
    const int32_t len = int32_t(FBuffer.size());
    // the end of the text counts as a character that is not a blank
    auto blank = [&](int32_t i) { return i < len && FBuffer.at(i) == u' '; };
    int32_t i = EnsureRange(FCharPos, 0, len);
    // Only the blank (code 32) bounds the word here. A caret right before a blank selects the word
    // after it: in «ab cd», a caret at 2 selects 3 to 5.
    while (i > 0 && !blank(i))
        --i;
    const int32_t start = i > 0 ? i + 1 : 0;
    int32_t j = start;
    while (j < len && !blank(j))
        ++j;
    ExtendSelection(start, j);
}

// --- deleting ---------------------------------------------------------------------------

void TCustomDibEdit::DeleteBackward()
{
    if (FCharPos <= 0)
        return;
    FBuffer.remove(FCharPos - 1, 1);
    // The service is synced before the caret moves back; OnChange comes last, after the display is
    // updated.
    SyncTextService();
    --FCharPos;
    UpdateAutoSize();
    UpdateScrollRange();
    UpdateCaretPosition();
    UpdateContent();
    DoChange();
}

void TCustomDibEdit::DeleteForward()
{
    if (FBuffer.isEmpty())
        return;
    // The caret does not move, and at the end of the text no character is removed.
    if (FCharPos >= 0 && FCharPos < int32_t(FBuffer.size()))
        FBuffer.remove(FCharPos, 1);
    SyncTextService();
    UpdateAutoSize();
    UpdateScrollRange();
    UpdateCaretPosition();
    UpdateContent();
    DoChange();
}

void TCustomDibEdit::DeleteRange(int32_t a, int32_t b)
{
    if (FBuffer.isEmpty())
        return;
    const int32_t len = int32_t(FBuffer.size());
    a = EnsureRange(a, 0, len);
    // b is inclusive and may be clamped to -1, so b < a removes nothing. DeleteSelection's range
    // 2..5 arrives as (2, 4) and removes three characters.
    b = EnsureRange(b, -1, len - 1);
    if (b >= a)
        FBuffer.remove(a, b - a + 1);
    SyncTextService();
}

void TCustomDibEdit::DeleteSelection()
{
    if (!FSelecting)
        return;
    const int32_t s = std::min(FSelected.X, FSelected.Y);
    const int32_t e = std::max(FSelected.X, FSelected.Y);
    DeleteRange(s, e - 1);
    ResetSelection();
    FCharPos = EnsureRange(s, 0, int32_t(FBuffer.size()));
    UpdateAutoSize();
    UpdateScrollRange();
    UpdateCaretPosition();
}

void TCustomDibEdit::DeleteKeyAction(bool Shift)
{
    if (FReadOnly)
        return;
    bool changed = false;
    if (!FSelecting) {
        DeleteForward();
    } else if (Shift) {
        CutToClipboard();
    } else {
        DeleteSelection();
        changed = true;
    }
    FSelecting = false;
    // one OnChange for the key press: deleting forward and cutting raise it themselves
    if (changed)
        DoChange();
}

// --- clipboard ------------------------------------------------------------------------------

void TCustomDibEdit::CopyToClipboard()
{
    // Without a selection the whole text is copied.
    platform::ClipboardSetData(QString(), QByteArray(), FSelecting ? SelText() : FBuffer);
}

void TCustomDibEdit::CutToClipboard()
{
    if (!FSelecting)
        return;
    CopyToClipboard();
    const int32_t s = std::min(FSelected.X, FSelected.Y);
    const int32_t e = std::max(FSelected.X, FSelected.Y);
    FBuffer.remove(s, e - s);
    FSelecting = false;
    UpdateContent();
    FCharPos = EnsureRange(s, 0, int32_t(FBuffer.size()));
    SetCaretTemporarilyHidden(false);
    UpdateCaretPosition();
    DoChange();
}

void TCustomDibEdit::PasteFromClipboard()
{
    // a read-only control keeps its text, whichever way the text would come
    if (FReadOnly || !platform::ClipboardHasText())
        return;
    QString text = platform::ClipboardText();
    // Line breaks and tabs are flattened. A carriage return and line feed between «a» and «b»
    // leave «a b», since the return turns into a blank and the feed goes.
    text.replace(u'\r', u' ');
    text.remove(u'\n');
    text.replace(u'\t', u' ');
    if (text.isEmpty())
        return;
    std::weak_ptr<int> alive = FAlive;
    if (FSelecting) {
        // Deleting the selection raises OnChange, whose handler may free the control.
        DeleteKeyAction(false);
        if (alive.expired())
            return;
    }
    QString s = SanitizeText(text);
    qsizetype n = s.size();
    // Only the room left under FMaxLength is pasted. With a maximum of 10, a buffer of 8 and 5
    // pasted characters, 2 go in; none go in when the buffer is already full.
    if (FMaxLength > 0 && FBuffer.size() + n > FMaxLength) {
        n = FMaxLength - FBuffer.size();
        s = n > 0 ? s.left(n) : QString();
    }
    FCharPos = EnsureRange(FCharPos, 0, int32_t(FBuffer.size()));
    FBuffer.insert(FCharPos, s);
    FCharPos += int32_t(s.size());
    UpdateContent();
    SyncTextService();
    UpdateCaretPosition();
    PlaceCaret();
    DoChange();
}

// --- focus ----------------------------------------------------------------------------------

void TCustomDibEdit::DoEnter()
{
    TRectangle::DoEnter();
    const TControlHost* host = Host();
    FFocusedByPress = host && host->Pressed() == this;
    ShowCaret();
    FCaretHeight = FDibCanvas->TextHeight();
    // With AutoSelect the whole text is selected and the caret hidden. Otherwise the caret goes to
    // the start of a read-only text or the end of an editable one.
    if (!FBuffer.isEmpty() && FAutoSelect) {
        FSelecting = true;
        FSelected = { 0, int32_t(FBuffer.size()) };
        UpdateContent();
    } else {
        FSelected = {};
        FCharPos = FReadOnly ? 0 : int32_t(FBuffer.size());
        UpdateCaretPosition();
        PlaceCaret();
    }
    SetCaretTemporarilyHidden(FSelecting);
    SyncTextService();
    SyncServiceSelection();
}

void TCustomDibEdit::DoExit()
{
    HideCaret();
    // Marked text is dropped before the composition ends, so only committed text stays in the
    // buffer.
    if (FTextService->Composing()) {
        FTextService->SetMarkedText({});
        EndIMEInput();
    }
    if (FSelecting) {
        FSelecting = false;
        UpdateContent();
    }
    FFocusedByPress = false;
    TRectangle::DoExit();
}

void TCustomDibEdit::DoChange()
{
    if (OnChange)
        OnChange(this);
}

// --- the on-screen keyboard -----------------------------------------------------------------

void TCustomDibEdit::SetInputText(const QString& text, int32_t caret)
{
    // Replaces text and caret in one step. OnChange fires only when the sanitized text differs
    // from the old one.
    const QString before = FBuffer;
    FBuffer = SanitizeText(text);
    FCharPos = EnsureRange(caret, 0, int32_t(FBuffer.size()));
    FSelected = {};
    FSelecting = false;
    SetCaretTemporarilyHidden(false);
    UpdateScrollRange();
    UpdateContent();
    SyncTextService();
    UpdateCaretPosition();
    if (FBuffer != before)
        DoChange();
}

// --- input method ---------------------------------------------------------------------------

QString TCustomDibEdit::ApplyCharCase(QString s) const
{
    if (FCharCase == TEditCharCase::Lower)
        return s.toLower();
    if (FCharCase == TEditCharCase::Upper)
        return s.toUpper();
    return s;
}

void TCustomDibEdit::SyncTextService()
{
    // Compared with the combined text, so a service whose text and marked text together equal the
    // buffer is left as it is.
    if (FTextService->CombinedText() != FBuffer)
        FTextService->SetText(FBuffer);
}

void TCustomDibEdit::SyncServiceSelection()
{
    if (!FSelecting)
        return;
    FTextService->SetText(FBuffer);
    // The service gets an inclusive end: the selection 2..5 is passed as caret 2 to caret 4, and
    // an end of 0 stays 0.
    FTextService->SetCaretPosition(FSelected.X);
    FTextService->BeginSelection();
    FTextService->SetCaretPosition(std::max(FSelected.Y - 1, 0));
    FTextService->EndSelection();
}

void TCustomDibEdit::StartIMEInput()
{
    FTextService->SetMarkedText({});
    SyncTextService();
    FTextService->SetCaretPosition(FCharPos);
    FTextService->SetComposing(true);
}

void TCustomDibEdit::EndIMEInput()
{
    TEditTextService& s = *FTextService;
    const QString combined = s.CombinedText();
    // The caret lands after the marked text. Text «ab», caret 2 and marked «xyz» give a combined
    // «abxyz» and end = 2 + 5 - 2 = 5.
    const int32_t end = s.CaretPosition() + int32_t(combined.size()) - int32_t(s.Text().size());
    // Filtered and cut to FMaxLength, without the rest of SanitizeText's clean-up.
    FBuffer = FilterAndCut(combined);
    UpdateContent();
    FSelected = {};
    FSelecting = false;
    s.SetComposing(false);
    s.SetMarkedText({});
    // the caret stays where the composition ended
    FCharPos = EnsureRange(end, 0, int32_t(FBuffer.size()));
    UpdateScrollRange();
    UpdateCaretPosition();
    s.SetText(FBuffer);
    s.SetCaretPosition(FCharPos);
}

void TCustomDibEdit::IMEStateUpdated()
{
    if (FReadOnly)
        return;
    TEditTextService& s = *FTextService;
    FSelecting = false;
    SetCaretTemporarilyHidden(false);
    // During composition the buffer holds the combined text, marked part included, with case
    // applied and sanitized.
    FBuffer = SanitizeText(ApplyCharCase(s.CombinedText()));
    SyncTextService();
    UpdateContent();
    FSelected = {};
    UpdateScrollRange();
    s.SetCaretPosition(EnsureRange(s.CaretPosition(), 0, int32_t(FBuffer.size())));
    // the caret after the text being composed
    FCharPos = EnsureRange(s.CaretPosition() + int32_t(s.MarkedText().size()), 0, int32_t(FBuffer.size()));
    UpdateCaretPosition();
    DoChange();
}

void TCustomDibEdit::InputMethodText(const QString& commit, const QString& preedit)
{
    if (FReadOnly)
        return;
    TEditTextService& s = *FTextService;
    // Outside a composition, an input with nothing committed and nothing marked is ignored. Any
    // other input deletes the selection and starts one.
    if (!s.Composing()) {
        if (commit.isEmpty() && preedit.isEmpty())
            return;
        // composed text replaces the selection, as typing does
        DeleteSelection();
        StartIMEInput();
    }
    if (!commit.isEmpty()) {
        QString text = s.Text();
        const int32_t at = EnsureRange(s.CaretPosition(), 0, int32_t(text.size()));
        // Committed text goes into the service's text at its caret, and the caret moves past it.
        text.insert(at, commit);
        s.SetText(text);
        s.SetCaretPosition(at + int32_t(commit.size()));
    }
    s.SetMarkedText(preedit);
    std::weak_ptr<int> alive = FAlive;
    IMEStateUpdated();
    if (alive.expired())
        return;
    // An empty preedit means nothing is still being composed, so the composition ends with its
    // text in the buffer.
    if (preedit.isEmpty())
        EndIMEInput();
}

TPointF TCustomDibEdit::GetTargetClausePointF() const
{
    // x is the width of the combined text before the target clause. y lies half the font size plus
    // 2 below the control's vertical middle. Both are converted to absolute coordinates.
    const QString s = FTextService->CombinedText().left(FTextService->TargetClausePosition());
    const float x = FDibCanvas->TextWidth(s);
    const float y = Height() / 2 + FFont.Size() / 2 + 2;
    return LocalToAbsolute({ x, y });
}

TRectF TCustomDibEdit::GetSelectionRect() const
{
    if (!FSelecting || !FStartSelector || !FEndSelector)
        return LocalRect();
    return { FStartSelector->Position().X, 0, FEndSelector->Position().X, Height() };
}

TRect TCustomDibEdit::GetSelectionBounds() const
{
    if (FSelecting)
        return { FSelected.X, 0, FSelected.Y, 0 };
    return { FCharPos, 0, FCharPos, 0 };
}

void TCustomDibEdit::DblClick()
{
    // The user's handler runs first and may free the control; then the blank-bounded word at the
    // caret is selected.
    if (OnDblClick) {
        std::weak_ptr<int> alive = FAlive;
        OnDblClick(this);
        if (alive.expired())
            return;
    }
    SelectWordAtCaret();
}

} // namespace mirelo
