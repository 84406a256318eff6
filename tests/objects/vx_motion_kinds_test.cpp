// The property animation (kind 59), the particle emitter (kind 32) and the
// skew object (kind 41): records, script codes with their clamps, the tween of
// a position with the scroll offset and its percent sequence, loops, reverse,
// OnEnd and pause; births, limits, names and the fade sequence of particles;
// the swing of the skew, its clamps, turbulence ranges and drift.

#include "objects/vx_animation.h"
#include "objects/vx_particle.h"
#include "objects/vx_skew.h"

#include "engine/property_codes.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_group.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "objects/object_kinds.h"
#include "objects/vx_draw.h"
#include "picture_helpers.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/stream.h"
#include "script/macro_runner.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace mirelo {
namespace {

// Fixture for the animation, particle and skew kinds. Every test runs against a 640 by 400 scene
// with scripts enabled, and the edge and range checks below depend on that size: 639 is the last
// column inside the skew's region, and the free-place answer is expected within 0 to 640.
class MotionKindsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        Scene.SetScriptRunner(&DefaultMacroRunner());
        Scene.EnableExecuteCode = true;
        // Both the drawing size and the view are set to 640 by 400, so that the regions and places
        // the objects compute line up with the numbers the tests expect.
        Scene.SetDibAttr(640, 400);
        Scene.SetViewTo(640, 400);
    }

    // One action pass of the scene's list (additions and deletions included).
    void Frames(int n)
    {
        // Action takes a context, but no test reads its pixels, so a tiny 8 by 8 one is enough.
        TVXDibContext context(8, 8);
        for (int i = 0; i < n; ++i) {
            Scene.FreeMarkedObjects();
            Scene.AddQueuedObjects();
            // The list's size is read again on every step and objects are fetched by index, so
            // each step sees the list as it stands at that moment. Invisible objects get no
            // Action.
            for (size_t k = 0; k < Scene.Objects().size(); ++k) {
                TVXObjBase* obj = Scene.Objects()[k].get();
                if (obj->Visible())
                    obj->Action(context);
            }
        }
    }

    // The object is named before the scene takes ownership. The returned pointer belongs to the
    // scene and stays usable until the scene frees that object.
    template<typename T> T* Add(const QString& name)
    {
        auto obj = std::make_unique<T>();
        obj->SetObjName(name);
        return static_cast<T*>(Scene.AddObject(std::move(obj)));
    }

    // The slot is passed through as given, and callers take it from TVXEventSlot. AnalyzeMacros
    // runs after every set, as in the label fixture.
    static void SetScript(TVXObjBase* obj, int32_t slot, const QString& text)
    {
        obj->SetEventMacro(slot, obj->CompileMacroText(text));
        obj->AnalyzeMacros();
    }

    // Declared before Scene, so the test kind is registered before the scene is built and
    // unregistered only after the scene and its test-kind objects are destroyed, since members are
    // destroyed in reverse order.
    testing::TScopedKind TestKind {VXKinds::KindOf<testing::TTestKind>(testing::TTestKind::KindCode, QStringLiteral("TTestKind"))};
    TVXScene Scene;
};

// Writes the record, reads it back at the current file version and checks the read object's type.
// It then compares the rewritten bytes with the first record. A failed ASSERT here leaves only
// this helper, not the calling test.
template<typename T> void ExpectRoundTrip(TVXScene& scene, T& obj)
{
    const QByteArray record = testing::RecordOf(obj);
    TMemoryStream stream(record);
    std::unique_ptr<TVXObjBase> read = scene.ReadAnObject(stream, SceneFile::Version);
    ASSERT_NE(dynamic_cast<T*>(read.get()), nullptr);
    EXPECT_EQ(testing::RecordOf(*read), record);
}

