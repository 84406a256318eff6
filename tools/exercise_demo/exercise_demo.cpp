/*
 * Builds the exercise demo window from a control host and a tree of demo controls. Page 1 holds
 * the arranging and multiple-choice exercises, and BuildKindPages adds the other pages. The page
 * tabs and the four action buttons act on the models of the page shown. TImpl holds the shared
 * state: the random source the arranger shuffles with, the pages with their controls and named
 * models, and the status label that every action writes to. RunExerciseDemo reads the command line
 * and either runs the window's event loop or sets a page and a learner state, paints offscreen and
 * saves a PNG.
 */
#include "exercise_demo/exercise_demo.h"

#include "exercise_demo/tracker_demo.h"

#include "exercise/exer_arranger.h"
#include "exercise/exer_qas.h"
#include "exercise_demo/demo_pages.h"
#include "exercise_demo/demo_views.h"
#include "graphics/dex_ctrls.h"
#include "graphics/dib_canvas.h"
#include "graphics/vx_dib_obj.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/control_host.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/shapes.h"

#include <QApplication>

#include <functional>

namespace mirelo::tools {

QString DemoArrangingText()
{
    // The sentences are split by CRLF, and their order here is the story's order.
    return QString::fromUtf8("Buổi sáng, Nam thức dậy lúc sáu giờ.\r\n"
                             "Bạn ấy đánh răng và rửa mặt.\r\n"
                             "Nam ăn sáng cùng bố mẹ.\r\n"
                             "Sau đó, bạn ấy đi bộ đến trường.");
}

QString DemoMultipleChoiceText()
{
    // Each question is three backslash-ended fields: the question, a number, and its answers split
    // by CRLF. In all three the number matches the place, counted from 1, of the right answer.
    return QString::fromUtf8("“Con mèo” trong tiếng Anh là gì?\\2\\a dog\r\na cat\r\na bird\\"
                             "“Good morning” nghĩa là gì?\\1\\Chào buổi sáng\r\nChúc ngủ ngon\r\nTạm biệt\\"
                             "Chọn câu đúng:\\3\\She are a student.\r\nShe am a student.\r\nShe is a student.\\");
}

namespace {

// One family, read once, for the fonts of both first-page models.
const QString kFamily = TFont::DefaultFamily();

// Hosts an arranging model that the view owns and paints with a drag picture of its own.
// OnCreateDragger hands over a bitmap that the view draws over the content near the pointer until
// OnHideDragger drops it.
class TArrangerView final : public TModelView {
public:
    // The model is laid out in a rectangle at 0,0 with the view's own size, since PaintModel draws
    // it at the view's origin and taps arrive in view coordinates.
    TArrangerView(TControl* parent, const TRectF& r, platform::TRandom& random)
        : TModelView(parent, r)
        , FModel(std::make_unique<TExerciseArrangerModel>(TRectF { 0, 0, r.Width(), r.Height() }))
    {
        FModel->Font().SetFamily(kFamily);
        FModel->Font().SetSize(11);
        FModel->SetTextColor(0x403020);
        // The model shuffles with the demo's random source, so a fixed seed gives the same order
        // on every run. The source must outlive the view.
        FModel->SetRandom(&random);
        FModel->SetMinimumHeight(48);
        FModel->OnRefreshEvent = [this](TObject*) { Repaint(); };
        // Keeps the bitmap, its pixels-per-unit scale and the anchor point, then repaints so the
        // floating line shows at once.
        FModel->OnCreateDragger = [this](TObject*, float dx, float dy, std::unique_ptr<TBitmap> bm, float scale) {
            FDrag = std::move(bm);
            FDragScale = scale;
            FDragX = dx;
            FDragY = dy;
            Repaint();
        };
        FModel->OnHideDragger = [this](TObject*) {
            FDrag.reset();
            Repaint();
        };
    }
    TExerciseArrangerModel& Model() { return *FModel; }

protected:
    void PaintModel(TCanvas& canvas) override
    {
        FModel->PaintContent(canvas, { 0, 0 }, AbsoluteOpacity(), 1);
        if (FDrag) {
            // the picked line floats to the right, following the pointer
            const float w = float(FDrag->Width()) / FDragScale;
            const float h = float(FDrag->Height()) / FDragScale;
            // The left edge never passes Width - w/2. With a width of 450 and w of 150, an anchor
            // at x 420 puts the left edge at 375, so at least half the line stays on the view.
            const float left = std::min(FDragX, Width() - w / 2);
            const TRectF dst { left, FDragY - h / 2, left + w, FDragY + h / 2 };
            canvas.DrawBitmap(*FDrag, { 0, 0, float(FDrag->Width()), float(FDrag->Height()) }, dst,
                0.85f * AbsoluteOpacity(), false);
        }
    }
    void Scroll(int32_t delta) override { FModel->ChangeOrigin(delta); }
    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override
    {
        // The base handler runs first, and only the left button reaches the model as a tap.
        TModelView::MouseDown(Button, Shift, X, Y);
        if (Button == TMouseButton::Left)
            FModel->DoTapped(Shift, X, Y);
    }
    void MouseMove(TShiftState Shift, float X, float Y) override
    {
        TModelView::MouseMove(Shift, X, Y);
        // Only Y follows the pointer, while X stays where the dragger was made. Nothing happens
        // while no bitmap is held.
        if (FDrag) {
            FDragY = Y;
            Repaint();
        }
    }

private:
    std::unique_ptr<TExerciseArrangerModel> FModel;
    std::unique_ptr<TBitmap> FDrag;
    float FDragScale = 1;
    float FDragX = 0;
    float FDragY = 0;
};

// The three marks of an answer: not chosen, chosen, chosen and wrong; 20 x 20
// units each, drawn at twice that.
void PaintChoiceMark(TCanvas& c, float x, int32_t i)
{
    // Matches the side given to MakeMarks. Each frame spans x to x + 40, and every y lies in the
    // strip's 0 to 40.
    constexpr float kSide = 40;
    const TRectF ring { x + 5, 5, x + kSide - 5, kSide - 5 };
    c.Fill() = { TBrushKind::Solid, 0xFFFFFFFFu };
    c.FillEllipse(ring, 1);
    c.Stroke() = TStrokeBrush {};
    c.Stroke().Thickness = 3;
    // Frame 2 gets a red ring, and frames 0 and 1 a green one.
    c.Stroke().Color = i == 2 ? 0xFFC62828u : 0xFF2E7D5Bu;
    c.DrawEllipse(ring, 1);
    if (i == 1) {
        c.Fill() = { TBrushKind::Solid, 0xFF2E7D5Bu };
        c.FillEllipse({ x + 12, 12, x + kSide - 12, kSide - 12 }, 1);
    } else if (i == 2) {
        // Two diagonals, inset 13 from the frame, make the cross in the ring's red and thickness.
        c.DrawLine({ x + 13, 13 }, { x + kSide - 13, kSide - 13 }, 1);
        c.DrawLine({ x + kSide - 13, 13 }, { x + 13, kSide - 13 }, 1);
    }
}

// Scores are fractions: 0.75 gives "75%".
QString Percent(float score) { return QStringLiteral("%1%").arg(Round(double(score) * 100)); }

} // namespace

// Pages[0] is built in the constructor and the rest by BuildKindPages. Page is the shown page
// counted from 0, while the public Page() counts from 1.
struct TExerciseDemo::TImpl {
    platform::TRandom Random;
    TArrangerView* Arranger = nullptr;
    std::unique_ptr<TQAExerciseModel> Questions;
    // Owns the mark strip; the questions model only gets its pointer.
    std::unique_ptr<TDEXImage> ChoiceMarks;
    TDemoLabel* Status = nullptr;
    TDemoKinds Kinds;
    std::vector<TDemoPage> Pages;
    std::vector<TDemoButton*> Tabs;
    int32_t Page = 0;

