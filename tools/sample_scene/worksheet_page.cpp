#include "sample_scene/worksheet_page.h"

#include "base/general_types.h"
#include "engine/script_runner.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "exercise/exer_pic_matcher.h"
#include "exercise/exercise_model.h"
#include "graphics/dib_canvas.h"
#include "graphics/large_image.h"
#include "objects/exercise/vx_exer_filling.h"
#include "objects/exercise/vx_pic_matcher.h"
#include "objects/vx_background.h"
#include "objects/vx_label.h"
#include "objects/vx_odf.h"
#include "odf/odf_field.h"
#include "odf/odf_file.h"
#include "odf/odf_format.h"
#include "platform/bitmap.h"
#include "platform/font.h"
#include "sample_scene/sample_pages.h"
#include "sample_scene/word_pages.h"

namespace mirelo::sample {

namespace {

constexpr TColor kSwatchColors[3] = {0x002020D0, 0x0030A030, 0x00C05020}; // $00BBGGRR, as WorksheetSwatches

// The matcher's picture: a swatch and an outlined empty box on each row.
std::unique_ptr<TLargeImage> MatchPicture()
{
    TBitmap bm(WorksheetMatchWidth, WorksheetMatchHeight);
    bm.Clear(0xFFFFFBEAu);
    if (auto canvas = TDibCanvas::CreateFromBitmap(&bm, TCanvasQuality::HighQuality)) {
        canvas->SetScaleFactor(1);
        TFont font;
        font.SetFamily(QStringLiteral("DejaVu Sans"));
        font.SetSize(18);
        font.SetStyle(fsBold);
        canvas->SetFont(font);
        if (canvas->BeginScene()) {
            // What to do, across the top in the colour of the gap-filling
            // text's title.
            TExerciseModel::DrawText(*canvas, {12, 4, float(WorksheetMatchWidth - 12), 4 + canvas->TextHeight()},
                QString::fromUtf8("Kéo chữ vào ô cạnh màu"), font.Style(), 0xFF922216u, TTextAlign::Leading, false,
                false);
            // A tray under the waiting words.
            canvas->FillRect({float(WorksheetWordLeft - 8), float(WorksheetWordTop(0) - 8),
                                 float(WorksheetWordLeft + WorksheetWordWidth + 8),
                                 float(WorksheetWordTop(2) + WorksheetWordHeight + 8)},
                8, 8, 15, 0xFFEFE4C4u, 1);
            for (int32_t i = 0; i < 3; ++i) {
                const float top = float(WorksheetBoxTop(i));
                canvas->FillRect({float(WorksheetSwatchLeft), top, float(WorksheetSwatchLeft + WorksheetSwatchWidth),
                                     top + WorksheetBoxHeight},
                    kSwatchColors[i], 1);
                canvas->Rectangle({float(WorksheetBoxLeft), top, float(WorksheetBoxLeft + WorksheetBoxWidth),
                                      top + WorksheetBoxHeight},
                    TColor(0x00808080), 2, 1);
            }
            canvas->EndScene();
        }
    }
    auto picture = std::make_unique<TLargeImage>(TExerComplexModel::kStripLimit);
    picture->SplitFromBitmap(bm);
    return picture;
}

// A word button's picture: two frames side by side (as it waits, and pressed),
// the word right of a blank for the wrong mark.
std::unique_ptr<TDibObject> WordPicture(const QString& word)
{
    constexpr int32_t w = WorksheetWordWidth;
    constexpr int32_t h = WorksheetWordHeight;
    auto bm = std::make_unique<TBitmap>(2 * w, h);
    bm->Clear(0);
    if (auto canvas = TDibCanvas::CreateFromBitmap(bm.get(), TCanvasQuality::HighQuality)) {
        canvas->SetScaleFactor(1);
        TFont font;
        font.SetFamily(QStringLiteral("DejaVu Sans"));
        font.SetSize(16);
        canvas->SetFont(font);
        if (canvas->BeginScene()) {
            for (int32_t f = 0; f < 2; ++f) {
                const float x = float(f * w);
                canvas->FillRect({x, 0, x + w, float(h)}, f == 0 ? TColor(0x00C07030) : TColor(0x00905020), 1);
                canvas->Rectangle({x + 1, 1, x + w - 1, float(h - 1)}, TColor(0x00FFFFFF), 2, 1);
                TRectF t {x + WorksheetWordBlank, 0, x + w - 4, float(h)};
                t.Top += (t.Height() - canvas->TextHeight()) / 2;
                TExerciseModel::DrawText(
                    *canvas, t, word, font.Style(), 0xFFFFFFFFu, TTextAlign::Center, false, false);
            }
            canvas->EndScene();
        }
    }
    auto dib = std::make_unique<TDibObject>(true);
    dib->AssignBitmap(std::move(bm));
    return dib;
}

} // namespace

QString WorksheetFillText()
{
    // Each gap is as wide as the widest of its right answers, and a child
    // may type in capitals (Shift stays on until pressed again), which the
    // check takes as right: each gap's last right answer is its longest in
    // capitals, so that it fits whole. A revealed gap shows the first.
    return QString::fromUtf8("`Điền vào chỗ trống`\r\n"
                             "~1.~ I #go\\GO# to school every day.\r\n"
                             "~2.~ Yesterday she #went\\WENT# to the zoo.\r\n"
                             "~3.~ They #are\\'re\\ARE# my friends.\r\n"
                             "~4.~ My brother #is\\IS# ten years old.\r\n"
                             "~5.~ We #play\\played\\PLAYED# football after class.");
}

QByteArray WorksheetMatchData()
{
    TExerPicMatchModel m({0, 0, float(WorksheetMatchWidth), float(WorksheetMatchHeight)});
    m.SetPicture(MatchPicture());
    for (int32_t i = 0; i < 3; ++i) {
        m.AddItem(WorksheetBoxTarget(i), QString::fromLatin1(WorksheetSwatches[i]), TExerComplexItemType::diSpace, 0);
    }
    // The words wait in a column, not in their colours' order; each picture
    // shows its word (the holder shows no button text).
    for (int32_t j = 0; j < 3; ++j) {
        const QString word = QString::fromLatin1(WorksheetSwatches[WorksheetWordOrder[j]]);
        m.AddButton(WordPicture(word), WorksheetWordLeft, WorksheetWordTop(j), word);
    }
    return m.GetDataBuffer(100);
}

bool WriteWorksheetMatchTable(const QString& path)
{
    auto fields = std::make_unique<TODFStructure>();
    fields->Add(odfMemo, QStringLiteral("DATA"), 0, 0);
    fields->UpdatePosition();
    std::unique_ptr<TODFFile> table = TODFFile::CreateNew(path, std::move(fields));
    const QByteArray data = WorksheetMatchData();
    return table->State() == 0 && table->AppendBlank()
        && table->SaveToMemo(u"DATA", data.constData(), uint32_t(data.size()), 0) == 0 && table->Flush();
}

std::vector<std::pair<QString, QByteArray>> WorksheetPageFiles()
{
    std::vector<TSampleFile> files = WrittenFiles(
        [](const QString& folder) { return WriteWorksheetMatchTable(folder + u'/' + WorksheetMatchTable); });
    files.emplace_back(WorksheetMatchFile, WorksheetMatchData());
    return files;
}

void BuildWorksheetPage(TVXScene& scene)
{
    constexpr uint32_t kButtonColor = 0x00808020;
    scene.SetDibAttr(PageWidth, PageHeight);
    scene.SetViewTo(PageWidth, PageHeight);

    auto back = std::make_unique<TVXObjBackground>();
    back->FName = QStringLiteral("Desk");
    back->SetSize(PageWidth, PageHeight);
    back->SetColor(RGBToColor(RedOf(WorksheetDeskColor), GreenOf(WorksheetDeskColor), BlueOf(WorksheetDeskColor)));
    scene.AddObject(std::move(back));

    auto fill = std::make_unique<TVXObjFilling>();
    fill->FName = WorksheetFillName;
    fill->Fx = WorksheetFillX;
    fill->Fy = WorksheetFillY;
    fill->FFontname = QStringLiteral("DejaVu Sans");
    fill->FFontSize = 18;
    auto* filling = static_cast<TVXObjFilling*>(scene.AddObject(std::move(fill)));
    filling->SetSize(WorksheetFillWidth, WorksheetFillHeight);
    filling->SetExerciseStyle(0);
    filling->SetDrawDots(true);
    filling->SetDataText(WorksheetFillText());

    auto match = std::make_unique<TVXObjPicMatcher>();
    match->FName = WorksheetMatchName;
    match->Fx = WorksheetMatchX;
    match->Fy = WorksheetMatchY;
    match->FFontname = QStringLiteral("DejaVu Sans");
    match->FFontSize = 16;
    auto* matcher = static_cast<TVXObjPicMatcher*>(scene.AddObject(std::move(match)));
    matcher->SetSize(WorksheetMatchWidth, WorksheetMatchHeight);
    // The words' pictures show their text.
    matcher->SetShowText(false);
    matcher->SetDataBuffer(WorksheetMatchData());

    // The matcher's data from the table beside the page, when the page starts.
    auto table = std::make_unique<TVXObjODF>();
    table->FName = WorksheetMatchTableName;
    table->FFileName = WorksheetMatchTable;
    scene.AddObject(std::move(table));
    const QString start = QStringLiteral("%1.Active := 1\n%2.Data := GETMEMODATA(%1, \"DATA\")")
                              .arg(WorksheetMatchTableName, WorksheetMatchName);
    TScriptRunner* runner = scene.ScriptRunner();
    scene.SetSceneMacro(SceneMacro::OnInit,
        runner ? runner->ParseMacroText(start, false) : std::make_unique<TMacroList>(start));

    // A press on a word is one beside the gaps: the keyboard goes away.
    matcher->SetCustomMacro(2, matcher->CompileMacroText(KeyboardAwayScript));
    matcher->SetCustomMacro(3, matcher->CompileMacroText(KeyboardAwayScript));
    PutKeyboardAwayOnTaps(scene);

    // The notes and the buttons under each exercise. The wrong note says the
    // mark, its text made at each check, and what to do then: "Làm lại"
    // empties every gap and takes every word out of its box.
    const struct {
        QString Name;
        float X;
        int32_t Width;
        QString WrongEnd;
    } blocks[] = {
        {WorksheetFillName, WorksheetFillX, WorksheetFillWidth, QString::fromUtf8(". Bấm Làm lại, điền lại nhé.")},
        {WorksheetMatchName, WorksheetMatchX, WorksheetMatchWidth, QString::fromUtf8(". Bấm Làm lại, kéo lại nhé.")},
    };
    for (const auto& b : blocks) {
        const QString notes = b.Name + QStringLiteral("Note");
        AddCheckNotes(scene, notes, QString::fromUtf8("Đúng hết rồi! Điểm: 10"), QString(), b.X, WorksheetNoteY,
            b.Width, WorksheetNoteHeight, 16);
        const QString check = QString::fromUtf8("%1\n%2.Status := \"Done\"\n"
                                                "%3Wrong.Info := \"Điểm: \" + STR(ROUND(%2.ResultMark * 10)) + \"%4\"\n")
                                  .arg(KeyboardAwayScript, b.Name, notes, b.WrongEnd)
            + ShowCheckNotesScript(notes, b.Name + QStringLiteral(".ResultMark = 1"));
        AddPageButton(scene, QStringLiteral("Check") + b.Name, QString::fromUtf8("Kiểm tra"), b.X, WorksheetButtonY,
            WorksheetButtonWidth, kButtonColor, check);
        AddPageButton(scene, QStringLiteral("Again") + b.Name, QString::fromUtf8("Làm lại"),
            b.X + WorksheetButtonStep, WorksheetButtonY, WorksheetButtonWidth, kButtonColor,
            KeyboardAwayScript + QStringLiteral("\n%1.Status := \"Redo\"\n").arg(b.Name) + HideCheckNotesScript(notes));
    }
}

} // namespace mirelo::sample