TEST_F(MotionKindsTest, RecordsRoundTripByteForByte)
{
    TVXObjAnimation ani;
    ani.FAffectObjName = QStringLiteral("Ball");
    ani.FPropname = QStringLiteral("XPos");
    // Duration 12, Loop on, interpolation 8 and stop 100 must appear in this exact line order.
    // Start and Stop are written with two decimals, as in 0.00 and 100.00.
    ani.Model().SetDuration(12);
    ani.Model().SetLoop(true);
    ani.Model().SetInterpolationIndex(8);
    ani.Model().SetStopValue(100);
    EXPECT_TRUE(ani.PropertiesToText().endsWith(QStringLiteral(
        "ObjName:Ball\rProperty:XPos\rDuration:12\rAutoReverse:0\rInverse:0\rLoop:1\rAniType:0\rInterpolation:8\r"
        "Start:0.00\rStop:100.00\rStartCurrent:0\r")));
    ExpectRoundTrip(Scene, ani);

    TVXObjParticle emitter;
    // Each name is followed by the escape character, the last one included, so two names give
    // "Star\x1bLeaf\x1b".
    emitter.FObjNames = {QStringLiteral("Star"), QStringLiteral("Leaf")};
    emitter.FRegion = {10, 20, 300, 200};
    EXPECT_TRUE(emitter.PropertiesToText().contains(QStringLiteral("ObjNames:Star\x1bLeaf\x1b\r")));
    ExpectRoundTrip(Scene, emitter);

    TVXObjSkew skew;
    // Only Orient, centre and turbulence are set here, yet the line also shows Duration 30 and
    // AutoReverse 1, the skew's own settings. The centre is written as 0.25.
    skew.FOrient = 1;
    skew.SetSkewCenter(0.25f);
    skew.FTurbulence = true;
    EXPECT_TRUE(skew.PropertiesToText().contains(QStringLiteral("Orient:1\rCenter:0.25\rDuration:30\rAutoReverse:1\r")));
    ExpectRoundTrip(Scene, skew);

    // Read defaults and clamps of the text.
    TVXObjAnimation a2;
    // A duration of 1 read from text and a duration of 3 set by script both end up as 5.
    a2.SetPropertyFromText(QStringLiteral("Duration"), QStringLiteral("1"));
    EXPECT_EQ(a2.Model().Duration(), 5u);
    a2.SetValue(pcDuration, 3, QString(), nullptr);
    EXPECT_EQ(a2.Model().Duration(), 5u);
}

TEST_F(MotionKindsTest, ModelSettingsTakeScriptValuesAndTextAlikeInBothKinds)
{
    // The animation's and the skew's settings kept in their tween: a script
    // value (truths not 0, integers rounded half to even) read back, and a
    // text line that does not convert.
    struct TCase {
        uint16_t Code;
        double Given;
        double Read;
    };
    // The rows run in order, and the last row depends on the one before it. Interpolation 3.5
    // becomes 4, then 99 lies outside 0 to 10 and is ignored, so 4 is still read back. AutoReverse
    // 2 reads as 1, and AnimationType 2.5 reads as 2.
    const TCase cases[] = {
        {pcAutoReverse, 2, 1},    {pcAutoReverse, 0, 0},  {pcAnimationType, 2.5, 2},
        {pcInterpolation, 3.5, 4}, {pcInterpolation, 99, 4}, // outside 0 … 10: ignored
    };
    // Only the number is returned; the value kind that GetValue reports is ignored.
    const auto NumberOf = [](TVXObjBase& obj, uint16_t code) {
        double number = 0;
        QString text;
        TVXObjBase* object = nullptr;
        obj.GetValue(code, number, text, object);
        return number;
    };
    TVXObjAnimation ani;
    TVXObjSkew skew;
    // Both kinds are driven through their base pointer. The failure message prints Style() to show
    // which kind failed.
    for (TVXObjBase* obj : {static_cast<TVXObjBase*>(&ani), static_cast<TVXObjBase*>(&skew)}) {
        for (const TCase& c : cases) {
            obj->SetValue(c.Code, c.Given, QString(), nullptr);
            EXPECT_EQ(NumberOf(*obj, c.Code), c.Read) << int(obj->Style()) << " code " << c.Code;
        }
        obj->SetPropertyFromText(QStringLiteral("AniType"), QStringLiteral("x"));
        EXPECT_EQ(NumberOf(*obj, pcAnimationType), 0);
    }
    // The start value keeps its fraction (1.25), while a script duration of 12.5 rounds to 12. A
    // duration text that does not convert reads as 10, and the Stop text 7.5 is kept as is.
    ani.SetValue(pcStartValue, 1.25, QString(), nullptr);
    ani.SetValue(pcDuration, 12.5, QString(), nullptr);
    EXPECT_EQ(NumberOf(ani, pcStartValue), 1.25);
    EXPECT_EQ(ani.Model().Duration(), 12u);
    ani.SetPropertyFromText(QStringLiteral("Duration"), QStringLiteral("x"));
    ani.SetPropertyFromText(QStringLiteral("Stop"), QStringLiteral("7.5"));
    EXPECT_EQ(ani.Model().Duration(), 10u);
    EXPECT_EQ(ani.Model().StopValue(), 7.5f);
}