    // Indexes Pages with Page unchecked, so Pages must hold an entry for every page SetPage can
    // choose.
    const TDemoPage& Current() const { return Pages[size_t(Page)]; }
    // "name score, name score" over the page's exercises.
    QString Each(const std::function<QString(TExerciseModel&)>& f) const
    {
        QStringList parts;
        // ShowAnswers and Again return empty strings and use this only to visit every model of the
        // page.
        for (const auto& [name, model] : Current().Models)
            parts << name + u' ' + f(*model);
        return parts.join(QStringLiteral(", "));
    }
};

TExerciseDemo::TExerciseDemo(uint32_t seed)
    : FHost(std::make_unique<TControlHost>(kWidth, kHeight))
    , FImpl(std::make_unique<TImpl>())
{
    // A seed of 0 seeds from the clock; any other value gives a repeatable shuffle.
    if (seed == 0)
        FImpl->Random.Randomize();
    else
        FImpl->Random.SetSeed(seed);
    FHost->SetTitle(QString::fromUtf8("Mirelo — bài tập"));
    FHost->SetBackgroundColor(kDemoBackground);
    TControl* root = &FHost->Root();

    auto* title = new TDemoLabel(root, { 20, 12, 560, 48 }, 24, fsBold);
    title->SetText(QString::fromUtf8("Bài tập tiếng Anh"));
    FImpl->Status = new TDemoLabel(root, { 20, 534, 960, 590 }, 15, 0);

    TDemoPage first;
    auto* left = new TDemoLabel(root, { 20, 56, 470, 80 }, 16, fsBold);
    left->SetText(QString::fromUtf8("1. Sắp xếp các câu theo đúng thứ tự"));
    auto* right = new TDemoLabel(root, { 500, 56, 960, 80 }, 16, fsBold);
    right->SetText(QString::fromUtf8("2. Chọn câu trả lời đúng"));
    FImpl->Arranger = new TArrangerView(root, { 20, 86, 470, 456 }, FImpl->Random);
    FImpl->Arranger->Model().SetDataBuffer(DemoArrangingText());
    // The model's rectangle is 460 x 370, the same size as its view at 500..960 x 86..456.
    FImpl->Questions = std::make_unique<TQAExerciseModel>(TRectF { 0, 0, 460, 370 });
    TQAExerciseModel& qa = *FImpl->Questions;
    qa.Font().SetFamily(kFamily);
    qa.Font().SetSize(11);
    qa.SetTextColor(0x403020);
    // Three frames of 40 pixels: not chosen, chosen, and chosen and wrong.
    FImpl->ChoiceMarks = MakeMarks(3, 40, PaintChoiceMark);
    qa.SetCheckBitmap(FImpl->ChoiceMarks.get());
    qa.SetDataText(DemoMultipleChoiceText());
    auto* questions = new TDrawnModelView(root, { 500, 86, 960, 456 }, qa);
    // Only the press reaches the questions model, in view coordinates with a third argument of 0.
    // OnMove and OnUp stay unset.
    questions->OnDown = [&qa](float X, float Y) { qa.MouseDown(X, Y, 0); };
    questions->OnScroll = [&qa](int32_t delta) { qa.ChangeOrigin(delta); };
    // These controls show only on page 1, and the names label the scores in the status line.
    first.Controls = { left, right, FImpl->Arranger, questions };
    first.Models = { { QString::fromUtf8("sắp xếp"), &FImpl->Arranger->Model() },
        { QString::fromUtf8("trắc nghiệm"), &qa } };
    FImpl->Pages.push_back(std::move(first));
    // Appends the pages for the other kinds and fills Kinds, which the accessors below and
    // AnswerSome read.
    BuildKindPages(root, FImpl->Kinds, FImpl->Status, FImpl->Pages);

    // Tab i runs from 640 + 64i to 696 + 64i, so the fifth ends at 952, inside the 980 width. Each
    // tab calls SetPage with i + 1 because pages count from 1.
    for (int32_t i = 0; i < kPageCount; ++i)
        FImpl->Tabs.push_back(new TDemoButton(
            root, { 640 + 64 * float(i), 12, 696 + 64 * float(i), 44 }, QString::number(i + 1), [this, i] { SetPage(i + 1); },
            15));
    const std::vector<std::pair<QString, std::function<void()>>> buttons {
        { QString::fromUtf8("Kiểm tra"), [this] { Check(); } },
        { QString::fromUtf8("Gợi ý"), [this] { Hint(); } },
        { QString::fromUtf8("Đáp án"), [this] { ShowAnswers(); } },
        { QString::fromUtf8("Làm lại"), [this] { Again(); } },
    };
    // Buttons are 140 wide and 156 apart, with left edges at 20, 176, 332 and 488.
    float x = 20;
    for (const auto& [caption, action] : buttons) {
        new TDemoButton(root, { x, 476, x + 140, 518 }, caption, action);
        x += 156;
    }
    // Hides the other pages' controls and sets the help text; until this call every page's
    // controls are visible.
    SetPage(1);
}

TExerciseDemo::~TExerciseDemo() = default;

TExerciseArrangerModel& TExerciseDemo::Arranger() { return FImpl->Arranger->Model(); }
TQAExerciseModel& TExerciseDemo::Questions() { return *FImpl->Questions; }
TExerFillingModel& TExerciseDemo::Filling() { return *FImpl->Kinds.Filling; }
TExerciseCheckerModel& TExerciseDemo::Checker() { return *FImpl->Kinds.Checker; }
TExerciseMatcherModel& TExerciseDemo::Matcher() { return *FImpl->Kinds.Matcher; }
TExerMultiCheckModel& TExerciseDemo::MultiCheck() { return *FImpl->Kinds.MultiCheck; }
TExerComplexModel& TExerciseDemo::Worksheet() { return *FImpl->Kinds.Worksheet; }
TExerPicMatchModel& TExerciseDemo::PictureMatch() { return *FImpl->Kinds.PictureMatch; }
TExerQuestionerModel& TExerciseDemo::Questioner() { return *FImpl->Kinds.Questioner; }

int32_t TExerciseDemo::Page() const { return FImpl->Page + 1; }

void TExerciseDemo::SetPage(int32_t Page)
{
    // Out-of-range pages are clamped: 0 gives page 1, and 9 gives page 5 (index 4).
    FImpl->Page = std::clamp(Page, 1, kPageCount) - 1;
    for (size_t i = 0; i < FImpl->Pages.size(); ++i)
        for (TControl* c : FImpl->Pages[i].Controls)
            c->SetVisible(int32_t(i) == FImpl->Page);
    for (size_t i = 0; i < FImpl->Tabs.size(); ++i)
        FImpl->Tabs[i]->SetOpacity(int32_t(i) == FImpl->Page ? 1 : 0.55f);
    // One help text per page, indexed by the 0-based page.
    static const char* const kHelp[kPageCount] = {
        "Chạm vào một câu để chọn, chạm lần nữa để nhấc câu lên, rồi chạm vào chỗ muốn đặt câu. "
        "Ở bài 2, chạm vào vòng tròn trước câu trả lời.",
        "Chạm vào chỗ trống rồi gõ từ. Ở bài 4, chạm vào ô vuông: một lần là đúng, hai lần là sai.",
        "Kéo từ nút tròn bên trái đến nút tròn bên phải. Ở bài 6, chạm vào ô của cột đúng.",
        "Gõ vào chỗ trống, đánh dấu ô, chạm vào từ để gạch chân, kéo để nối. Kéo các chữ vào ô dưới hình.",
        "Chạm vào một số trên tranh, đọc câu hỏi rồi chọn câu trả lời bên phải.",
    };
    FImpl->Status->SetText(QString::fromUtf8(kHelp[FImpl->Page]));
}

std::vector<TExerciseModel*> TExerciseDemo::PageModels() const
{
    std::vector<TExerciseModel*> models;
    for (const auto& [name, model] : FImpl->Current().Models)
        models.push_back(model);
    return models;
}

QString TExerciseDemo::StatusText() const { return FImpl->Status->Text(); }

void TExerciseDemo::AnswerSome()
{
    // Passes the 1-based page. The models change outside their views, so the whole host is
    // invalidated.
    AnswerSomeOnPage(FImpl->Kinds, Page());
    FHost->InvalidateAll();
}

void TExerciseDemo::Check()
{
    FImpl->Status->SetText(QString::fromUtf8("Điểm: %1.").arg(FImpl->Each([](TExerciseModel& m) { return Percent(m.Done()); })));
}

void TExerciseDemo::Hint()
{
    // Hint is called on each model before its counts are read, so the status shows the counts
    // after this hint.
    const QString used = FImpl->Each([](TExerciseModel& m) {
        m.Hint();
        return QStringLiteral("%1/%2").arg(m.HintCount()).arg(m.MaxHint());
    });
    FImpl->Status->SetText(QString::fromUtf8("Đã dùng gợi ý: %1.").arg(used));
}

void TExerciseDemo::ShowAnswers()
{
    FImpl->Each([](TExerciseModel& m) {
        m.Answer();
        return QString();
    });
    FImpl->Status->SetText(QString::fromUtf8("Đây là đáp án đúng."));
}

void TExerciseDemo::Again()
{
    FImpl->Each([](TExerciseModel& m) {
        m.ReDo();
        return QString();
    });
    FImpl->Status->SetText(QString::fromUtf8("Làm lại nào!"));
}

void TExerciseDemo::PaintNow()
{
    // The questions model is laid out first so that its answer regions exist before the scripted
    // taps and the paint read them.
    Questions().FlushLayout();
    FHost->InvalidateAll();
    FHost->PaintNow();
}

int RunExerciseDemo(const QStringList& args, QString& err)
{
    // --tracker anywhere in the list hands the other arguments, without it, to the tracker demo.
    if (args.contains(QStringLiteral("--tracker"))) {
        QStringList rest = args;
        rest.removeAll(QStringLiteral("--tracker"));
        return RunTrackerDemo(rest, err);
    }
    QString png;
    QString state = QStringLiteral("start");
    QString page = QStringLiteral("1");
    // A value flag at the end with no value falls through to the unknown-argument error. A
    // repeated flag keeps its last value.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QStringLiteral("--help") || a == QStringLiteral("-h")) {
            // Help comes back in err with exit code 0, which main prints to stdout.
            err = QStringLiteral("exercise_demo [--png FILE [--page 1-5] [--state start|picked|done|answered]]\n"
                                 "exercise_demo --tracker [--png FILE | --screenshot FILE] [--tap NAME]\n"
                                 "Without --png the exercises open in a window; --tracker shows the picture\n"
                                 "book page instead, and --tap taps the thing of that name.");
            return 0;
        }
        if ((a == QStringLiteral("--png") || a == QStringLiteral("--state") || a == QStringLiteral("--page"))
            && i + 1 < args.size()) {
            (a == QStringLiteral("--png") ? png : a == QStringLiteral("--page") ? page : state) = args[++i];
            continue;
        }
        err = QStringLiteral("exercise_demo: unknown argument %1 (see --help)").arg(a);
        return 2;
    }
    const QStringList states { "start", "picked", "done", "answered" };
    if (!states.contains(state)) {
        err = QStringLiteral("exercise_demo: unknown state %1").arg(state);
        return 2;
    }

    bool pageRead = false;
    // Rejects text that is not a number as well as numbers outside 1 to kPageCount.
    const int32_t pageNumber = page.toInt(&pageRead);
    if (!pageRead || pageNumber < 1 || pageNumber > TExerciseDemo::kPageCount) {
        err = QStringLiteral("exercise_demo: unknown page %1").arg(page);
        return 2;
    }

    // A PNG run uses a fixed seed so its shuffle is the same every time; the window shuffles from
    // the clock.
    TExerciseDemo demo(png.isEmpty() ? 0 : 2024);
    if (png.isEmpty()) {
        demo.Host().Show();
        return QApplication::exec();
    }

    demo.SetPage(pageNumber);
    demo.PaintNow(); // lays the questions out and places their marks
    // On pages 2 to 5 only done and answered change anything; start and picked paint the page
    // untouched.
    if (pageNumber > 1 && (state == QStringLiteral("done") || state == QStringLiteral("answered"))) {
        demo.AnswerSome();
        if (state == QStringLiteral("done"))
            demo.Check();
        else
            demo.ShowAnswers();
    } else if (pageNumber == 1 && state != QStringLiteral("start")) {
        // the learner picks up the second line and drops it first; in the
        // questions, the right answer of the first and a wrong one of the last
        TExerciseArrangerModel& arranger = demo.Arranger();
        const TRectF second = arranger.GetItemRect(1);
        // Two taps on the same line, at x 100 and the line's vertical centre, first select it and
        // then lift it.
        arranger.DoTapped(0, 100, (second.Top + second.Bottom) / 2);
        arranger.DoTapped(0, 100, (second.Top + second.Bottom) / 2);
        if (state != QStringLiteral("picked")) {
            const TRectF first = arranger.GetItemRect(0);
            arranger.DoTapped(0, 100, (first.Top + first.Bottom) / 2);
        }
        TQAExerciseModel& questions = demo.Questions();
        // Question and answer indices both count from 0: the second answer of the first question
        // and the first answer of the third.
        for (const auto& [q, a] : { std::pair { 0, 1 }, std::pair { 2, 0 } }) {
            const TRectF& r = questions.GetItem(q)->Answer(a)->CheckRegion;
            // CheckRegion lies in content coordinates, so the scroll origin is taken off Y before
            // the tap.
            questions.MouseDown((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 - questions.Origin().Y, 0);
        }
        if (state == QStringLiteral("done"))
            demo.Check();
        if (state == QStringLiteral("answered"))
            demo.ShowAnswers();
    }
    // Paints again so that the taps and the status text appear in the saved image.
    demo.PaintNow();
    QByteArray bytes;
    // Exit code 1 if the backing cannot be encoded or the file cannot be saved.
    if (!demo.Host().Backing().Encode(bytes, "PNG") || !platform::SaveFileAtomic(png, bytes)) {
        err = QStringLiteral("exercise_demo: could not write %1").arg(png);
        return 1;
    }
    return 0;
}

} // namespace mirelo::tools
