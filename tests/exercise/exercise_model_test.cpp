// The exercise model base: origin, size and visibility, hints and state, the
// request picture, and the events hosts hear.

#include "exercise/exercise_model.h"

#include "exercise_test_support.h"
#include "platform/canvas.h"

#include <QStringList>

#include <memory>

namespace mirelo {
namespace {

// A kind that logs what the base asks of it and keeps the scoring contract.
class TProbeModel final : public TExerciseModel {
public:
    // Both events check that the model itself is the sender and log their name, so tests can check
    // the order of refresh and origin events.
    explicit TProbeModel(const TRectF& r)
        : TExerciseModel(r)
    {
        OnRefreshEvent = [this](TObject* s) {
            EXPECT_EQ(s, this);
            Log << QStringLiteral("refresh");
        };
        OnOriginChanged = [this](TObject* s) {
            EXPECT_EQ(s, this);
            Log << QStringLiteral("origin");
        };
    }
    void UpdateControl() override { Log << QStringLiteral("update"); }
    void UpdateScrollbar() override { Log << QStringLiteral("scrollbar"); }
    // Counts a hint only while the exercise is being done and fewer than MaxHint hints have been
    // used.
    void Hint() override
    {
        if (FHintCount < FMaxHint && FState == TExerciseState::esDoing)
            ++FHintCount;
    }
    // Reports a full score of 1 and moves to esDone.
    float Done() override
    {
        FState = TExerciseState::esDone;
        return 1;
    }
    void Answer() override { FState = TExerciseState::esAnswered; }
    void ReDo() override { FState = TExerciseState::esDoing; }
    QStringList Log;
};

// Events fire only when the rounded origin changes. When they do not fire, the new value is not
// stored either, so 10.4 leaves Origin at exactly 10.
TEST(ExerciseModel, OriginMovesOnlyWhenItsRoundedValueChanges)
{
    TProbeModel m({ 0, 0, 100, 50 });
    m.SetOrigin({ 10, 20 });
    EXPECT_EQ(m.Log, (QStringList { "refresh", "origin" })) << "refresh first, then the origin event";
    m.Log.clear();
    m.SetOrigin({ 10.4f, 20.4f });
    EXPECT_TRUE(m.Log.isEmpty());
    EXPECT_EQ(m.Origin(), (TPointF { 10, 20 }));
    m.SetOrigin({ 10.6f, 20 });
    EXPECT_EQ(m.Log, (QStringList { "refresh", "origin" }));
    EXPECT_EQ(m.Origin(), (TPointF { 10.6f, 20 }));
    m.Log.clear();
    m.SetOrigin({ 10.5f, 19.5f }); // both halves round to even: 10 and 20
    EXPECT_EQ(m.Log, (QStringList { "refresh", "origin" })) << "10.6 rounds to 11, 10.5 to 10";
}

TEST(ExerciseModel, ResizeLaysOutWhileVisibleAndWaitsWhileHidden)
{
    TProbeModel m({ 5, 5, 105, 55 });
    // The constructor keeps the rectangle's size but places it at 0, 0.
    EXPECT_EQ(m.Region(), (TRectF { 0, 0, 100, 50 })) << "only the size is kept";
    m.Resize({ 20, 20, 120, 70 });
    EXPECT_TRUE(m.Log.isEmpty()) << "the same size";

    // A new size lays out the content and sizes the canvas at twice the units: 80 x 40 becomes 160
    // x 80.
    m.Resize({ 0, 0, 80, 40 });
    EXPECT_EQ(m.Log, (QStringList { "update", "scrollbar" }));
    EXPECT_EQ(m.DibCanvas().CanvasWidth(), 160);
    EXPECT_EQ(m.DibCanvas().CanvasHeight(), 80);

    m.Log.clear();
    m.SetVisible(false);
    EXPECT_EQ(m.DibCanvas().CanvasWidth(), 256) << "a hidden model gives its canvas back";
    // While hidden, the size is only remembered. Showing the model applies it, 300 x 200 becoming
    // 600 x 400, and then redraws.
    m.Resize({ 0, 0, 300, 200 });
    EXPECT_TRUE(m.Log.isEmpty());
    EXPECT_EQ(m.DibCanvas().CanvasWidth(), 256);
    m.SetVisible(false);
    EXPECT_TRUE(m.Log.isEmpty()) << "no change, nothing happens";
    m.SetVisible(true);
    EXPECT_EQ(m.Log, (QStringList { "update", "scrollbar", "refresh" }));
    EXPECT_EQ(m.DibCanvas().CanvasWidth(), 600);
    EXPECT_EQ(m.DibCanvas().CanvasHeight(), 400);

    m.Log.clear();
    m.SetVisible(false);
    m.SetVisible(true);
    EXPECT_EQ(m.Log, QStringList { "refresh" }) << "no size change while hidden: only a redraw";
}

// CanDone needs esDoing. CanHint also needs fewer than MaxHint hints, and the default MaxHint is
// 2.
TEST(ExerciseModel, HintsAndStateGateCanHintAndCanDone)
{
    TProbeModel m({ 0, 0, 100, 50 });
    EXPECT_TRUE(m.Doing());
    EXPECT_EQ(m.MaxHint(), 2);
    EXPECT_TRUE(m.CanHint());
    EXPECT_TRUE(m.CanDone());
    m.Hint();
    EXPECT_TRUE(m.CanHint());
    m.Hint();
    EXPECT_EQ(m.HintCount(), 2);
    EXPECT_FALSE(m.CanHint());
    EXPECT_TRUE(m.CanDone());
    // The state is set back to doing first, so that Done starts from esDoing.
    m.ReDo();
    m.Done();
    EXPECT_EQ(m.Status(), TExerciseState::esDone);
    EXPECT_FALSE(m.CanHint());
    EXPECT_FALSE(m.CanDone());
    m.Answer();
    EXPECT_FALSE(m.CanHint());
    EXPECT_FALSE(m.CanDone());
    m.ReDo();
    EXPECT_TRUE(m.CanDone());

    // the base itself scores nothing and leaves the state alone
    TExerciseModel plain({ 0, 0, 10, 10 });
    EXPECT_EQ(plain.Done(), 0.0f);
    plain.Answer();
    plain.Hint();
    EXPECT_EQ(plain.Status(), TExerciseState::esDoing);
    EXPECT_EQ(plain.HintCount(), 0);
    EXPECT_EQ(plain.GetSentences(), nullptr);
}

// The height is the picture's pixel height divided by its scale, plus 16: 200 / 2 + 16 = 116. A
// scale of 0 counts as 1, so 30 + 16 = 46.
TEST(ExerciseModel, RequestHeightIsThePictureInUnitsPlus16)
{
    TExerciseModel m({ 0, 0, 100, 50 });
    EXPECT_EQ(m.RequestHeight(), 0);
    m.SetRequestBitmap(std::make_unique<TBitmap>(40, 200), 2);
    EXPECT_EQ(m.RequestHeight(), 116);
    m.SetRequestBitmap(std::make_unique<TBitmap>(40, 30), 0); // a bad scale counts 1
    EXPECT_EQ(m.RequestHeight(), 46);
    m.SetRequestBitmap(nullptr);
    EXPECT_EQ(m.RequestHeight(), 0);
}

TEST(ExerciseModel, FillStrokeFontAndUpdateSwitchReachTheirListeners)
{
    TProbeModel m({ 0, 0, 100, 50 });
    // Setting the fill and then the stroke refreshes once each.
    m.SetFill({ TBrushKind::Solid, 0xFF112233u });
    m.SetStroke(TStrokeBrush {});
    EXPECT_EQ(m.Log, (QStringList { "refresh", "refresh" }));

    // Font changes reach the model's drawing canvas.
    m.Font().SetFamily(QStringLiteral("DejaVu Serif"));
    m.Font().SetSize(20);
    m.Font().SetStyle(fsBold);
    EXPECT_EQ(m.DibCanvas().Font().Family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(m.DibCanvas().Font().Size(), 20.0f);
    EXPECT_EQ(m.DibCanvas().Font().Style(), fsBold);
    m.SetUseDibFont(true);
    EXPECT_TRUE(m.DibCanvas().UseDibFont());

    m.Log.clear();
    // Turning updates off does nothing at once, and turning them back on updates the control.
    // Refresh then updates the control and the scroll bar.
    m.SetEnableUpdate(false);
    EXPECT_TRUE(m.Log.isEmpty());
    m.SetEnableUpdate(true);
    EXPECT_EQ(m.Log, QStringList { "update" });
    m.Refresh();
    EXPECT_EQ(m.Log, (QStringList { "update", "update", "scrollbar" }));
}

// A press that changes a child box repaints the list, which refreshes the model. When the model is
// destroyed, the list raises OnDeleteControl for its child.
TEST(ExerciseModel, FieldRepaintsRefreshTheModelAndItsEndClosesTheirControls)
{
    QStringList deleted;
    {
        TProbeModel m({ 0, 0, 100, 50 });
        auto box = std::make_unique<TExerciseCheck>(TRectF { 0, 0, 10, 10 });
        box->Tag = 4;
        TExerciseCheck* field = static_cast<TExerciseCheck*>(m.Children().Add(std::move(box)));
        m.Children().OnDeleteControl = [&](TObject*, TExerciseCommonEdit* item) {
            deleted << QString::number(item->Tag);
        };
        field->MouseDown(0, 5, 5);
        EXPECT_EQ(m.Log, QStringList { "refresh" });
    }
    EXPECT_EQ(deleted, QStringList { "4" });
}

TEST(ExerciseModel, FillFrameAndRequestPictureDrawWhereTheySay)
{
    TExerciseModel m({ 0, 0, 100, 50 });
    TRecordingCanvas host(200, 100);
    // With no fill or stroke kind set, neither call draws anything.
    m.DoFillBackground(host, 0.5f);
    m.DoDrawFrame(host, 1);
    EXPECT_TRUE(host.Records().empty()) << "fill and stroke start without kind";

    m.SetFill({ TBrushKind::Solid, 0xFF102030u });
    TStrokeBrush stroke;
    stroke.Thickness = 4;
    stroke.Color = 0xFF405060u;
    m.SetStroke(stroke);
    m.DoFillBackground(host, 0.5f);
    m.DoDrawFrame(host, 1);
    ASSERT_EQ(host.Records().size(), 2u);
    EXPECT_EQ(host.Records()[0].Dst, (TRectF { 0, 0, 100, 50 }));
    EXPECT_EQ(host.Records()[0].Color, 0xFF102030u);
    EXPECT_EQ(host.Records()[0].Opacity, 0.5f);
    // The 4-unit stroke is inset by half its thickness, 2, on each side of the 100 x 50 region.
    EXPECT_EQ(host.Records()[1].Dst, (TRectF { 2, 2, 98, 48 })) << "inside by half the stroke";
    EXPECT_EQ(host.Fill().Color, 0xFF000000u) << "the host's brush is given back";

    // the request picture at the top of the content, scrolled with it
    auto picture = std::make_unique<TBitmap>(40, 20);
    picture->Clear(test::kGreen);
    // A 40 x 20 pixel picture at scale 2 covers 20 x 10 units, drawn at the top-left corner of the
    // content.
    m.SetRequestBitmap(std::move(picture), 2); // 20 x 10 units
    m.PrepareContext();
    TDibCanvas& canvas = m.DibCanvas();
    ASSERT_TRUE(canvas.BeginScene());
    canvas.Clear();
    m.DrawRequest(canvas);
    canvas.EndScene();
    EXPECT_EQ(test::PixelAt(m, 1, 1), test::kGreen);
    EXPECT_EQ(test::PixelAt(m, 19, 9), test::kGreen);
    EXPECT_EQ(test::PixelAt(m, 21, 1), 0u);

    // Scrolling down 6 units moves the picture up, leaving only its rows 0..4 on screen, so y 3 is
    // green and y 5 is blank.
    m.SetOrigin({ 0, 6 });
    ASSERT_TRUE(canvas.BeginScene());
    canvas.Clear();
    m.DrawRequest(canvas);
    canvas.EndScene();
    EXPECT_EQ(test::PixelAt(m, 1, 3), test::kGreen);
    EXPECT_EQ(test::PixelAt(m, 1, 5), 0u);
}

} // namespace
} // namespace mirelo
