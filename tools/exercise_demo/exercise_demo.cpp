#include "exercise_demo/exercise_demo.h"

#include "exercise/exer_arranger.h"
#include "exercise/exer_qas.h"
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
    return QString::fromUtf8("Buổi sáng, Nam thức dậy lúc sáu giờ.\r\n"
                             "Bạn ấy đánh răng và rửa mặt.\r\n"
                             "Nam ăn sáng cùng bố mẹ.\r\n"
                             "Sau đó, bạn ấy đi bộ đến trường.");
}

QString DemoMultipleChoiceText()
{
    return QString::fromUtf8("“Con mèo” trong tiếng Anh là gì?\\2\\a dog\r\na cat\r\na bird\\"
                             "“Good morning” nghĩa là gì?\\1\\Chào buổi sáng\r\nChúc ngủ ngon\r\nTạm biệt\\"
                             "Chọn câu đúng:\\3\\She are a student.\r\nShe am a student.\r\nShe is a student.\\");
}

namespace {

const QString kFamily = TFont::DefaultFamily();
constexpr TAlphaColor kInk = 0xFF203040u;

// Plain text in the window.
class TDemoLabel final : public TControl {
public:
    TDemoLabel(TControl* parent, const TRectF& r, float pixelSize, TFontStyles style)
        : FPixelSize(pixelSize)
        , FStyle(style)
    {
        SetParent(parent);
        SetBounds(r.Left, r.Top, r.Width(), r.Height());
        SetHitTest(false);
    }
    void SetText(const QString& text)
    {
        FText = text;
        Repaint();
    }

protected:
    void Paint(TCanvas& canvas) override
    {
        TTextLayout layout;
        layout.BeginUpdate();
        layout.SetFont(kFamily, FPixelSize, FStyle);
        layout.SetText(FText);
        layout.SetColor(kInk);
        layout.SetOpacity(AbsoluteOpacity());
        layout.SetMaxSize({ Width(), Height() });
        layout.SetWordWrap(true);
        layout.EndUpdate();
        layout.RenderLayout(canvas);
    }

private:
    QString FText;
    float FPixelSize;
    TFontStyles FStyle;
};

// A rounded button with a caption.
class TDemoButton final : public TRectangle {
public:
    TDemoButton(TControl* parent, const TRectF& r, const QString& caption, std::function<void()> action)
        : FCaption(caption)
    {
        SetParent(parent);
        SetBounds(r.Left, r.Top, r.Width(), r.Height());
        SetXRadius(8);
        SetYRadius(8);
        SetFillColor(0xFF2E7D5Bu);
        TStrokeBrush stroke;
        stroke.Kind = TBrushKind::None;
        SetStroke(stroke);
        SetCursor(TCursor::HandPoint);
        OnClick = [action = std::move(action)](TObject*) { action(); };
    }

protected:
    void Paint(TCanvas& canvas) override
    {
        SetFillColor(IsPressed() ? 0xFF1F5A41u : (IsMouseOver() ? 0xFF379468u : 0xFF2E7D5Bu));
        TRectangle::Paint(canvas);
        TTextLayout layout;
        layout.BeginUpdate();
        layout.SetFont(kFamily, 16, fsBold);
        layout.SetText(FCaption);
        layout.SetColor(0xFFFFFFFFu);
        layout.SetOpacity(AbsoluteOpacity());
        layout.SetMaxSize({ Width(), Height() });
        layout.SetHorizontalAlign(TTextAlign::Center);
        layout.SetVerticalAlign(TTextAlign::Center);
        layout.EndUpdate();
        layout.RenderLayout(canvas);
    }
    void DoMouseEnter() override
    {
        TRectangle::DoMouseEnter();
        Repaint();
    }
    void DoMouseLeave() override
    {
        TRectangle::DoMouseLeave();
        Repaint();
    }

private:
    QString FCaption;
};

// Shows one exercise model: a white page with a frame, the model's drawing
// clipped to it, taps and the wheel passed on.
class TModelView : public TControl {
public:
    TModelView(TControl* parent, const TRectF& r)
    {
        SetParent(parent);
        SetBounds(r.Left, r.Top, r.Width(), r.Height());
        SetCursor(TCursor::HandPoint);
    }

protected:
    virtual void PaintModel(TCanvas& canvas) = 0;
    virtual void Scroll(int32_t delta) = 0;