TEST_F(MotionKindsTest, AnAnimationTweensAPositionWithTheScrollOffset)
{
    auto* ball = Add<testing::TTestKind>(QStringLiteral("Ball"));
    auto* ani = Add<TVXObjAnimation>(QStringLiteral("Ani"));
    ani->FAffectObjName = QStringLiteral("Ball");
    ani->FPropname = QStringLiteral("XPos");
    ani->Model().SetStopValue(100);
    // Custom macro 1 appends the current percent at each step, which yields the eleven-entry
    // sequence checked below: 0 on activation, then one value per pass.
    ani->SetCustomMacro(1, ani->CompileMacroText(QStringLiteral("Ani.TagString := Ani.TagString + STR($Percent) + \" \"")));
    SetScript(ani, int32_t(TVXEventSlot::End), QStringLiteral("Ani.Tag := Ani.Tag + 1"));
    // The target's value is offset by the scroll. At 0% the ball sits at 0 - 50 = -50. After 3 of
    // the 10 passes it sits at 30 - 50 = -20, and at 100% it sits at 100 - 50 = 50.
    Scene.PositionX = -50;
    Scene.SetPlaying(true);
    ani->SetActive(true);
    EXPECT_FLOAT_EQ(ball->XPos(), -50);
    Frames(3);
    EXPECT_FLOAT_EQ(ball->XPos(), 30 - 50);
    Frames(7);
    EXPECT_FLOAT_EQ(ball->XPos(), 50);
    EXPECT_EQ(ani->FTagString, QStringLiteral("0 10 20 30 40 50 60 70 80 90 100 "));
    EXPECT_FALSE(ani->Active());
    EXPECT_EQ(ani->FTag, 1);

    // Pause freezes; stopping in the middle leaves the value and runs OnEnd.
    ani->SetActive(true);
    Frames(2);
    ani->SetValue(pcPausing, 1, QString(), nullptr);
    Frames(3);
    EXPECT_FLOAT_EQ(ball->XPos(), 20 - 50);
    ani->SetValue(pcPausing, 0, QString(), nullptr);
    Frames(1);
    EXPECT_FLOAT_EQ(ball->XPos(), 30 - 50);
    ani->SetActive(false);
    EXPECT_FLOAT_EQ(ball->XPos(), 30 - 50);
    EXPECT_EQ(ani->FTag, 2);

    // Loop with auto-reverse never ends; an unknown target leaves it off.
    ani->Model().SetLoop(true);
    ani->Model().SetAutoReverse(true);
    ani->SetActive(true);
    Frames(25);
    EXPECT_TRUE(ani->Active());
    EXPECT_EQ(ani->FTag, 2);
    ani->SetActive(false);
    // With no object named "Nobody", SetActive(true) leaves the animation inactive.
    ani->FAffectObjName = QStringLiteral("Nobody");
    ani->SetActive(true);
    EXPECT_FALSE(ani->Active());
}

