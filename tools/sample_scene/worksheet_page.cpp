#include "sample_scene/worksheet_page.h"

#include "base/general_types.h"
#include "engine/script_runner.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "exercise/exer_pic_matcher.h"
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
#include "sample_scene/sample_pages.h"

namespace mirelo::sample {

namespace {

struct TSwatch {
    const char* Word;
    TColor Color; // $00BBGGRR
};
constexpr TSwatch kSwatches[] = {{"red", 0x002020D0}, {"green", 0x0030A030}, {"blue", 0x00C05020}};
constexpr int32_t kRowTop = 30;
constexpr int32_t kRowPitch = 110;
constexpr int32_t kBoxLeft = 200;
constexpr int32_t kBoxWidth = 120;
constexpr int32_t kBoxHeight = 50;

// The matcher's picture: a swatch and an outlined empty box on each row.
std::unique_ptr<TLargeImage> MatchPicture()
{
    TBitmap bm(WorksheetMatchWidth, WorksheetMatchHeight);
    bm.Clear(0xFFFFFBEAu);
    if (auto canvas = TDibCanvas::CreateFromBitmap(&bm, TCanvasQuality::HighQuality)) {
        canvas->SetScaleFactor(1);
        if (canvas->BeginScene()) {
            for (int32_t i = 0; i < 3; ++i) {
                const float top = float(kRowTop + kRowPitch * i);
                canvas->FillRect({40, top, 140, top + kBoxHeight}, kSwatches[i].Color, 1);
                canvas->Rectangle({float(kBoxLeft), top, float(kBoxLeft + kBoxWidth), top + kBoxHeight},
                    TColor(0x00808080), 2, 1);
            }
            canvas->EndScene();
        }
    }
    auto picture = std::make_unique<TLargeImage>(TExerComplexModel::kStripLimit);
    picture->SplitFromBitmap(bm);
    return picture;
}


} // namespace

QString WorksheetFillText()
{
    return QString::fromUtf8("`Điền vào chỗ trống`\r\n"
                             "~1.~ I #go# to school every day.\r\n"
                             "~2.~ Yesterday she #went# to the zoo.\r\n"
                             "~3.~ They #are\\'re# my friends.\r\n"
                             "~4.~ My brother #is# ten years old.\r\n"
                             "~5.~ We #play\\played# football after class.");
}

QByteArray WorksheetMatchData()
{
    TExerPicMatchModel m({0, 0, float(WorksheetMatchWidth), float(WorksheetMatchHeight)});
    m.SetPicture(MatchPicture());
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t top = kRowTop + kRowPitch * i;
        m.AddItem({kBoxLeft, top, kBoxLeft + kBoxWidth, top + kBoxHeight}, QString::fromLatin1(kSwatches[i].Word),
            TExerComplexItemType::diSpace, 0);
    }
    // The words wait in a row at the bottom, not in their colours' order.
    const int32_t order[] = {2, 0, 1};
    for (int32_t i = 0; i < 3; ++i)
        m.AddButton(nullptr, 40 + 130 * i, 370, QString::fromLatin1(kSwatches[order[i]].Word));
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
    back->SetColor(RGBToColor(0xE6, 0xF2, 0xF0));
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
    matcher->SetShowText(true);
    matcher->SetButtonColor(0x00C07030);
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

    const float row = float(WorksheetFillY + WorksheetFillHeight + 30);
    AddPageButton(scene, QStringLiteral("CheckFill"), QString::fromUtf8("Kiểm tra"), WorksheetFillX, row, 150, kButtonColor,
        QStringLiteral("Fill.Status := \"Done\""));
    AddPageButton(scene, QStringLiteral("AgainFill"), QString::fromUtf8("Làm lại"), WorksheetFillX + 170, row, 150, kButtonColor,
        QStringLiteral("Fill.Status := \"Redo\""));
    AddPageButton(scene, QStringLiteral("CheckMatch"), QString::fromUtf8("Kiểm tra"), WorksheetMatchX, row, 150, kButtonColor,
        QStringLiteral("Match.Status := \"Done\""));
    AddPageButton(scene, QStringLiteral("AgainMatch"), QString::fromUtf8("Làm lại"), WorksheetMatchX + 170, row, 150, kButtonColor,
        QStringLiteral("Match.Status := \"Redo\""));
}

} // namespace mirelo::sample
