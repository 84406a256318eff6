/*
 * Turns gap-filling markup into a list of runs, creates one answer item per blank, and lays the
 * runs out as strip pages of a large image while placing each item's editor or box on its text
 * line. ParseFillingText is a pure scan over the text. SetDataText parses the text, keeps the runs
 * and rebuilds the items. UpdateControl measures blank widths and the label indent, then
 * LayoutText draws the words and positions the items in the order they were created, so blank run
 * k maps to item k (repair style uses two items per blank). The image is dropped when the model is
 * hidden or the text changes, and DrawControl rebuilds it when needed.
 */
#include "exercise/exer_filling.h"

#include "exercise/exercise_log.h"
#include "exercise/exercise_text.h"
#include "graphics/dex_ctrls.h"
#include "graphics/dib_canvas.h"
#include "graphics/dib_font_manager.h"
#include "graphics/large_image.h"
#include "graphics/picture_budget.h"
#include "platform/arith.h"
#include "platform/bitmap.h"

#include <algorithm>
#include <array>

namespace mirelo {

using TRunKind = TFillingRun::TKind;
using TRunFont = TFillingRun::TFont;
using TRunColour = TFillingRun::TColour;

// --- the markup ------------------------------------------------------------------

std::vector<TFillingRun> ParseFillingText(const QString& AText)
{
    // The scanner is in one of three modes: plain text, inside a ~label~, or inside a `title`.
    // inBlank is a further state, used only in Text mode, that lasts from one '#' to the next.
    enum class TMode { Text, Label, Title };
    std::vector<TFillingRun> runs;
    TMode mode = TMode::Text;
    // Font and colour persist across words, so a '[' in one word applies to every later word until
    // a ']'.
    bool inBlank = false;
    TRunFont font = TRunFont::Normal;
    TRunColour colour = TRunColour::Text;
    QString word;
    QString special; // a label's or a title's text
    // answer keeps every printable character of a blank, markers included; measured keeps only the
    // ordinary characters and is used to size the blank.
    QString answer;
    QString measured;
    // Runs pushed here have an empty Answer; only blanks fill it in.
    const auto push = [&runs](TRunKind kind, const QString& text = {}, TRunFont f = TRunFont::Normal,
                          TRunColour c = TRunColour::Text) {
        TFillingRun run;
        run.Kind = kind;
        run.Text = text;
        run.Font = f;
        run.Colour = c;
        runs.push_back(std::move(run));
    };
    // Emits the pending word with the current font and colour. An empty word emits nothing, so
    // markers that follow each other produce no empty runs.
    const auto flush = [&] {
        if (!word.isEmpty())
            push(TRunKind::Word, word, font, colour);
        word.clear();
    };
    const qsizetype n = AText.size();
    // The loop runs one step past the end with c = 0. This closes an open label or title and
    // flushes the last word. Inside a blank, 0 is ignored, so a blank still open at the end yields
    // no run.
    for (qsizetype i = 0; i <= n; ++i) {
        const char16_t c = i < n ? AText.at(i).unicode() : 0;
        if (mode != TMode::Text) {
            const char16_t close = mode == TMode::Label ? u'~' : u'`';
            // A carriage return or the end of the text also closes a label or title, and the
            // return then adds a NewLine run. Characters below 32 are dropped.
            if (c == close || c == 13 || c == 0) {
                push(mode == TMode::Label ? TRunKind::Label : TRunKind::Title, special);
                special.clear();
                mode = TMode::Text;
                if (c == 13)
                    push(TRunKind::NewLine);
            } else if (c >= 32) {
                special.append(QChar(c));
            }
            continue;
        }
        if (inBlank) {
            switch (c) {
            // The closing '#' stores the measured text as the run's Text and the raw text as its
            // Answer.
            case u'#': {
                TFillingRun run;
                run.Kind = TRunKind::Blank;
                run.Text = measured;
                run.Answer = answer;
                runs.push_back(std::move(run));
                inBlank = false;
                break;
            }
            case 0:
            case 9:
                break;
            case 13:
                push(TRunKind::NewLine);
                break;
            // Markers inside a blank still change the font and colour used by later words, and
            // they are kept in the answer, but they add nothing to the measured width. A '|' also
            // emits a Bar run before the Blank run.
            case u'[':
                answer.append(QChar(c));
                font = TRunFont::Bold;
                colour = TRunColour::Title;
                break;
            case u']':
                answer.append(QChar(c));
                font = TRunFont::Normal;
                colour = TRunColour::Text;
                break;
            case u'_':
                answer.append(QChar(c));
                font = font == TRunFont::Italic ? TRunFont::Normal : TRunFont::Italic;
                colour = TRunColour::Text;
                break;
            case u'|':
                answer.append(QChar(c));
                push(TRunKind::Bar);
                break;
            case u'~':
            case u'`':
                answer.append(QChar(c));
                break;
            default:
                if (c > 31) {
                    answer.append(QChar(c));
                    measured.append(QChar(c));
                }
                break;
            }
            continue;
        }
        // Plain text mode.
        switch (c) {
        case u'#':
            flush();
            inBlank = true;
            answer.clear();
            measured.clear();
            break;
        // A space attaches to the end of the current word and ends it, so "a b" gives the words "a
        // " and "b". Measured word widths therefore include the trailing space.
        case u' ':
            word.append(QChar(c));
            flush();
            break;
        case 13:
            flush();
            push(TRunKind::NewLine);
            break;
        case 9:
            flush();
            push(TRunKind::Tab);
            break;
        case u'~':
            flush();
            mode = TMode::Label;
            break;
        case u'`':
            flush();
            mode = TMode::Title;
            break;
        case u'[':
            flush();
            font = TRunFont::Bold;
            colour = TRunColour::Title;
            break;
        case u']':
            flush();
            font = TRunFont::Normal;
            colour = TRunColour::Text;
            break;
        // '(' starts a word in the Bold colour with the normal font and keeps the parenthesis in
        // it. ')' ends that word and restores the text colour, but leaves the font unchanged.
        case u'(':
            flush();
            font = TRunFont::Normal;
            colour = TRunColour::Bold;
            word.append(QChar(c));
            break;
        case u')':
            word.append(QChar(c));
            flush();
            colour = TRunColour::Text;
            break;
        case u'{':
            flush();
            font = TRunFont::Underline;
            break;
        case u'}':
            flush();
            font = TRunFont::Normal;
            break;
        // '_' toggles italic on and off, and resets the colour to text.
        case u'_':
            flush();
            font = font == TRunFont::Italic ? TRunFont::Normal : TRunFont::Italic;
            colour = TRunColour::Text;
            break;
        case u'|':
            flush();
            push(TRunKind::Bar);
            break;
        case 0:
            flush();
            break;
        default:
            if (c > 31)
                word.append(QChar(c));
            break;
        }
    }
    return runs;
}

// --- the model -------------------------------------------------------------------------

TExerFillingModel::TExerFillingModel(const TRectF& ARegion)
    : TExerComplexModel(ARegion)
{
    // Defaults apply until SetStyle picks the options for a style.
    FTextColor = 0;
    FDrawDots = true;
    FOptions = dmNormalCheck | dmHighlight;
}

TExerFillingModel::~TExerFillingModel() { ReleaseDibFonts(); }

// Setting the same style again returns early, so options changed elsewhere survive. Each style
// otherwise chooses its own check mode.
void TExerFillingModel::SetStyle(TExerciseFillingType Value)
{
    if (Value == FStyle)
        return;
    FStyle = Value;
    FExerStyle = uint8_t(Value);
    switch (Value) {
    case TExerciseFillingType::efsNormal:
    case TExerciseFillingType::efsNormalEx:
    case TExerciseFillingType::efsBlank:
        FOptions = 0;
        break;
    case TExerciseFillingType::efsRepair:
    case TExerciseFillingType::efsCheck:
        FOptions = dmNormalCheck;
        break;
    case TExerciseFillingType::efsOption:
        FOptions = dmOptionCheck;
        break;
    case TExerciseFillingType::efs3States:
        FOptions = dmThreeState;
        break;
    }
}

// FExerStyle keeps the raw value. Only values up to efsBlank go through SetStyle. For efsOption,
// the normal-check flag is swapped for the option-check flag and other flags are kept.
void TExerFillingModel::SetExerciseStyle(uint8_t Value)
{
    FExerStyle = Value;
    if (Value <= uint8_t(TExerciseFillingType::efsBlank))
        SetStyle(TExerciseFillingType(Value));
    if (Value == uint8_t(TExerciseFillingType::efsOption))
        FOptions = (FOptions & ~dmNormalCheck) | dmOptionCheck;
}

// Passes the colour to every gap editor so their dots match the model.
void TExerFillingModel::SetDotColor(TColor Value)
{
    if (Value == FDotColor)
        return;
    TExerComplexModel::SetDotColor(Value);
    for (const auto& p : FList)
        if (auto* gap = dynamic_cast<TExerciseEdit*>(p->frEditor))
            gap->SetDotColor(Value);
    DoRefreshEvent();
}

// Option style uses the QA picture and the other styles use the check picture. A missing or empty
// picture returns null, and callers then fall back to 16-pixel boxes.
TDEXImage* TExerFillingModel::BoxPicture() const
{
    TDEXImage* picture = FStyle == TExerciseFillingType::efsOption ? FQABitmap : FCheckBitmap;
    return picture && !picture->IsEmpty() ? picture : nullptr;
}

// --- items -------------------------------------------------------------------------------

void TExerFillingModel::AddBlank(const QString& AAnswer)
{
    // Every style other than normal, normalEx and blank gets a box item instead of an edit.
    const bool box = FStyle != TExerciseFillingType::efsNormal && FStyle != TExerciseFillingType::efsNormalEx
        && FStyle != TExerciseFillingType::efsBlank;
    QString text = AAnswer;
    if (box) {
        // In repair style an answer of only spaces marks a correct sentence, so its box expects
        // "1". Other box styles expect "1" only for an answer of x or X; for example "# #" gives
        // "0" in check style.
        if (FStyle == TExerciseFillingType::efsRepair)
            text = AAnswer.trimmed().isEmpty() ? QStringLiteral("1") : QStringLiteral("0");
        else
            text = AAnswer.trimmed().compare(u"x", Qt::CaseInsensitive) == 0 ? QStringLiteral("1") : QStringLiteral("0");
        // Appends '#' and the current item count halved plus one; with 4 items already present
        // this gives "0#3" or "1#3".
        if (FStyle == TExerciseFillingType::efsOption)
            text += u'#' + QString::number(ItemCount() / 2 + 1);
    }
    auto item = std::make_unique<TExerComplexItem>(this);
    item->frStyle = box ? TExerComplexItemType::diCheck : TExerComplexItemType::diEdit;
    item->frData = 0;
    item->SetText(text);
    item->CreateEdit();
    // ItemCount is read before AddItem, so the Tag equals the index this item will have.
    if (item->frEditor)
        item->frEditor->Tag = ItemCount();
    TExerComplexItem* added = AddItem(std::move(item));
    if (FStyle != TExerciseFillingType::efsRepair)
        return;
    // In repair style a hidden edit follows each box and is linked to it through RepairBox and
    // RepairItem. Because it is the next item, layout advances by two items per blank in this
    // style.
    auto repair = std::make_unique<TExerComplexItem>(this);
    repair->frStyle = TExerComplexItemType::diEdit;
    repair->frData = 0;
    // A sentence that is right needs no correction: a blank of blanks asks for
    // an empty one.
    repair->SetText(AAnswer.trimmed().isEmpty() ? QString() : AAnswer);
    repair->CreateEdit();
    repair->frEditor->Tag = ItemCount();
    repair->frEditor->SetVisible(false);
    if (auto* check = dynamic_cast<TExerciseCheck*>(added->frEditor))
        check->RepairBox = static_cast<TExerciseEdit*>(repair->frEditor);
    added->RepairItem = AddItem(std::move(repair));
}

void TExerFillingModel::SetDataText(const QString& AText)
{
    // Dropping the image makes the next draw lay the text out again with the new items.
    FDib.reset();
    FText = AText;
    FRuns = ParseFillingText(AText);
    ClearItems();
    int32_t blanks = 0;
    for (const TFillingRun& run : FRuns) {
        if (run.Kind != TRunKind::Blank)
            continue;
        // Blanks past kMaxBlanks get no item. Their runs stay in FRuns, and layout skips blank
        // runs once it runs out of items.
        if (++blanks > kMaxBlanks) {
            qCWarning(lcExercise).noquote()
                << QStringLiteral("refused: gap-filling blanks past the limit of %1").arg(kMaxBlanks);
            break;
        }
        AddBlank(run.Answer);
    }
    // A new text starts over with no hints used and the exercise in progress.
    FHintCount = 0;
    FState = TExerciseState::esDoing;
}

QString TExerFillingModel::GetEditContents() const
{
    // Writes one CRLF-terminated line per edit item and skips box items.
    QString out;
    for (const auto& p : FList)
        if (p->frStyle == TExerComplexItemType::diEdit && p->frEditor)
            out += p->frEditor->Text() + QStringLiteral("\r\n");
    return out;
}

void TExerFillingModel::SetEditContents(const QString& st)
{
    if (st.isEmpty())
        return;
    // Line i is matched to item i and applied only when that item is an edit. Lines for box items,
    // and lines past the item count, are skipped.
    const QStringList lines = TextLines(st);
    for (qsizetype i = 0; i < lines.size() && i < qsizetype(FList.size()); ++i) {
        TExerComplexItem& item = *FList[size_t(i)];
        if (item.frStyle == TExerComplexItemType::diEdit && item.frEditor)
            item.frEditor->SetText(lines[i]);
    }
    Refresh();
}

// --- fonts and measures ---------------------------------------------------------------------

void TExerFillingModel::ReleaseDibFonts()
{
    if (FIndentFont)
        DibFontManager()->DeleteFont(FIndentFont);
    if (FTitleFont)
        DibFontManager()->DeleteFont(FTitleFont);
    // Nulling the pointers makes a second call, such as the one in the destructor, a no-op.
    FIndentFont = nullptr;
    FTitleFont = nullptr;
}

void TExerFillingModel::MakeDibFonts(float AScale)
{
    ReleaseDibFonts();
    // Sizes come from the model font size times the canvas scale; the title font is two units
    // larger.
    const int32_t size = Round(double(FFont.Size()) * AScale);
    FIndentFont = DibFontManager()->CreateFont(FIndentFontname, size, true, false);
    FTitleFont = DibFontManager()->CreateFont(FTitleFontname, size + 2, true, false);
}

void TExerFillingModel::SelectFont(TDibCanvas& ACanvas, TRunFont AFont) const
{
    // Each call starts from the model font with no style, and first rejects any DIB font left on
    // the canvas so it does not carry over. With DIB fonts on, labels and titles use the prebuilt
    // DIB fonts and return early; otherwise the same look is built with TFont.
    ACanvas.RejectExternalDibFont();
    TFont font;
    font.Assign(FFont);
    font.SetStyle(0);
    switch (AFont) {
    case TRunFont::Normal:
        break;
    case TRunFont::Title:
        if (FUseDibFont) {
            ACanvas.SetFont(font);
            ACanvas.SetDibFont(FTitleFont);
            return;
        }
        font.SetFamily(FTitleFontname);
        font.SetSize(FFont.Size() + 2);
        font.SetStyle(fsBold);
        break;
    case TRunFont::Label:
        if (FUseDibFont) {
            ACanvas.SetFont(font);
            ACanvas.SetDibFont(FIndentFont);
            return;
        }
        font.SetFamily(FIndentFontname);
        font.SetStyle(fsBold);
        break;
    case TRunFont::Bold:
        font.SetStyle(fsBold);
        break;
    case TRunFont::Italic:
        font.SetStyle(fsItalic);
        break;
    case TRunFont::Underline:
        font.SetStyle(fsUnderline);
        break;
    }
    ACanvas.SetFont(font);
}

int32_t TExerFillingModel::BlankWidth(TDibCanvas& ACanvas, const QString& AText) const
{
    const TDEXImage* check = FCheckBitmap && !FCheckBitmap->IsEmpty() ? FCheckBitmap : nullptr;
    const TDEXImage* option = FQABitmap && !FQABitmap->IsEmpty() ? FQABitmap : nullptr;
    // Measures the widest backslash-separated part plus one space and 8, at least 50, and caps it
    // so that indent plus 8 plus the width fits the region. Example: parts of 30 and 70 with a
    // space of 4 give 82.
    const auto answerWidth = [&] {
        float widest = 0;
        for (const QString& part : AText.split(u'\\'))
            widest = std::max(widest, ACanvas.TextWidth(part) + ACanvas.SpaceWidth() + 8);
        widest = std::max(widest, 50.0f);
        if (widest + float(FIndent) + 8 > FRegion.Width())
            widest = FRegion.Width() - float(FIndent) - 8;
        return widest;
    };
    float w = 0;
    switch (FStyle) {
    case TExerciseFillingType::efsRepair:
        // Repair blanks hold a box (picture width plus 4, or 16) followed by the answer edit and a
        // 4-pixel gap.
        w = (check ? float(check->Width()) + 4 : 16) + answerWidth() + 4;
        break;
    case TExerciseFillingType::efsCheck:
    case TExerciseFillingType::efs3States:
        w = check ? float(check->Width()) + 4 : 16;
        break;
    case TExerciseFillingType::efsOption:
        w = option ? float(option->Width()) + 4 : 16;
        break;
    default:
        w = answerWidth();
        break;
    }
    return Round(w);
}

void TExerFillingModel::MeasureLines(TDibCanvas& ACanvas)
{
    SelectFont(ACanvas, TRunFont::Normal);
    // The line height is the largest of the normal height times the multiplier, the label and
    // title heights, and the box picture height plus 4. The baseline is the lowest of the fonts'
    // baselines, so mixed fonts share one line.
    FLineHeight = Round(double(ACanvas.TextHeight()) * FLineHeightMultiply);
    FBaseline = ACanvas.BaselineLocal();
    for (TRunFont f : { TRunFont::Label, TRunFont::Title }) {
        SelectFont(ACanvas, f);
        FLineHeight = std::max(FLineHeight, Round(ACanvas.TextHeight()));
        FBaseline = std::max(FBaseline, ACanvas.BaselineLocal());
    }
    if (FStyle == TExerciseFillingType::efsRepair || FStyle == TExerciseFillingType::efsCheck
        || FStyle == TExerciseFillingType::efsOption || FStyle == TExerciseFillingType::efs3States)
        if (const TDEXImage* box = BoxPicture())
            FLineHeight = std::max(FLineHeight, box->Height() + 4);
    if (FMinLineHeight > 0)
        FLineHeight = std::max(FLineHeight, FMinLineHeight);
    // A line has a height, whatever the fonts and the multiplier say.
    FLineHeight = std::max(FLineHeight, 1);
    // Leaves the normal font selected for the caller.
    SelectFont(ACanvas, TRunFont::Normal);
}

// --- layout -----------------------------------------------------------------------------------

void TExerFillingModel::UpdateControl()
{
    // Only normalEx and repair get one shared blank width. FMaxWidth 0 means each blank is
    // measured on its own during layout.
    FMaxWidth = 0;
    FOrigin = { 0, 0 };
    TDibCanvas& canvas = *FDibCanvas;
    SelectFont(canvas, TRunFont::Normal);
    if ((FStyle == TExerciseFillingType::efsNormalEx || FStyle == TExerciseFillingType::efsRepair)
        && !FText.isEmpty())
        for (const TFillingRun& run : FRuns)
            if (run.Kind == TRunKind::Blank)
                FMaxWidth = std::max(FMaxWidth, BlankWidth(canvas, run.Text));
    if (!FEnableIndent) {
        FIndent = 0;
    } else if (FText.isEmpty()) {
        FIndent = 0;
    } else {
        if (FUseDibFont)
            MakeDibFonts(canvas.ScaleFactor());
        // The indent is the widest label plus 12, or 12 when there are no labels; a label 18
        // pixels wide gives 30.
        float widest = -1;
        SelectFont(canvas, TRunFont::Label);
        for (const TFillingRun& run : FRuns)
            if (run.Kind == TRunKind::Label)
                widest = std::max(widest, canvas.TextWidth(run.Text));
        FIndent = widest < 0 ? 12 : Round(widest) + 12;
        SelectFont(canvas, TRunFont::Normal);
    }
    // Caps the shared blank width so it fits beside the indent with a 20-pixel margin.
    if (float(FMaxWidth + FIndent + 20) > FRegion.Width())
        FMaxWidth = Round(FRegion.Width() - 20 - float(FIndent));
    // While hidden, layout waits; VisibleChanged runs this again when the model is shown.
    if (!FVisible)
        return;
    LayoutText();
    UpdateScrollbar();
    DoRefreshEvent();
}

void TExerFillingModel::LayoutText()
{
    if (FText.isEmpty())
        return;
    if (FDib)
        FDib->Clear();
    else
        FDib = std::make_unique<TLargeImage>(kStripLimit);
    TDibCanvas canvas(TCanvasQuality::HighQuality);
    const float s = canvas.ScaleFactor();
    FDibScale = s;
    canvas.SetUseDibFont(FUseDibFont);
    canvas.SetFont(FFont);
    if (FUseDibFont)
        MakeDibFonts(s);
    MeasureLines(canvas);

    // A page holds as many whole lines as fit in 1024, and at least one. A line height of 20 gives
    // 51 lines and a page height of 1020.
    const int32_t lines = std::max(1024 / FLineHeight, 1);
    const float pageHeight = float(lines * FLineHeight);
    canvas.SetCanvasSize(Round(double(FRegion.Width()) * s), Round(double(pageHeight) * s));
    TPictureBudget budget;
    bool drawing = canvas.BeginScene();
    if (drawing)
        canvas.Clear();
    // L is the text's left edge after the indent; lines after a bar start at 5 instead.
    const float L = float(FIndent) + 5;
    const float R = FRegion.Width() - 5;
    const bool boxes = FStyle == TExerciseFillingType::efsCheck || FStyle == TExerciseFillingType::efsOption
        || FStyle == TExerciseFillingType::efs3States;
    float x = L;
    // Box styles start 8 lower.
    float y = boxes ? 8 : 0;
    // y is measured within the current page and is reset at each page break. Y runs through the
    // whole text and places the items.
    float Y = float(Round(y));
    bool bar = false;
    size_t n = 0;

    // Ends the scene and appends the drawn part, converted to pixels. Once the budget refuses a
    // page, that page is not added, and the warning is given only once because FPictureRefused
    // stays set.
    const auto appendPage = [&](float bottom) {
        const int32_t h = Trunc(double(bottom) * s);
        if (drawing)
            canvas.EndScene();
        drawing = false;
        const TBitmap* bm = canvas.Bitmap();
        if (h <= 0 || !bm)
            return;
        if (!budget.Take(bm->Width(), h)) {
            if (!FPictureRefused)
                qCWarning(lcExercise).noquote()
                    << QStringLiteral("gap-filling text: pages past the picture budget are not drawn");
            FPictureRefused = true;
            return;
        }
        FDib->AddBitmap(*bm, TRect { 0, 0, bm->Width(), h });
    };
    const auto newLine = [&] {
        y += float(FLineHeight);
        // Starts a new page when the next line would not fit below the current one.
        if (y + float(FLineHeight) > pageHeight) {
            appendPage(y);
            drawing = canvas.BeginScene();
            if (drawing)
                canvas.Clear();
            y = 0;
        }
        Y += float(FLineHeight);
    };
    // A text on the line's common baseline, in the font and colour selected.
    const auto draw = [&](float px, const QString& text) {
        if (drawing)
            canvas.TextOut(px, y + FBaseline - canvas.BaselineLocal(), text);
    };
    const auto colourOf = [this](TRunColour c) {
        switch (c) {
        case TRunColour::Title:
            return FRedColor;
        case TRunColour::Bold:
            return FBlueColor;
        case TRunColour::Label:
            return FNumberColor;
        case TRunColour::Text:
            break;
        }
        return FTextColor;
    };
    const auto flushWord = [&](const QString& text) {
        float w = canvas.TextWidth(text);
        // A word that overflows the right edge moves to a new line, except that a word made only
        // of closing punctuation is drawn at the end of the current line instead of wrapping
        // alone.
        if (w > 0 && x + w > R) {
            static const std::array<QString, 7> kClosing { QStringLiteral("."), QStringLiteral(","),
                QStringLiteral("?"), QStringLiteral("!"), QStringLiteral(":"), QStringLiteral(".\u201D"),
                QStringLiteral(".\u2019") };
            if (std::find(kClosing.begin(), kClosing.end(), text.trimmed()) != kClosing.end()) {
                draw(x - 4, text);
                w = 0;
            }
            newLine();
            x = bar ? 5 : L;
        }
        if (w > 0) {
            draw(x - 4, text);
            x += w;
        }
    };

    for (const TFillingRun& run : FRuns) {
        switch (run.Kind) {
        case TRunKind::Word:
            SelectFont(canvas, run.Font);
            canvas.SetTextColor(colourOf(run.Colour));
            flushWord(run.Text);
            break;
        case TRunKind::Tab:
            // Moves to the next 48-pixel stop, strictly past x: both 96 and 100 go to 144.
            x = float((Trunc(double(x) / 48) + 1) * 48);
            break;
        case TRunKind::NewLine:
            newLine();
            x = L;
            bar = false;
            break;
        case TRunKind::Bar:
            // A bar ignores the indent. Wrapped lines keep starting at 5 until the next NewLine.
            x = 5;
            bar = true;
            break;
        case TRunKind::Label:
            SelectFont(canvas, TRunFont::Label);
            canvas.SetTextColor(FNumberColor);
            if (FEnableIndent) {
                // With the indent on, labels are right-aligned in it, ending 8 pixels before L.
                draw(L - 8 - canvas.TextWidth(run.Text), run.Text);
                x = L;
            } else {
                flushWord(run.Text);
            }
            break;
        case TRunKind::Title:
            SelectFont(canvas, TRunFont::Title);
            canvas.SetTextColor(FRedColor);
            draw(5, run.Text);
            x = L;
            break;
        case TRunKind::Blank: {
            // Blank runs with no item left, past the blank limit, are skipped.
            if (n >= FList.size())
                break;
            SelectFont(canvas, TRunFont::Normal);
            float w = float(FMaxWidth != 0 ? FMaxWidth : BlankWidth(*FDibCanvas, run.Text));
            w = std::min(w, (R - L) - 8);
            if (x + w > R) {
                // An overflowing blank that is wider than half the line, and overflows by less
                // than a quarter of it, is shrunk to end at R - 8; otherwise it wraps. With L 0
                // and R 400, a width of 250 at x 200 becomes 192, while the same width at x 300
                // wraps.
                if (w > (R - L) / 2 && (R - L) / 4 > x + w - R) {
                    w = R - x - 8;
                } else {
                    newLine();
                    x = L;
                }
            }
            // Regions use Y, so they are in whole-text coordinates aligned to the normal font's
            // baseline.
            const float baseY = Y + FBaseline - canvas.BaselineLocal();
            TExerComplexItem& item = *FList[n];
            const TDEXImage* box = BoxPicture();
            const float textHeight = FDibCanvas->TextHeight();
            if (FStyle == TExerciseFillingType::efsRepair) {
                const float bw = box ? float(box->Width()) : 16;
                const float bh = box ? float(box->Height()) : 16;
                item.SetRegion({ x - 2, baseY, x - 2 + bw, baseY + bh });
                if (item.RepairItem) {
                    const float gx = x - 2 + bw + 4;
                    item.RepairItem->SetRegion({ gx, baseY - 1, gx + w, baseY - 1 + float(FLineHeight) + 2 });
                }
                n += 2;
            } else if (boxes) {
                const float h = box ? float(box->Height()) : 16;
                // Boxes are centred vertically on the height of the normal text.
                const float top = Y + (textHeight - h) / 2;
                item.SetRegion({ x - 2, top, x - 2 + w, top + h });
                n += 1;
            } else {
                // A blank-style edit stretches to 20 pixels short of the region's right edge.
                if (FStyle == TExerciseFillingType::efsBlank)
                    w = std::max(FRegion.Width() - 20 - x, 0.0f);
                item.SetRegion({ x, baseY - 1, x + w, baseY - 1 + float(FLineHeight) + 2 });
                n += 1;
            }
            if (FStyle == TExerciseFillingType::efsBlank)
                w = std::max(FRegion.Width() - 20 - x, 0.0f);
            // The following text starts 4 pixels after the blank.
            x += w + 4;
            break;
        }
        }
    }
    // The first call ends the last text line and the second adds one empty line below it before
    // the final page is appended.
    newLine();
    newLine();
    appendPage(y);
    FDib->UpdateItemPositions(true);
    // Restores the normal font on the shared canvas used for measuring.
    SelectFont(*FDibCanvas, TRunFont::Normal);
}

void TExerFillingModel::DrawControl(TDibCanvas& ACanvas)
{
    // Rebuilds the image on demand after SetDataText or after the model was hidden.
    if (!FText.isEmpty() && !FDib)
        UpdateControl();
    TExerComplexModel::DrawControl(ACanvas);
}

void TExerFillingModel::VisibleChanged()
{
    // Hiding frees the image. Showing rebuilds it unless a size change is pending.
    if (!FVisible)
        FDib.reset();
    else if (!FSizeChanged)
        UpdateControl();
    TExerComplexModel::VisibleChanged();
}

void TExerFillingModel::PrepareContext()
{
    const float s = FDibCanvas->ScaleFactor();
    // Sizes the shared canvas to the region in device pixels.
    FDibCanvas->SetCanvasSize(Round(double(FRegion.Width()) * s), Round(double(FRegion.Height()) * s));
}

void TExerFillingModel::FontChanged()
{
    TExerComplexModel::FontChanged();
    UpdateControl();
}

int32_t TExerFillingModel::GetExerciseHeight() const
{
    // Divides by the scale used in LayoutText, so sizes are returned in layout units; without an
    // image the result is 0.
    return FDib && !FDib->IsEmpty() ? Trunc(double(FDib->Height()) / FDibScale) : 0;
}

int32_t TExerFillingModel::GetExerciseWidth() const
{
    return FDib && !FDib->IsEmpty() ? Trunc(double(FDib->Width()) / FDibScale) : 0;
}

} // namespace mirelo