TEST_F(MotionKindsTest, ParticlesAreBornAgeFadeAndGo)
{
    // A fixed seed makes the birth places repeatable from run to run.
    platform::GlobalRandom().SetSeed(7);
    auto* star = Add<testing::TTestKind>(QStringLiteral("Star"));
    star->FWidth = 4;
    star->FHeight = 4;
    auto* emitter = Add<TVXObjParticle>(QStringLiteral("Emitter"));
    emitter->FObjNames = {QStringLiteral("Star")};
    emitter->FLifeTime = 100;
    emitter->FRegion = {100, 100, 200, 150};
    SetScript(emitter, int32_t(TVXEventSlot::User), QStringLiteral("Emitter.Tag := Emitter.Tag + 1"));
    Scene.SetPlaying(true);
    emitter->BeforePlay();
    // With the emitter's own interval, nine passes give no particle and the tenth gives the first.
    // Its birth runs the User script once (Tag 1) and makes the particle the scene's current
    // object.
    Frames(9);
    EXPECT_EQ(emitter->ParticleCount(), 0);
    Frames(1);
    ASSERT_EQ(emitter->ParticleCount(), 1);
    EXPECT_EQ(emitter->FTag, 1);
    TVXObjBase* first = emitter->Particles()[0];
    EXPECT_EQ(first->ObjName(), QStringLiteral("Star_particle"));
    EXPECT_EQ(Scene.CurrentObj.Get(), first);
    // The birth place lies inside the region's horizontal span, from 100 up to but not including
    // 200.
    EXPECT_GE(first->XPos(), 100);
    EXPECT_LT(first->XPos(), 200);
    Frames(60);
    EXPECT_EQ(emitter->ParticleCount(), 5); // Maximum 5
    // Every particle of one source bears the same name.
    for (const TVXObjBase* particle : emitter->Particles())
        EXPECT_EQ(particle->ObjName(), QStringLiteral("Star_particle"));
    // The first particle fades over its last ten frames, then goes.
    const TVXObjRef ref(first);
    std::vector<int32_t> fade;
    Frames(31); // 91 frames after its birth it has 9 frames left
    fade.push_back(first->FTrans);
    EXPECT_EQ(first->FTrans, 90);
    // Ten more passes reach the end of the 100-pass life. The particle is marked, then freed at
    // the start of a following pass, so the reference is empty by the end.
    Frames(10);
    EXPECT_TRUE(ref.IsEmpty());

    // Script clamps; ClearAll deletes every particle at the next pass.
    emitter->SetValue(pcMaximum, 0, QString(), nullptr);
    EXPECT_EQ(emitter->FMax, 2);
    emitter->SetValue(pcInterval, -4, QString(), nullptr);
    EXPECT_EQ(emitter->FInterval, 1);
    emitter->SetValue(pcLifeTime, -1, QString(), nullptr);
    EXPECT_EQ(emitter->FLifeTime, 0);
    // The clear takes effect in the next pass's free step. With an interval of 1, that same pass
    // can give one new birth after the deletions, hence at most one particle.
    Scene.executeClear(emitter);
    Frames(1);
    EXPECT_LE(emitter->ParticleCount(), 1);
}

