/*
 * Builds the four exercise pages after the first, plus the learner input that is played on them
 * before checking. Each page has two columns, each with a heading label. Every exercise model is
 * created into the caller's TDemoKinds, set up with fonts, mark strips, pictures and data, and
 * shown by a view whose mouse and scroll callbacks call into the model. The mark strips and
 * pictures stay owned by k.Pictures while the models keep only raw pointers to them.
 * AnswerSomeOnPage dereferences the models that BuildKindPages created, so it must run only after
 * BuildKindPages.
 */
#include "exercise_demo/demo_pages.h"

#include "exercise/exer_checker.h"
#include "exercise/exer_complex.h"
#include "exercise/exer_filling.h"
#include "exercise/exer_matcher.h"
#include "exercise/exer_multi_checks.h"
#include "exercise/exer_pic_matcher.h"
#include "exercise/exer_questions.h"
#include "exercise_demo/demo_views.h"
#include "graphics/dex_ctrls.h"
#include "graphics/large_image.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/path_data.h"

#include <array>

namespace mirelo::tools {

namespace {

using Type = TExerComplexItemType;

// Looked up once, when the file's statics are set up, and shared by every model font, Write and
// Heading.
const QString kFamily = TFont::DefaultFamily();
constexpr TAlphaColor kGreen = 0xFF2E7D5Bu;
// Colours are ARGB with alpha in the top byte, like every colour literal in this file.
constexpr TAlphaColor kRed = 0xFFC62828u;

// The two columns of a page.
constexpr TRectF kLeft { 20, 86, 470, 456 };
// Rects are Left, Top, Right, Bottom. kLeft is 450 x 370 and kRight is 460 x 370, which is why the
// pictures are drawn 450 or 460 units wide.
constexpr TRectF kRight { 500, 86, 960, 456 };

// Same size as r but at the origin: models work in their own coordinates, while their views place
// them in the column.
TRectF Sized(const TRectF& r) { return { 0, 0, r.Width(), r.Height() }; }

// Sets the fill brush that the next FillRect or FillEllipse uses; Pen does the same for outlines
// and lines.
void Fill(TCanvas& c, TAlphaColor colour) { c.Fill() = { TBrushKind::Solid, colour }; }

void Pen(TCanvas& c, TAlphaColor colour, float width)
{
    // Starting from a default stroke brush means nothing an earlier caller set, other than colour
    // and width, carries into this outline.
    c.Stroke() = TStrokeBrush {};
    c.Stroke().Color = colour;
    c.Stroke().Thickness = width;
}

// Text on a picture at (x, y) pixels.
void Write(TCanvas& c, float x, float y, const QString& text, float pixelSize, TAlphaColor colour,
    TFontStyles style = 0)
{
    TTextLayout layout;
    layout.BeginUpdate();
    layout.SetFont(kFamily, pixelSize, style);
    layout.SetText(text);
    layout.SetColor(colour);
    layout.SetTopLeft({ x, y });
    // The 2000 x 200 box only bounds the layout. The text is placed by its top-left corner, and
    // the layout is built and drawn anew on each call.
    layout.SetMaxSize({ 2000, 200 });
    layout.EndUpdate();
    layout.RenderLayout(c);
}

// A picture of w x h units drawn at two pixels a unit.
std::unique_ptr<TLargeImage> DrawPicture(int32_t w, int32_t h, const std::function<void(TCanvas& c)>& paint)
{
    // The bitmap has two pixels per unit each way, so 450 x 430 units gives 900 x 860 pixels. The
    // models are later given SetPictureScale(2) to match this.
    TBitmap bm(w * 2, h * 2);
    bm.Clear(0xFFFFFDF4u);
    {
        // The canvas lives in its own block, so it is gone before SplitFromBitmap reads the
        // bitmap.
        TBitmapCanvas c(bm, TCanvasQuality::HighQuality);
        // If the scene cannot begin, the picture keeps only its cream background.
        if (c.BeginScene()) {
            // The scaling lets each paint callback use units, which are the same coordinates that
            // AddItem and AddButton use later.
            c.SetMatrix(TMatrix::CreateScaling(2, 2));
            paint(c);
            c.EndScene();
        }
    }
    // The bitmap is split into the image according to the model's strip limit.
    auto picture = std::make_unique<TLargeImage>(TExerComplexModel::kStripLimit);
    picture->SplitFromBitmap(bm);
    return picture;
}

// Tick boxes: empty, ticked, crossed, wrong (20 x 20 units).
void PaintBox(TCanvas& c, float x, int32_t frame)
{
    // A frame is 40 pixels, and its box spans x+4 to x+36. Frame 0 is the empty box, 1 adds a
    // green tick, 2 a blue cross and 3 a red cross.
    Fill(c, 0xFFFFFFFFu);
    c.FillRect({ x + 4, 4, x + 36, 36 }, 4, 4, 15, 1);
    Pen(c, 0xFF607D8Bu, 3);
    c.DrawRect({ x + 4, 4, x + 36, 36 }, 4, 4, 15, 1);
    if (frame == 1) {
        Pen(c, kGreen, 5);
        c.DrawLine({ x + 10, 20 }, { x + 17, 28 }, 1);
        c.DrawLine({ x + 17, 28 }, { x + 30, 11 }, 1);
    } else if (frame >= 2) {
        // Frames 2 and 3 draw the same cross and differ only in pen colour; any frame above 3 is
        // drawn like frame 2.
        Pen(c, frame == 3 ? kRed : 0xFF1565C0u, 5);
        c.DrawLine({ x + 11, 11 }, { x + 29, 29 }, 1);
        c.DrawLine({ x + 29, 11 }, { x + 11, 29 }, 1);
    }
}

// Option boxes: not chosen, chosen, wrong.
void PaintOption(TCanvas& c, float x, int32_t frame)
{
    const TRectF ring { x + 5, 5, x + 35, 35 };
    Fill(c, 0xFFFFFFFFu);
    c.FillEllipse(ring, 1);
    // The ring turns red only for frame 2. The cross drawn at 194 keeps this same pen.
    Pen(c, frame == 2 ? kRed : kGreen, 3);
    c.DrawEllipse(ring, 1);
    if (frame == 1) {
        Fill(c, kGreen);
        c.FillEllipse({ x + 12, 12, x + 28, 28 }, 1);
    } else if (frame == 2) {
        c.DrawLine({ x + 13, 13 }, { x + 27, 27 }, 1);
        c.DrawLine({ x + 27, 13 }, { x + 13, 27 }, 1);
    }
}

// Connector knobs: not joined, joined.
void PaintKnob(TCanvas& c, float x, int32_t frame)
{
    // Frame 1 fills the knob green; frame 0 leaves it white. Both frames get the same green
    // outline.
    Fill(c, frame == 1 ? kGreen : 0xFFFFFFFFu);
    c.FillEllipse({ x + 8, 8, x + 32, 32 }, 1);
    Pen(c, kGreen, 3);
    c.DrawEllipse({ x + 8, 8, x + 32, 32 }, 1);
}

// A status box (checker): empty, status 2 (false), status 1 (true), wrong.
void PaintStatus(TCanvas& c, float x, int32_t frame) { PaintBox(c, x, frame == 1 ? 2 : frame == 2 ? 1 : frame); }

// The question buttons: a round badge, normal and pressed, 28 x 28 pixels.
std::unique_ptr<TDibObject> QuestionBadge()
{
    // Two 28-pixel frames side by side: the normal badge in orange on the left and the pressed
    // badge in a darker orange on the right.
    auto bm = std::make_unique<TBitmap>(56, 28);
    // Clear(0) leaves the bitmap fully transparent, so only the two circles show.
    bm->Clear(0);
    {
        TBitmapCanvas c(*bm, TCanvasQuality::HighQuality);
        if (c.BeginScene()) {
            for (int32_t i = 0; i < 2; ++i) {
                Fill(c, i == 0 ? 0xFFEF6C00u : 0xFFBF360Cu);
                c.FillEllipse({ float(i * 28) + 1, 1, float(i * 28) + 27, 27 }, 1);
            }
            c.EndScene();
        }
    }
    auto dib = std::make_unique<TDibObject>(true);
    dib->AssignBitmap(std::move(bm));
    dib->CreateAlphaBuffer();
    return dib;
}

// Wiring shared by views of complex models. Presses, drags and releases go to the model as pointer
// 0, and a release also counts as a tap.
TDrawnModelView* WorksheetView(TControl* root, const TRectF& r, TExerComplexModel& m)
{
    auto* view = new TDrawnModelView(root, r, m);
    // The lambdas capture the model by reference, so the model must stay alive as long as the view
    // can get events. In this demo, k owns it.
    view->OnDown = [&m](float X, float Y) { m.MouseDown(0, X, Y); };
    view->OnMove = [&m](float X, float Y) { m.MouseMove(0, X, Y); };
    view->OnUp = [&m](float X, float Y) {
        m.MouseUp(0, X, Y);
        m.DoTapped(0, X, Y);
        // A tap on a choice list shows its next choice.
        if (auto* list = dynamic_cast<TExerciseList*>(m.Children().ActiveItem()); list && !list->Items().isEmpty()) {
            // indexOf gives -1 for a text not in the list, so the next step shows the first item.
            // With three items and the second one showing, at is 1 and the third item appears;
            // from the third, (2 + 1) % 3 wraps back to the first. The isEmpty check keeps the
            // modulo off zero.
            const qsizetype at = list->Items().indexOf(list->Text());
            list->SetText(list->Items()[(at + 1) % list->Items().size()]);
        }
    };
    view->OnScroll = [&m](int32_t delta) { m.ChangeOrigin(delta); };
    return view;
}

TDemoLabel* Heading(TControl* root, const TRectF& r, const char* text)
{
    // The heading spans the column's width at y 56 to 80, just above the column's top at 86.
    auto* label = new TDemoLabel(root, { r.Left, 56, r.Right, 80 }, 16, fsBold);
    label->SetText(QString::fromUtf8(text));
    return label;
}

// --- the pages ------------------------------------------------------------------------------

TDemoPage FillingAndChecking(TControl* root, TDemoKinds& k)
{
    TDemoPage page;
    page.Controls.push_back(Heading(root, kLeft, "3. Điền từ vào chỗ trống"));
    page.Controls.push_back(Heading(root, kRight, "4. Đúng hay sai? Chạm vào ô vuông"));

    // The model lives in k; the view and page only point to it.
    k.Filling = std::make_unique<TExerFillingModel>(Sized(kLeft));
    TExerFillingModel& f = *k.Filling;
    f.Font().SetFamily(kFamily);
    f.Font().SetSize(12);
    f.SetIndentFontname(kFamily);
    f.SetTitleFontname(kFamily);
    f.SetMinimumLineHeight(30);
    f.SetDataText(QString::fromUtf8("`Ngữ pháp: động từ \"to be\"`\r"
                                    "~1.~ I #am# a pupil at [Hoa Sen] School.\r"
                                    "~2.~ My sister #is# nine years old.\r"
                                    "~3.~ We #are\\'re# in class 4A.\r"
                                    "~4.~ There #are# two cats (con mèo) in my house."));
    // The filling model goes through WorksheetView, so it gets the same press, drag, release, tap
    // and list-cycling wiring as the picture worksheet.
    auto* filling = WorksheetView(root, kLeft, f);
    page.Controls.push_back(filling);
    // The name is what the page lists this model under for its check, hint, reveal and reset
    // buttons.
    page.Models.push_back({ QString::fromUtf8("điền từ"), &f });

    k.Checker = std::make_unique<TExerciseCheckerModel>(Sized(kRight));
    TExerciseCheckerModel& c = *k.Checker;
    c.Font().SetFamily(kFamily);
    c.Font().SetSize(12);
    // Moving unique_ptrs when the vector grows does not move the images, so the raw pointer given
    // to the model stays valid while k.Pictures holds it.
    k.Pictures.push_back(MakeMarks(4, 40, PaintStatus));
    c.SetCheckBitmap(k.Pictures.back().get());
    c.SetDataText(QString::fromUtf8("1\\The sun is hot. (Mặt trời nóng.)\r\n2\\Fish can fly.\r\n"
                                    "1\\A cat has four legs.\r\n2\\Ha Noi is in Japan.\r\n1\\We eat rice every day."));
    auto* checker = new TDrawnModelView(root, kRight, c);
    checker->OnDown = [&c](float X, float Y) { c.MouseDown(0, X, Y); };
    // Only presses and scrolling are forwarded. The view's own MouseUp still repaints after each
    // press.
    checker->OnScroll = [&c](int32_t delta) { c.ChangeOrigin(delta); };
    page.Controls.push_back(checker);
    page.Models.push_back({ QString::fromUtf8("đúng sai"), &c });
    return page;
}

TDemoPage MatchingAndGrid(TControl* root, TDemoKinds& k)
{
    TDemoPage page;
    page.Controls.push_back(Heading(root, kLeft, "5. Nối từ với nghĩa của nó"));
    page.Controls.push_back(Heading(root, kRight, "6. Câu ở thì nào?"));

    k.Matcher = std::make_unique<TExerciseMatcherModel>(Sized(kLeft));
    TExerciseMatcherModel& m = *k.Matcher;
    m.Font().SetFamily(kFamily);
    m.Font().SetSize(12);
    // Two 40-pixel frames: an open knob and a joined knob.
    k.Pictures.push_back(MakeMarks(2, 40, PaintKnob));
    m.SetButtonBitmap(k.Pictures.back().get());
    m.SetDataText(QString::fromUtf8("cat\r\ndog\r\nbird\r\nfish\\\r\n2,4,1,3\r\ncon chim\r\ncon mèo\r\ncon cá\r\ncon chó"));
    auto* matcher = new TDrawnModelView(root, kLeft, m);
    matcher->OnDown = [&m](float X, float Y) { m.MouseDown(0, X, Y); };
    matcher->OnMove = [&m](float X, float Y) { m.MouseMove(0, X, Y); };
    // Move and up are wired here so a link can be dragged from one knob and dropped on another.
    matcher->OnUp = [&m](float X, float Y) { m.MouseUp(0, X, Y); };
    matcher->OnScroll = [&m](int32_t delta) { m.ChangeOrigin(delta); };
    page.Controls.push_back(matcher);
    page.Models.push_back({ QString::fromUtf8("nối"), &m });

    k.MultiCheck = std::make_unique<TExerMultiCheckModel>(Sized(kRight));
    TExerMultiCheckModel& g = *k.MultiCheck;
    g.Font().SetFamily(kFamily);
    g.Font().SetSize(12);
    TFont header;
    header.SetFamily(kFamily);
    header.SetSize(11);
    header.SetStyle(fsBold);
    g.SetHeaderFont(header);
    // Three option frames: not chosen, chosen and wrong.
    k.Pictures.push_back(MakeMarks(3, 40, PaintOption));
    g.SetBitmapQA(k.Pictures.back().get());
    g.SetDataText(QString::fromUtf8("Câu\tHiện tại\tQuá khứ\r\n10\\I go to school every day.\r\n"
                                    "01\\She visited Hue last summer.\r\n10\\They are playing football.\r\n"
                                    "01\\We were at home yesterday."));
    auto* grid = new TDrawnModelView(root, kRight, g);
    grid->OnDown = [&g](float X, float Y) { g.MouseDown(0, X, Y); };
    grid->OnScroll = [&g](int32_t delta) { g.ChangeOrigin(delta); };
    page.Controls.push_back(grid);
    page.Models.push_back({ QString::fromUtf8("bảng"), &g });
    return page;
}

TDemoPage Pictures(TControl* root, TDemoKinds& k, TDemoLabel* status)
{
    TDemoPage page;
    page.Controls.push_back(Heading(root, kLeft, "7. Nhìn tranh và làm bài"));
    page.Controls.push_back(Heading(root, kRight, "8. Kéo chữ vào đúng hình"));

    k.Worksheet = std::make_unique<TExerComplexModel>(Sized(kLeft));
    TExerComplexModel& w = *k.Worksheet;
    w.Font().SetFamily(kFamily);
    w.Font().SetSize(12);
    k.Pictures.push_back(MakeMarks(4, 40, PaintBox));
    w.SetBitmapCheck(k.Pictures.back().get());
    k.Pictures.push_back(MakeMarks(2, 40, PaintKnob));
    w.SetBitmapConnect(k.Pictures.back().get());
    // 450 x 430 units is taller than the 370-unit column, so the lower part is reached through
    // OnScroll.
    w.SetPicture(DrawPicture(450, 430, [](TCanvas& c) {
        Write(c, 20, 8, QString::fromUtf8("Nhìn tranh, điền từ, đánh dấu và nối."), 15, kDemoInk, fsBold);
        Fill(c, 0xFFFFC107u);
        c.FillEllipse({ 20, 40, 60, 80 }, 1);
        Write(c, 80, 50, QStringLiteral("The sun is"), 16, kDemoInk);
        Fill(c, 0xFFE53935u);
        c.FillRect({ 25, 100, 55, 125 }, 0, 0, 0, 1);
        Write(c, 100, 100, QStringLiteral("The house is red."), 16, kDemoInk);
        Write(c, 20, 150, QStringLiteral("The cat is"), 16, kDemoInk);
        Write(c, 20, 195, QString::fromUtf8("Gạch chân tên con vật:"), 14, kDemoInk);
        for (const auto& [x, word] : { std::pair { 30.0f, "cat" }, std::pair { 97.0f, "sun" }, std::pair { 164.0f, "dog" },
                 std::pair { 232.0f, "tree" } })
            Write(c, x, 220, QString::fromUtf8(word), 16, kDemoInk);
        Write(c, 30, 275, QStringLiteral("sun"), 16, kDemoInk);
        Write(c, 30, 315, QStringLiteral("cat"), 16, kDemoInk);
        Write(c, 300, 275, QString::fromUtf8("con mèo"), 16, kDemoInk);
        Write(c, 300, 315, QString::fromUtf8("mặt trời"), 16, kDemoInk);
        Write(c, 20, 355, QString::fromUtf8("Chạm vào hình để nghe tên:"), 14, kDemoInk);
        Fill(c, 0xFF43A047u);
        c.FillEllipse({ 40, 375, 90, 420 }, 1);
        Fill(c, 0xFF1E88E5u);
        c.FillEllipse({ 160, 385, 195, 420 }, 1);
    }));
    w.SetPictureScale(2);
    // Items are in picture units and sit over what the picture draws. For example, the edit at x
    // 176 to 256 follows "The sun is" written at x 80, y 50. AnswerSomeOnPage uses their order of
    // adding: 0 is the edit, 7 the first left connector and 10 the second right one.
    w.AddItem({ 176, 48, 256, 70 }, QStringLiteral("hot\\yellow"), Type::diEdit, 0);
    w.AddItem({ 70, 102, 90, 122 }, QStringLiteral("1"), Type::diCheck, 0);
    w.AddItem({ 100, 148, 200, 170 }, QStringLiteral("big\\`small\\tall"), Type::diList, 0);
    w.AddItem({ 28, 220, 60, 240 }, QStringLiteral("x"), Type::diUnderline, 0);
    w.AddItem({ 95, 220, 130, 240 }, QString(), Type::diUnderline, 0);
    w.AddItem({ 162, 220, 198, 240 }, QStringLiteral("x"), Type::diUnderline, 0);
    w.AddItem({ 230, 220, 270, 240 }, QString(), Type::diUnderline, 0);
    w.AddItem({ 28, 272, 80, 296 }, QStringLiteral("sun"), Type::diLeftConnect, 0);
    w.AddItem({ 28, 312, 80, 336 }, QStringLiteral("cat"), Type::diLeftConnect, 0);
    w.AddItem({ 298, 272, 400, 296 }, QStringLiteral("cat"), Type::diRightConnect, 0);
    w.AddItem({ 298, 312, 400, 336 }, QStringLiteral("sun"), Type::diRightConnect, 0);
    w.AddItem({ 40, 375, 90, 420 }, QString::fromUtf8("tree — cái cây"), Type::diTrack, 0);
    w.AddItem({ 160, 385, 195, 420 }, QString::fromUtf8("ball — quả bóng"), Type::diTrack, 0);
    // Reading the worksheet back gives every item its field and the knobs
    // their places, as a scene's data does.
    w.SetDataBuffer(w.GetDataBuffer(100));
    // The status pointer is captured by value, so the label must outlive the model's hot-tracking.
    w.OnHottrack = [status](TObject*, const TRect&, const QString& id) { status->SetText(id); };
    page.Controls.push_back(WorksheetView(root, kLeft, w));
    page.Models.push_back({ QString::fromUtf8("tranh"), &w });

    k.PictureMatch = std::make_unique<TExerPicMatchModel>(Sized(kRight));
    TExerPicMatchModel& p = *k.PictureMatch;
    p.Font().SetFamily(kFamily);
    p.Font().SetSize(12);
    // One 24-pixel frame, drawn by PaintBox with frame 3 (the red cross) moved 8 pixels left.
    k.Pictures.push_back(MakeMarks(1, 24, [](TCanvas& c, float x, int32_t) { PaintBox(c, x - 8, 3); }));
    p.SetWrongBitmap(k.Pictures.back().get());
    p.SetPicture(DrawPicture(460, 370, [](TCanvas& c) {
        const std::array<TAlphaColor, 3> colours { 0xFFE53935u, 0xFFFDD835u, 0xFFFB8C00u };
        for (int i = 0; i < 3; ++i) {
            // The three columns start at x 30, 175 and 320. Each has a circle and, below it, a 120
            // x 30 box at y 120 to 150.
            const float x = 30 + 145 * float(i);
            Fill(c, colours[size_t(i)]);
            c.FillEllipse({ x + 20, 20, x + 100, 100 }, 1);
            Pen(c, 0xFF90A4AEu, 2);
            c.DrawRect({ x, 120, x + 120, 150 }, 4, 4, 15, 1);
        }
        Write(c, 30, 190, QString::fromUtf8("Kéo mỗi chữ vào ô dưới hình của nó:"), 14, kDemoInk);
    }));
    p.SetPictureScale(2);
    const std::array<QString, 3> fruits { QStringLiteral("apple"), QStringLiteral("banana"), QStringLiteral("orange") };
    for (int i = 0; i < 3; ++i)
        p.AddItem({ 30 + 145 * i, 120, 150 + 145 * i, 150 }, fruits[size_t(i)], Type::diSpace, 0);
    // With this order the buttons at x 30, 175 and 320 read orange, apple and banana, so no button
    // starts above its own box.
    const std::array<int, 3> order { 2, 0, 1 };
    for (int i = 0; i < 3; ++i)
        p.AddButton(nullptr, 30 + 145 * i, 230, fruits[size_t(order[size_t(i)])]);
    p.SetDataBuffer(p.GetDataBuffer(100)); // the buttons take the wrong picture
    auto* matching = WorksheetView(root, kRight, p);
    // These replace the handlers WorksheetView set. The matching model gets press, drag and
    // release only, with no tap and no list cycling.
    matching->OnDown = [&p](float X, float Y) { p.MouseDown(0, X, Y); };
    matching->OnMove = [&p](float X, float Y) { p.MouseMove(0, X, Y); };
    matching->OnUp = [&p](float X, float Y) { p.MouseUp(0, X, Y); };
    page.Controls.push_back(matching);
    page.Models.push_back({ QString::fromUtf8("ghép hình"), &p });
    return page;
}

struct TBankQuestion {
    const char* Question;
    // Only the first choice is given to the model as the answer, at 480; the other two are only
    // shown on the host's buttons.
    std::array<const char*, 3> Choices; // the first is right
};

constexpr std::array<TBankQuestion, 3> kBank { {
    { "What is on the wall?", { "a blackboard", "a bed", "a bike" } },
    { "What can you see through the window?", { "a tree", "a ship", "a cow" } },
    { "Is the door open?", { "yes", "no", "I don't know" } },
} };

TDemoPage Questions(TControl* root, TDemoKinds& k, TDemoLabel* status)
{
    TDemoPage page;
    page.Controls.push_back(Heading(root, kLeft, "9. Chạm vào số để trả lời câu hỏi"));
    k.Questioner = std::make_unique<TExerQuestionerModel>(Sized(kLeft));
    TExerQuestionerModel& q = *k.Questioner;
    q.Font().SetFamily(kFamily);
    q.Font().SetSize(12);
    TFont badge;
    badge.SetFamily(kFamily);
    badge.SetSize(11);
    badge.SetStyle(fsBold);
    q.SetButtonFont(badge);
    k.Pictures.push_back(MakeMarks(1, 24, [](TCanvas& c, float x, int32_t) { PaintBox(c, x - 8, 3); }));
    q.SetWrongBitmap(k.Pictures.back().get());
    q.SetPicture(DrawPicture(450, 370, [](TCanvas& c) {
        Fill(c, 0xFF2E4D3Bu);
        c.FillRect({ 30, 40, 230, 160 }, 4, 4, 15, 1);
        Write(c, 50, 80, QStringLiteral("A B C"), 28, 0xFFFFFFFFu, fsBold);
        Fill(c, 0xFFB3E5FCu);
        c.FillRect({ 280, 40, 420, 160 }, 0, 0, 0, 1);
        Fill(c, 0xFF66BB6Au);
        c.FillEllipse({ 320, 70, 380, 130 }, 1);
        Fill(c, 0xFF8D6E63u);
        c.FillRect({ 300, 200, 380, 350 }, 0, 0, 0, 1);
        Fill(c, 0xFFFFD54Fu);
        c.FillEllipse({ 360, 270, 372, 282 }, 1);
        Write(c, 30, 220, QString::fromUtf8("Lớp học của em"), 20, kDemoInk, fsBold);
    }));
    q.SetPictureScale(2);
    // The question badge gets the two-frame normal and pressed picture from QuestionBadge.
    q.SetQuestionDib(QuestionBadge());
    q.AddButton(120, 170, QStringLiteral("1"));
    q.AddButton(336, 20, QStringLiteral("2"));
    q.AddButton(326, 180, QStringLiteral("3"));
    // One question item per bank entry, in bank order.
    for (const TBankQuestion& b : kBank) {
        auto item = std::make_unique<TExerQuestionItem>();
        item->Question = QString::fromUtf8(b.Question);
        item->AddAnswer(QString::fromUtf8(b.Choices[0]));
        q.Questions().Add(std::move(item));
    }
    q.SetDataBuffer(q.GetDataBuffer(100)); // numbers the questions
    page.Controls.push_back(WorksheetView(root, kLeft, q));
    page.Models.push_back({ QString::fromUtf8("câu hỏi"), &q });

    // The host's side: the opened question and three answers to choose from.
    auto* asked = new TDemoLabel(root, { kRight.Left, kRight.Top, kRight.Right, kRight.Top + 80 }, 18, fsBold);
    asked->SetText(QString::fromUtf8("Chạm vào một số trên tranh."));
    page.Controls.push_back(asked);
    // A shared slot, so the question-click lambda and every choice lambda see the same opened
    // question. It stays null until a number is tapped, and choice clicks do nothing until then.
    auto opened = std::make_shared<TExerQuestionItem*>(nullptr);
    // The answers show once a question is open; their panel shows with the page.
    auto* panel = new TControl();
    panel->SetParent(root);
    // Three 44-pixel buttons, 56 pixels apart, occupy y 0 to 156 of the panel's 170.
    panel->SetBounds(kRight.Left, kRight.Top + 100, kRight.Width(), 170);
    page.Controls.push_back(panel);
    std::vector<TDemoButton*> choices;
    for (int i = 0; i < 3; ++i) {
        // The empty action only fills the constructor's OnClick, which is replaced below.
        auto* choice = new TDemoButton(panel, { 0, 56 * float(i), kRight.Width(), 44 + 56 * float(i) }, QString(), [] {}, 15);
        choice->SetVisible(false);
        choices.push_back(choice);
    }
    for (TDemoButton* choice : choices)
        choice->OnClick = [opened, choice, status](TObject*) {
            if (!*opened)
                return;
            (*opened)->CurrentAnswer = choice->Caption();
            status->SetText(QString::fromUtf8("Câu %1: em chọn \"%2\".").arg((*opened)->ItemIndex).arg(choice->Caption()));
        };
    q.OnClick = [opened, asked, choices](TObject*, TExerQuestionItem* item) {
        *opened = item;
        asked->SetText(QString::fromUtf8("Câu %1: %2").arg(item->ItemIndex).arg(item->Question));
        // ItemIndex counts from 1. ItemIndex 2 picks kBank[1], and the modulo keeps larger numbers
        // inside the three-entry bank.
        const TBankQuestion& b = kBank[size_t(item->ItemIndex - 1) % kBank.size()];
        // The right answer is not always the first button.
        for (size_t i = 0; i < choices.size(); ++i) {
            // Button i shows choice (i + ItemIndex) % 3. For question 1 the buttons show choices
            // 1, 2 and 0, so the right answer is on the third button; for question 2 it is on the
            // second; for question 3, on the first.
            choices[i]->SetCaption(QString::fromUtf8(b.Choices[(i + size_t(item->ItemIndex)) % b.Choices.size()]));
            choices[i]->SetVisible(true);
        }
    };
    return page;
}

} // namespace

// Defined here, where the model types are complete, because the unique_ptr members need the
// complete type to be destroyed.
TDemoKinds::TDemoKinds() = default;
TDemoKinds::~TDemoKinds() = default;

// The pages are pushed in the order that AnswerSomeOnPage numbers them, from 2 to 5.
void BuildKindPages(TControl* root, TDemoKinds& kinds, TDemoLabel* status, std::vector<TDemoPage>& pages)
{
    pages.push_back(FillingAndChecking(root, kinds));
    pages.push_back(MatchingAndGrid(root, kinds));
    pages.push_back(Pictures(root, kinds, status));
    pages.push_back(Questions(root, kinds, status));
}

void AnswerSomeOnPage(TDemoKinds& k, int32_t page)
{
    // Sets a gap's text only when the item exists and has an editor; any other item is left as it
    // is.
    const auto fillGap = [](TExerComplexModel& m, int32_t item, const QString& text) {
        if (TExerComplexItem* p = m.GetItem(item); p && p->frEditor)
            p->frEditor->SetText(text);
    };
    switch (page) {
    case 2:
        fillGap(*k.Filling, 0, QStringLiteral("am"));
        fillGap(*k.Filling, 1, QStringLiteral("are"));
        fillGap(*k.Filling, 2, QStringLiteral("are"));
        for (int32_t i = 0; i < 3; ++i) {
            // Each press lands 2 units inside the top-left corner of one of the first three status
            // buttons.
            const TRectF& b = k.Checker->GetItem(i)->ButtonRng;
            k.Checker->MouseDown(0, b.Left + 2, b.Top + 2);
        }
        break;
    case 3:
        // Each pair links a left knob to a right knob with a press at one centre and a release at
        // the other, with no move in between.
        for (const auto& [l, r] : { std::pair { 0, 1 }, std::pair { 1, 2 } }) {
            TExerciseMatcherModel& m = *k.Matcher;
            const TRectF& from = m.LeftItem(l)->FButtonRgn;
            const TRectF& to = m.RightItem(r)->FButtonRgn;
            m.MouseDown(0, (from.Left + from.Right) / 2, (from.Top + from.Bottom) / 2);
            m.MouseUp(0, (to.Left + to.Right) / 2, (to.Top + to.Bottom) / 2);
        }
        for (const auto& [row, column] : { std::pair { 0, 0 }, std::pair { 1, 1 }, std::pair { 2, 1 } }) {
            TExerMultiCheckModel& g = *k.MultiCheck;
            const TRectF& r = g.GetItem(row)->Region;
            // The x value is the centre of a column cell: for column 1 it is SentenceWidth plus
            // 1.5 column widths. The y value is the centre of the row.
            g.MouseDown(0, g.SentenceWidth() + float(column * g.ColumnWidth()) + float(g.ColumnWidth()) / 2,
                (r.Top + r.Bottom) / 2);
        }
        break;
    case 4: {
        TExerComplexModel& w = *k.Worksheet;
        fillGap(w, 0, QStringLiteral("hot"));
        // These points are in picture units and fall inside the items added in Pictures: 75, 107
        // lies in the tick box at 70 to 90, 102 to 122; 240, 230 lies in the fourth underline at
        // 230 to 270.
        w.MouseDown(0, 75, 107); // the tick box
        w.MouseDown(0, 40, 230); // underline "cat"
        w.MouseDown(0, 240, 230); // and "tree", wrongly
        // Sets the connection directly instead of dragging: the first left connector, "sun", goes
        // to item 10, the right connector also holding "sun".
        w.GetItem(7)->CurrentConnect = w.GetItem(10);
        TExerPicMatchModel& p = *k.PictureMatch;
        for (const auto& [button, box] : { std::pair { 1, 0 }, std::pair { 0, 1 } }) {
            const TRect b = p.GetButton(button)->Region();
            const float x = float(b.Left) + 4;
            const float y = float(b.Top) + 4;
            p.MouseDown(0, x, y);
            // Grabbed 4 units in, the button moves by 30 + 145 * box - b.Left. Its left edge lands
            // on the box's left edge and its top 2 units below the box top at 120. Button 1
            // (apple) goes into box 0 (apple), and button 0 (orange) goes into box 1 (banana).
            p.MouseMove(0, x + float(30 + 145 * box - b.Left), y + float(122 - b.Top));
            p.MouseUp(0, x + float(30 + 145 * box - b.Left), y + float(122 - b.Top));
        }
        break;
    }
    case 5:
        // Question 0 gets its bank's first choice, the one AddAnswer registered. Question 1 gets a
        // choice other than its first.
        k.Questioner->GetQuestion(0)->CurrentAnswer = QStringLiteral("a blackboard");
        k.Questioner->GetQuestion(1)->CurrentAnswer = QStringLiteral("a cow");
        break;
    // Any other page number changes nothing.
    default:
        break;
    }
}

} // namespace mirelo::tools
