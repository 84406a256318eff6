#include "sample_scene/picture_page.h"

#include "base/general_types.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "exercise/exer_complex.h"
#include "exercise/exer_questions.h"
#include "exercise/tracker.h"
#include "graphics/large_image.h"
#include "graphics/vx_dib_obj.h"
#include "objects/exercise/vx_exer_complex.h"
#include "objects/exercise/vx_questioner.h"
#include "objects/exercise/vx_tracker.h"
#include "objects/vx_label.h"
#include "objects/vx_odf.h"
#include "odf/odf_field.h"
#include "odf/odf_file.h"
#include "odf/odf_format.h"
#include "platform/bitmap.h"
#include "sample_scene/exercises_page.h"
#include "sample_scene/word_pages.h"

#include <cmath>
#include <iterator>

namespace mirelo::sample {

namespace {

const QString kTableName = QStringLiteral("PictureData");

struct TThing {
    const char* Word;
    const char* Vietnamese;
    TRect Region; // in drawing units
};

// Earlier things are hit first: the door lies on the house.
const TThing kThings[] = {
    {"door", "cửa ra vào", {95, 200, 125, 255}},
    {"house", "ngôi nhà", {40, 105, 180, 255}},
    {"tree", "cái cây", {200, 120, 280, 255}},
    {"sun", "mặt trời", {235, 20, 305, 90}},
};

// A copy of the drawing: w x h pixels, the drawing at a scale, its drawing
// unit left at the copy's left edge (negative: more sky and hill on the
// left).
struct TPictureView {
    int32_t Width;
    int32_t Height;
    float Scale;
    float Left;
};
// The worksheet's and the questioner's: the drawing in the middle.
constexpr TPictureView kSideBySide {PictureWidth, PictureHeight, PictureScale,
    (340.0f - float(PictureWidth) / PictureScale) / 2};
constexpr TPictureView kMapView {PictureMapWidth, PictureMapHeight, PictureMapScale, 0};

bool InDisc(float x, float y, float cx, float cy, float r)
{
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// The drawing's colour at a point of it (drawing units): sky, a hill, a red
// house with a roof and a door, a tree and the sun.
uint32_t DrawingAt(float x, float y)
{
    uint32_t c = PictureSkyColor;
    const int32_t along = (int32_t(std::floor(x)) % 170 + 170) % 170;
    if (y >= 255.0f - float(along / 40))
        c = 0xFF58A840u; // the hill
    if (InDisc(x, y, 270, 55, 35))
        c = 0xFFF4C430u; // the sun
    if (x >= 232 && x < 248 && y >= 190 && y < 258)
        c = 0xFF7A4A20u; // the trunk
    if (InDisc(x, y, 240, 160, 40))
        c = 0xFF2E8B3Au; // the leaves
    if (x >= 40 && x < 180 && y >= 160 && y < 258)
        c = 0xFFD04A3Au; // the wall
    if (y >= 105 && y < 160 && std::fabs(x - 110) <= (y - 105) * 80 / 55)
        c = 0xFF8A3A2Au; // the roof
    if (x >= 95 && x < 125 && y >= 200 && y < 258)
        c = 0xFF5A3418u; // the door
    return c;
}

// A copy of the drawing, each pixel the mean of four points of it; with
// gaps, a white box at each gap of the worksheet.
std::unique_ptr<TBitmap> DrawPicture(const TPictureView& v, bool gaps = false)
{
    auto bm = std::make_unique<TBitmap>(v.Width, v.Height);
    for (int32_t y = 0; y < v.Height; ++y) {
        uint32_t* row = bm->ScanLine(y);
        for (int32_t x = 0; x < v.Width; ++x) {
            uint32_t sum[3] = {0, 0, 0};
            for (const float dy : {0.25f, 0.75f})
                for (const float dx : {0.25f, 0.75f}) {
                    const uint32_t c = DrawingAt((float(x) + dx) / v.Scale + v.Left, (float(y) + dy) / v.Scale);
                    sum[0] += c >> 16 & 0xFF;
                    sum[1] += c >> 8 & 0xFF;
                    sum[2] += c & 0xFF;
                }
            uint32_t c = 0xFF000000u | (sum[0] / 4) << 16 | (sum[1] / 4) << 8 | sum[2] / 4;
            if (gaps)
                for (const TRect& g : PictureGaps)
                    if (x >= g.Left - PictureGapBorder && x < g.Right + PictureGapBorder
                        && y >= g.Top - PictureGapBorder && y < g.Bottom + PictureGapBorder)
                        c = 0xFFFFFFFFu;
            row[x] = c;
        }
    }
    return bm;
}

std::unique_ptr<TLargeImage> LargePicture(bool gaps = false)
{
    auto picture = std::make_unique<TLargeImage>(TExerComplexModel::kStripLimit);
    picture->SplitFromBitmap(*DrawPicture(kSideBySide, gaps));
    return picture;
}

// The check and again buttons of an exercise at (x, y), w wide, the again
// button step right of the check, and its note below them; the check first
// puts the on-screen keyboard away (user event 100); again runs more after
// the exercise's own again.
void AddCheckAndAgain(TVXScene& scene, const QString& exercise, const QString& note, int32_t parts, float x, float y,
    int32_t w, float step, const QString& again = {})
{
    const QString check = QStringLiteral("RaiseEvent NULL 100, 0\n") + CheckScript(exercise, note, parts);
    AddPageButton(scene, QStringLiteral("Check") + exercise, QString::fromUtf8("Kiểm tra"), x, y, w,
        PictureButtonColor, check);
    AddPageButton(scene, QStringLiteral("Again") + exercise, QString::fromUtf8("Làm lại"), x + step, y, w,
        PictureButtonColor, AgainScript(exercise, note) + (again.isEmpty() ? QString() : u'\n' + again));
    TVXObjLabel* label = AddCheckNote(scene, note, x, y + PictureNoteStep, PictureWidth);
    label->FAlign = 0;
}

} // namespace

QString PictureAskPrompt() { return QString::fromUtf8("Chạm vào một số."); }

QByteArray PictureMapData()
{
    TTrackerModel model({0, 0, float(PictureMapWidth), float(PictureMapHeight)});
    TDibObject dib;
    dib.AssignBitmap(DrawPicture(kMapView));
    model.SetImage(&dib);
    const auto scaled = [](int32_t v) { return int32_t(std::lround(float(v) * PictureMapScale)); };
    for (const TThing& t : kThings)
        model.AddItem({scaled(t.Region.Left), scaled(t.Region.Top), scaled(t.Region.Right), scaled(t.Region.Bottom)},
            QString::fromLatin1(t.Word));
    return model.GetDataBuffer(100);
}

QByteArray PictureSheetData()
{
    TExerComplexModel m({0, 0, float(PictureWidth), float(PictureHeight)});
    m.SetPicture(LargePicture(true));
    for (size_t i = 0; i < std::size(PictureGaps); ++i)
        m.AddItem(PictureGaps[i], QString::fromLatin1(PictureGapWords[i]), TExerComplexItemType::diEdit, 0);
    return m.GetDataBuffer(100);
}

QByteArray PictureQuestionsData()
{
    TExerQuestionerModel m({0, 0, float(PictureWidth), float(PictureHeight)});
    m.SetPicture(LargePicture());
    // The buttons' face: two frames side by side, as it waits and pressed.
    auto dib = std::make_unique<TDibObject>(true);
    auto face = std::make_unique<TBitmap>(2 * PictureQuestionWidth, PictureQuestionHeight);
    for (int32_t y = 0; y < PictureQuestionHeight; ++y) {
        uint32_t* row = face->ScanLine(y);
        for (int32_t x = 0; x < 2 * PictureQuestionWidth; ++x)
            row[x] = x < PictureQuestionWidth ? 0xFF2060C0u : 0xFF184890u;
    }
    dib->AssignBitmap(std::move(face));
    m.SetQuestionDib(std::move(dib));
    const char* questions[] = {"What is in the sky?", "What colour is the house?", "How many trees can you see?"};
    for (int32_t i = 0; i < 3; ++i) {
        m.AddButton(int32_t(PictureQuestionX(i)), PictureQuestionY, QString::number(i + 1));
        auto q = std::make_unique<TExerQuestionItem>();
        q->Question = QString::fromLatin1(questions[i]);
        q->AddAnswer(QString::fromLatin1(PictureAnswers[i]));
        m.Questions().Add(std::move(q));
    }
    return m.GetDataBuffer(100);
}

bool WritePictureTable(const QString& path)
{
    auto fields = std::make_unique<TODFStructure>();
    fields->Add(odfMemo, QStringLiteral("SHEET"), 0, 0);
    fields->Add(odfMemo, QStringLiteral("QUEST"), 0, 0);
    fields->UpdatePosition();
    std::unique_ptr<TODFFile> table = TODFFile::CreateNew(path, std::move(fields));
    const QByteArray sheet = PictureSheetData();
    const QByteArray questions = PictureQuestionsData();
    return table->State() == 0 && table->AppendBlank()
        && table->SaveToMemo(u"SHEET", sheet.constData(), uint32_t(sheet.size()), 0) == 0
        && table->SaveToMemo(u"QUEST", questions.constData(), uint32_t(questions.size()), 0) == 0 && table->Flush();
}

std::vector<TSampleFile> PicturePageFiles()
{
    return WrittenFiles([](const QString& folder) { return WritePictureTable(folder + u'/' + PictureTableFile); });
}

void BuildPicturePage(TVXScene& scene)
{
    SetUpPage(scene, QStringLiteral("Desk"), RGBToColor(0xF2, 0xF6, 0xE8));
    PutKeyboardAwayOnTaps(scene);

    AddLabel(scene, QStringLiteral("Title1"), QString::fromUtf8("Chạm vào tranh"), PictureMapTextX, PictureMapTitleY,
        PictureMapWidth + 100, 36, 20, PictureInkColor);
    AddLabel(scene, QStringLiteral("Title2"), QString::fromUtf8("Viết tên đồ vật"), PictureLeft(1), 8, PictureWidth,
        36, 20, PictureInkColor);
    AddLabel(scene, QStringLiteral("Title3"), QString::fromUtf8("Trả lời câu hỏi"), PictureLeft(2), 8, PictureWidth,
        36, 20, PictureInkColor);

    // The image map: a tap names the thing.
    auto map = std::make_unique<TVXObjTracker>();
    map->FName = PictureMapName;
    map->Fx = PictureLeft(0);
    map->Fy = PictureMapTop;
    auto* tracker = static_cast<TVXObjTracker*>(scene.AddObject(std::move(map)));
    tracker->SetSize(PictureMapWidth, PictureMapHeight);
    tracker->SetDataBuffer(PictureMapData());
    QStringList names;
    for (const TThing& t : kThings)
        names << QStringLiteral("If $DataText = \"%1\"\n%2.Info := \"%1 - %3\"\nEndIf")
                     .arg(QString::fromLatin1(t.Word), PictureWordName, QString::fromUtf8(t.Vietnamese));
    tracker->SetEventMacro(EventSlotOfCode(ecUser), tracker->CompileMacroText(names.join(u'\n')));
    AddLabel(
        scene, PictureWordName, QString(), PictureMapTextX, PictureWordY, PictureColumnWidth, 36, 18, PictureInkColor);

    // The worksheet.
    auto sheet = std::make_unique<TVXObjComplex>();
    sheet->FName = PictureSheetName;
    sheet->Fx = PictureLeft(1);
    sheet->Fy = PictureTop;
    sheet->FFontname = QStringLiteral("DejaVu Sans");
    sheet->FFontSize = 16;
    scene.AddObject(std::move(sheet))->SetSize(PictureWidth, PictureHeight);
    AddCheckAndAgain(scene, PictureSheetName, PictureSheetNoteName, int32_t(std::size(PictureGaps)), PictureLeft(1),
        PictureRowY, PictureButtonWidth, PictureAgainStep);

    // The questioner: a button's question right of the picture, its answers
    // under the question. They lie above the on-screen keyboard: a child
    // typing into the worksheet answers with the keyboard in view.
    auto ask = std::make_unique<TVXObjQuestioner>();
    ask->FName = PictureQuestionsName;
    ask->Fx = PictureLeft(2);
    ask->Fy = PictureTop;
    ask->FFontname = QStringLiteral("DejaVu Sans");
    ask->FFontSize = 16;
    auto* questioner = static_cast<TVXObjQuestioner*>(scene.AddObject(std::move(ask)));
    questioner->SetSize(PictureWidth, PictureHeight);
    questioner->SetCustomMacro(
        2, questioner->CompileMacroText(QStringLiteral("%1.Info := $Question").arg(PictureAskName)));
    AddLabel(scene, PictureAskName, PictureAskPrompt(), PictureColumnX, PictureAskY,
        PictureColumnWidth, PictureAskHeight, 15, PictureInkColor);
    for (int32_t i = 0; i < int32_t(std::size(PictureAnswers)); ++i) {
        const QString answer = QString::fromLatin1(PictureAnswers[i]);
        AddPageButton(scene, QStringLiteral("Answer%1").arg(i + 1), answer, PictureAnswerX(i), PictureAnswerY(i),
            PictureAnswerWidth, PictureAnswerColor,
            QStringLiteral("%1.Answer := \"%2\"\nIf %1.ItemIndex > 0\n%3.Info := %1.Question + \" - %2\"\nEndIf")
                .arg(PictureQuestionsName, answer, PictureAskName),
            PictureAnswerHeight);
    }
    // Làm lại asks nothing: the question asked and its answer go, the prompt
    // is back, and an answer tapped next answers no question.
    AddCheckAndAgain(scene, PictureQuestionsName, PictureQuestionsNoteName, 3, PictureColumnX, PictureQuestionButtonY,
        PictureAnswerWidth, PictureAnswerX(1) - PictureAnswerX(0),
        QStringLiteral("%1.ItemIndex := 0\n%2.Info := \"%3\"")
            .arg(PictureQuestionsName, PictureAskName, PictureAskPrompt()));

    auto table = std::make_unique<TVXObjODF>();
    table->FName = kTableName;
    table->FFileName = PictureTableFile;
    scene.AddObject(std::move(table));
    const QString start = QStringLiteral("%1.Active := 1\n%2.Data := GETMEMODATA(%1, \"SHEET\")\n"
                                         "%3.Data := GETMEMODATA(%1, \"QUEST\")")
                              .arg(kTableName, PictureSheetName, PictureQuestionsName);
    SetPageScript(scene, SceneMacro::OnInit, start);
}

} // namespace mirelo::sample