TEST_F(MotionKindsTest, AFadeRunsNinetyToZero)
{
    auto* star = Add<testing::TTestKind>(QStringLiteral("Star"));
    (void)star;
    auto* emitter = Add<TVXObjParticle>(QStringLiteral("Emitter"));
    emitter->FObjNames = {QStringLiteral("Star")};
    emitter->FLifeTime = 12;
    // A life of 12 passes. The interval of 1000 keeps a second birth out of the test, and FCount =
    // 1 makes the next pass give the one birth.
    emitter->FInterval = 1000;
    Scene.SetPlaying(true);
    emitter->BeforePlay();
    emitter->FCount = 1;
    Frames(1);
    ASSERT_EQ(emitter->ParticleCount(), 1);
    TVXObjBase* p = emitter->Particles()[0];
    std::vector<int32_t> seen;
    // Values are sampled only while the particle still exists and is not marked for deletion. That
    // gives eleven values: two at 100, then 90 down to 10. The twelfth pass is not recorded.
    for (int i = 0; i < 12; ++i) {
        Frames(1);
        if (emitter->ParticleCount() == 1 && !p->FWillDeleted)
            seen.push_back(p->FTrans);
    }
    EXPECT_EQ(seen, (std::vector<int32_t> {100, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10}));
}

TEST_F(MotionKindsTest, AParticlesNameFollowsOnlyItsSourceWhateverHappensBetweenBirths)
{
    // Three births, then something takes, frees or makes names, then six more
    // births while the first three die: each birth is named after its source
    // with "_particle", whatever names the scene holds or held.
    struct TCase {
        const char* Name;
        std::function<void()> Between;
    };
    // Made fresh for every case. Only the two "made earlier" cases move it into the scene or the
    // group; the other cases simply drop it.
    std::unique_ptr<TVXObjBase> made; // an object made before the births
    // Each lambda holds the literal's pointer and runs its script only when the case's Between
    // step is called.
    const auto script = [this](const char* text) {
        return [this, text] { ExecuteMacroText(Scene, nullptr, QString::fromLatin1(text)); };
    };
    // The group is looked up by name on each call, because every case empties the scene and builds
    // a new Pack.
    const auto pack = [this] { return dynamic_cast<TVXObjGroup*>(Scene.GetObjectName(QStringLiteral("Pack"))); };
    const std::vector<TCase> cases = {
        {"nothing", [] {}},
        {"an unrelated object is made", script("NewFrom Rock")},
        {"a script renames an object", script("Rock.Name := \"STAR_PARTICLE4\"\nLeaf.Name := \"star_particle\"")},
        {"a script renames a particle", script("Star_particle.Name := \"Star_particle4\"")},
        {"a script clones and renames",
         script("NewFrom Rock\nCURRENT.Name := \"Star_particle\"\nNewFrom Rock\nCURRENT.Name := \"Star_particle5\"")},
        {"a group renames its members",
         [&] {
             pack()->RenameObjects(QStringLiteral("Leaf"), QStringLiteral("Star_particle"), false);
             pack()->RenameObjects(QStringLiteral("Twig"), QStringLiteral("Star_particle5"), false);
         }},
        {"an object made earlier joins the scene",
         [&] { Scene.AddObject(std::move(made)); }},
        {"an object made earlier joins a group",
         [&] { pack()->AddObject(std::move(made)); }},
        {"the name is set from the property text",
         [this] {
             Scene.GetObjectName(QStringLiteral("Rock"))->SetPropertyFromText(QStringLiteral("Name"),
                                                                             QStringLiteral(" Star_particle4 "));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case starts from a stopped, empty scene with seed 3. It holds Star, Rock, and the
        // group Pack with members Leaf and Twig, plus a detached object named in mixed case.
        Scene.SetPlaying(false);
        Scene.Empty();
        platform::GlobalRandom().SetSeed(3);
        Add<testing::TTestKind>(QStringLiteral("Star"));
        Add<testing::TTestKind>(QStringLiteral("Rock"));
        auto group = std::make_unique<TVXObjGroup>();
        group->SetObjName(QStringLiteral("Pack"));
        TVXObjGroup* packed = group.get();
        Scene.AddObject(std::move(group));
        for (const char* member : {"Leaf", "Twig"}) {
            auto obj = std::make_unique<testing::TTestKind>();
            obj->SetObjName(QString::fromLatin1(member));
            packed->AddObject(std::move(obj));
        }
        made = std::make_unique<testing::TTestKind>();
        made->SetObjName(QStringLiteral("sTaR_pArTiClE"));
        auto* emitter = Add<TVXObjParticle>(QStringLiteral("Emitter"));
        emitter->FObjNames = {QStringLiteral("Star")};
        // One birth per pass and a life of 4 passes. Three passes give three particles, and the
        // next six passes give six more while the first three die, so there are nine births in
        // all. A maximum of 20 is never reached.
        emitter->FMax = 20;
        emitter->FInterval = 1;
        emitter->FLifeTime = 4;
        SetScript(emitter, int32_t(TVXEventSlot::User),
                  QStringLiteral("Emitter.TagString := Emitter.TagString + CURRENT.Name + \" \""));
        Scene.SetPlaying(true);
        emitter->BeforePlay();
        Frames(3);
        ASSERT_EQ(emitter->ParticleCount(), 3);
        c.Between();
        Frames(6);
        // The User script appends CURRENT.Name at each birth, so nine births must give
        // "Star_particle " nine times.
        EXPECT_EQ(emitter->FTagString, QStringLiteral("Star_particle ").repeated(9));
        for (const TVXObjBase* particle : emitter->Particles())
            EXPECT_EQ(particle->ObjName(), QStringLiteral("Star_particle"));
    }
}

TEST_F(MotionKindsTest, NamesReadFromTheFileLeaveParticleNamesAlone)
{
    // Names of the particles' form read from the file (of any case, numbered
    // or not) change nothing.
    platform::TTempFolder folder;
    {
        TVXScene source;
        // The scene path is given with a trailing slash.
        source.ScenePath = folder.Path() + u'/';
        const auto add = [&](std::unique_ptr<TVXObjBase> obj, const char* name) {
            obj->SetObjName(QString::fromLatin1(name));
            return source.AddObject(std::move(obj));
        };
        add(std::make_unique<testing::TTestKind>(), "Star");
        add(std::make_unique<testing::TTestKind>(), "STAR_PARTICLE");
        add(std::make_unique<testing::TTestKind>(), "star_particle2");
        add(std::make_unique<testing::TTestKind>(), "Star_particle07");
        auto* emitter = static_cast<TVXObjParticle*>(add(std::make_unique<TVXObjParticle>(), "Emitter"));
        emitter->FObjNames = {QStringLiteral("Star")};
        emitter->FMax = 10;
        emitter->FInterval = 1;
        ASSERT_TRUE(source.SaveToFile(folder.FilePath(QStringLiteral("p.gmf"))));
    }
    ASSERT_TRUE(Scene.LoadFromFile(folder.FilePath(QStringLiteral("p.gmf"))));
    auto* emitter = dynamic_cast<TVXObjParticle*>(Scene.GetObjectName(QStringLiteral("Emitter")));
    ASSERT_NE(emitter, nullptr);
    Scene.SetPlaying(true);
    emitter->BeforePlay();
    // With an interval of 1 and a maximum of 10, eight passes give eight particles.
    Frames(8);
    ASSERT_EQ(emitter->ParticleCount(), 8);
    for (const TVXObjBase* particle : emitter->Particles())
        EXPECT_EQ(particle->ObjName(), QStringLiteral("Star_particle"));
}

TEST_F(MotionKindsTest, TheFreePlaceSearchEnds)
{
    auto* emitter = Add<TVXObjParticle>(QStringLiteral("Emitter"));
    auto* big = Add<testing::TTestKind>(QStringLiteral("Big"));
    // The source is larger than the 640 by 400 scene, so it cannot fit anywhere.
    big->FWidth = 2000;
    big->FHeight = 2000;
    emitter->FObjNames = {QStringLiteral("Big")};
    Scene.SetPlaying(true);
    emitter->BeforePlay();
    emitter->FCount = 1;
    Frames(2);
    // Makes the big object current at X 50 before asking. The only check is that the answer comes
    // back and lies within 0 to 640.
    Scene.CurrentObj = big;
    big->Fx = 50;
    double number = 0;
    QString text;
    TVXObjBase* object = nullptr;
    emitter->GetValue(pcGetObjX, number, text, object); // every place is taken: it still answers
    EXPECT_GE(number, 0);
    EXPECT_LE(number, 640);
}

TEST_F(MotionKindsTest, TheSkewSwingsAndKeepsItsClamps)
{
    // The picture is a local of the test and is destroyed before the fixture's scene. The skew
    // only points at it, and that pointer is cleared at the end of the test.
    auto dib = testing::ProbePicture(10, 10);
    auto* skew = Add<TVXObjSkew>(QStringLiteral("Grass"));
    skew->FID = 0;
    skew->FDib = dib.get();
    skew->FWidth = 10;
    skew->FHeight = 10;
    skew->FRegion = {0, 0, 640, 400};
    Scene.SetPlaying(true);
    // BeforePlay starts the swing at -10. With the skew's duration of 30 and auto-reverse, thirty
    // passes reach +10 and thirty more return to -10.
    skew->BeforePlay();
    EXPECT_FLOAT_EQ(skew->FCurrent, -10);
    Frames(30);
    EXPECT_FLOAT_EQ(skew->FCurrent, 10);
    Frames(30);
    EXPECT_FLOAT_EQ(skew->FCurrent, -10);

    // A maximum of 100 is clamped to 89.
    skew->SetValue(pcMax, 100, QString(), nullptr);
    EXPECT_FLOAT_EQ(skew->FMax, 89);
    // Lowering the maximum to 5 while the current skew is 8 pulls the current value down to 5.
    skew->SetCurrentSkew(8);
    skew->SetValue(pcMax, 5, QString(), nullptr);
    EXPECT_FLOAT_EQ(skew->FCurrent, 5);
    // Setting CenterX to 0.2 leaves the centre's X at 0.5. CenterY, by contrast, is stored into
    // FCenter.
    skew->SetValue(pcCenterX, 0.2, QString(), nullptr);
    EXPECT_FLOAT_EQ(skew->FCenterPos.X, 0.5f);
    skew->SetValue(pcCenterY, 0.8, QString(), nullptr);
    EXPECT_FLOAT_EQ(skew->FCenter, 0.8f);
    // A duration of 0 stops the swing, so the current value holds over five passes.
    skew->SetValue(pcDuration, 0, QString(), nullptr);
    const float frozen = skew->FCurrent;
    Frames(5);
    EXPECT_FLOAT_EQ(skew->FCurrent, frozen);

    // Drift: wraps to the region's left without Return, turns back with it.
    skew->FDx = 2;
    skew->FReturn = false;
    skew->Fx = 639;
    Frames(1);
    EXPECT_FLOAT_EQ(skew->XPos(), 0);
    skew->FReturn = true;
    skew->Fx = 639;
    Frames(1);
    EXPECT_FLOAT_EQ(skew->FDx, -2);

    // Turbulence: every run ends within the range.
    platform::GlobalRandom().SetSeed(99);
    skew->FMin = -20;
    skew->FMax = 20;
    skew->FTurbulence = true;
    skew->SetValue(pcDuration, 30, QString(), nullptr);
    for (int i = 0; i < 300; ++i) {
        Frames(1);
        EXPECT_GE(skew->FCurrent, -20.01f);
        EXPECT_LE(skew->FCurrent, 20.01f);
        EXPECT_LE(skew->Model().Duration(), 30u);
    }
    // The hit test follows the shear.
    skew->FTurbulence = false;
    skew->SetValue(pcDuration, 0, QString(), nullptr);
    skew->SetCurrentSkew(0);
    skew->Fx = 100;
    skew->Fy = 100;
    EXPECT_TRUE(skew->PtInObject(105, 105));
    EXPECT_FALSE(skew->PtInObject(111, 105));
    skew->FDib = nullptr;
}

} // namespace
} // namespace mirelo