    void Paint(TCanvas& canvas) override
    {
        canvas.SaveState();
        canvas.IntersectClipRect(LocalRect());
        canvas.Fill() = { TBrushKind::Solid, 0xFFFFFFFFu };
        canvas.FillRect(LocalRect(), 0, 0, 0, AbsoluteOpacity());
        PaintModel(canvas);
        canvas.Stroke() = TStrokeBrush {};
        canvas.Stroke().Color = 0xFFB0BEC5u;
        canvas.DrawRect({ 0.5f, 0.5f, Width() - 0.5f, Height() - 0.5f }, 0, 0, 0, AbsoluteOpacity());
        canvas.RestoreState();
    }
    void MouseWheel(TShiftState Shift, int32_t WheelDelta, bool& Handled) override
    {
        Scroll(-WheelDelta / 4);
        Handled = true;
    }
};

class TArrangerView final : public TModelView {
public:
    TArrangerView(TControl* parent, const TRectF& r, platform::TRandom& random)
        : TModelView(parent, r)
        , FModel(std::make_unique<TExerciseArrangerModel>(TRectF { 0, 0, r.Width(), r.Height() }))
    {
        FModel->Font().SetFamily(kFamily);
        FModel->Font().SetSize(11);
        FModel->SetTextColor(0x403020);
        FModel->SetRandom(&random);
        FModel->SetMinimumHeight(48);
        FModel->OnRefreshEvent = [this](TObject*) { Repaint(); };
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
            const float left = std::min(FDragX, Width() - w / 2);
            const TRectF dst { left, FDragY - h / 2, left + w, FDragY + h / 2 };
            canvas.DrawBitmap(*FDrag, { 0, 0, float(FDrag->Width()), float(FDrag->Height()) }, dst,
                0.85f * AbsoluteOpacity(), false);
        }
    }
    void Scroll(int32_t delta) override { FModel->ChangeOrigin(delta); }
    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override
    {
        TModelView::MouseDown(Button, Shift, X, Y);
        if (Button == TMouseButton::Left)
            FModel->DoTapped(Shift, X, Y);
    }
    void MouseMove(TShiftState Shift, float X, float Y) override
    {
        TModelView::MouseMove(Shift, X, Y);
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
std::unique_ptr<TDEXImage> MakeChoiceMarks()
{
    constexpr int32_t kSide = 40;
    auto strip = std::make_unique<TBitmap>(kSide * 3, kSide);
    strip->Clear(0);
    {
        TBitmapCanvas c(*strip, TCanvasQuality::HighQuality);
        if (c.BeginScene()) {
            for (int32_t i = 0; i < 3; ++i) {
                const float x = float(i * kSide);
                const TRectF ring { x + 5, 5, x + kSide - 5, kSide - 5 };
                c.Fill() = { TBrushKind::Solid, 0xFFFFFFFFu };
                c.FillEllipse(ring, 1);
                c.Stroke() = TStrokeBrush {};
                c.Stroke().Thickness = 3;
                c.Stroke().Color = i == 2 ? 0xFFC62828u : 0xFF2E7D5Bu;
                c.DrawEllipse(ring, 1);
                if (i == 1) {
                    c.Fill() = { TBrushKind::Solid, 0xFF2E7D5Bu };
                    c.FillEllipse({ x + 12, 12, x + kSide - 12, kSide - 12 }, 1);
                } else if (i == 2) {
                    c.DrawLine({ x + 13, 13 }, { x + kSide - 13, kSide - 13 }, 1);
                    c.DrawLine({ x + kSide - 13, 13 }, { x + 13, kSide - 13 }, 1);
                }
            }
            c.EndScene();
        }
    }
    auto dib = std::make_unique<TDibObject>();
    dib->AssignBitmap(std::move(strip));
    auto marks = std::make_unique<TDEXImage>();
    marks->AssignDib(dib.get());
    marks->SetCount(3);
    marks->SetScale(2);
    return marks;
}

class TQuestionView final : public TModelView {
public:
    TQuestionView(TControl* parent, const TRectF& r)
        : TModelView(parent, r)
        , FModel(std::make_unique<TQAExerciseModel>(TRectF { 0, 0, r.Width(), r.Height() }))
        , FMarks(MakeChoiceMarks())
    {
        FModel->Font().SetFamily(kFamily);
        FModel->Font().SetSize(11);
        FModel->SetTextColor(0x403020);
        FModel->SetCheckBitmap(FMarks.get());
        FModel->OnRefreshEvent = [this](TObject*) { Repaint(); };
    }
    TQAExerciseModel& Model() { return *FModel; }

protected:
    void PaintModel(TCanvas& canvas) override
    {
        TDibCanvas& dc = FModel->DibCanvas();
        FModel->PrepareContext();
        if (dc.BeginScene()) {
            dc.SetViewPort(0, 0);
            dc.Clear();
            FModel->DrawControl(dc);
            dc.EndScene();
        }
        if (const TBitmap* bm = dc.Bitmap())
            canvas.DrawBitmap(*bm, { 0, 0, float(bm->Width()), float(bm->Height()) }, LocalRect(), AbsoluteOpacity(),
                false);
    }
    void Scroll(int32_t delta) override { FModel->ChangeOrigin(delta); }
    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override
    {
        TModelView::MouseDown(Button, Shift, X, Y);
        if (Button == TMouseButton::Left)
            FModel->MouseDown(X, Y, Shift);
    }

private:
    std::unique_ptr<TQAExerciseModel> FModel;
    std::unique_ptr<TDEXImage> FMarks;
};

QString Percent(float score) { return QStringLiteral("%1%").arg(Round(double(score) * 100)); }

} // namespace

struct TExerciseDemo::TImpl {
    platform::TRandom Random;
    TArrangerView* Arranger = nullptr;
    TQuestionView* Questions = nullptr;
    TDemoLabel* Status = nullptr;
};

TExerciseDemo::TExerciseDemo(uint32_t seed)
    : FHost(std::make_unique<TControlHost>(kWidth, kHeight))
    , FImpl(std::make_unique<TImpl>())
{
    if (seed == 0)
        FImpl->Random.Randomize();
    else
        FImpl->Random.SetSeed(seed);
    FHost->SetTitle(QString::fromUtf8("Mirelo — bài tập"));
    FHost->SetBackgroundColor(0xFFF1F6F3u);
    TControl* root = &FHost->Root();

    auto* title = new TDemoLabel(root, { 20, 12, 960, 48 }, 24, fsBold);
    title->SetText(QString::fromUtf8("Bài tập tiếng Anh"));
    auto* left = new TDemoLabel(root, { 20, 56, 470, 80 }, 16, fsBold);
    left->SetText(QString::fromUtf8("1. Sắp xếp các câu theo đúng thứ tự"));
    auto* right = new TDemoLabel(root, { 500, 56, 960, 80 }, 16, fsBold);
    right->SetText(QString::fromUtf8("2. Chọn câu trả lời đúng"));

    FImpl->Arranger = new TArrangerView(root, { 20, 86, 470, 456 }, FImpl->Random);
    FImpl->Arranger->Model().SetDataBuffer(DemoArrangingText());
    FImpl->Questions = new TQuestionView(root, { 500, 86, 960, 456 });
    FImpl->Questions->Model().SetDataText(DemoMultipleChoiceText());

    const std::vector<std::pair<QString, std::function<void()>>> buttons {
        { QString::fromUtf8("Kiểm tra"), [this] { Check(); } },
        { QString::fromUtf8("Gợi ý"), [this] { Hint(); } },
        { QString::fromUtf8("Đáp án"), [this] { ShowAnswers(); } },
        { QString::fromUtf8("Làm lại"), [this] { Again(); } },
    };
    float x = 20;
    for (const auto& [caption, action] : buttons) {
        new TDemoButton(root, { x, 476, x + 140, 518 }, caption, action);
        x += 156;
    }
    FImpl->Status = new TDemoLabel(root, { 20, 534, 960, 590 }, 15, 0);
    FImpl->Status->SetText(QString::fromUtf8(
        "Chạm vào một câu để chọn, chạm lần nữa để nhấc câu lên, rồi chạm vào chỗ muốn đặt câu. "
        "Ở bài 2, chạm vào vòng tròn trước câu trả lời."));
}

TExerciseDemo::~TExerciseDemo() = default;

TExerciseArrangerModel& TExerciseDemo::Arranger() { return FImpl->Arranger->Model(); }

TQAExerciseModel& TExerciseDemo::Questions() { return FImpl->Questions->Model(); }

void TExerciseDemo::Check()
{
    const float arranged = Arranger().Done();
    const float chosen = Questions().Done();
    FImpl->Status->SetText(
        QString::fromUtf8("Điểm: sắp xếp %1, trắc nghiệm %2.").arg(Percent(arranged), Percent(chosen)));
}

void TExerciseDemo::Hint()
{
    Arranger().Hint();
    Questions().Hint();
    FImpl->Status->SetText(QString::fromUtf8("Đã dùng gợi ý: sắp xếp %1/2, trắc nghiệm %2/2.")
                               .arg(Arranger().HintCount())
                               .arg(Questions().HintCount()));
}

void TExerciseDemo::ShowAnswers()
{
    Arranger().Answer();
    Questions().Answer();
    FImpl->Status->SetText(QString::fromUtf8("Đây là đáp án đúng."));
}

void TExerciseDemo::Again()
{
    Arranger().ReDo();
    Questions().ReDo();
    FImpl->Status->SetText(QString::fromUtf8("Làm lại nào!"));
}

void TExerciseDemo::PaintNow()
{
    Questions().FlushLayout();
    FHost->InvalidateAll();
    FHost->PaintNow();
}

int RunExerciseDemo(const QStringList& args, QString& err)
{
    QString png;
    QString state = QStringLiteral("start");
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QStringLiteral("--help") || a == QStringLiteral("-h")) {
            err = QStringLiteral("exercise_demo [--png FILE [--state start|picked|done|answered]]\n"
                                 "Without --png the exercises open in a window.");
            return 0;
        }
        if ((a == QStringLiteral("--png") || a == QStringLiteral("--state")) && i + 1 < args.size()) {
            (a == QStringLiteral("--png") ? png : state) = args[++i];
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

    TExerciseDemo demo(png.isEmpty() ? 0 : 2024);
    if (png.isEmpty()) {
        demo.Host().Show();
        return QApplication::exec();
    }

    demo.PaintNow(); // lays the questions out and places their marks
    if (state != QStringLiteral("start")) {
        // the learner picks up the second line and drops it first; in the
        // questions, the right answer of the first and a wrong one of the last
        TExerciseArrangerModel& arranger = demo.Arranger();
        const TRectF second = arranger.GetItemRect(1);
        arranger.DoTapped(0, 100, (second.Top + second.Bottom) / 2);
        arranger.DoTapped(0, 100, (second.Top + second.Bottom) / 2);
        if (state != QStringLiteral("picked")) {
            const TRectF first = arranger.GetItemRect(0);
            arranger.DoTapped(0, 100, (first.Top + first.Bottom) / 2);
        }
        TQAExerciseModel& questions = demo.Questions();
        for (const auto& [q, a] : { std::pair { 0, 1 }, std::pair { 2, 0 } }) {
            const TRectF& r = questions.GetItem(q)->Answer(a)->CheckRegion;
            questions.MouseDown((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 - questions.Origin().Y, 0);
        }
        if (state == QStringLiteral("done"))
            demo.Check();
        if (state == QStringLiteral("answered"))
            demo.ShowAnswers();
    }
    demo.PaintNow();
    QByteArray bytes;
    if (!demo.Host().Backing().Encode(bytes, "PNG") || !platform::SaveFileAtomic(png, bytes)) {
        err = QStringLiteral("exercise_demo: could not write %1").arg(png);
        return 1;
    }
    return 0;
}

} // namespace mirelo::tools
