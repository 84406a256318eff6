// Parent objects: linking by name (and refusing loops), children following
// moves and visibility, and the child transforms with their exact numbers.

#include "engine/property_codes.h"
#include "engine/testing/recording_runner.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace mirelo {

using testing::TRecordingRunner;
using testing::TTestKind;

namespace {

// An object with a transform of its own that records the property codes its
// parent sets on it.
class TTurner : public TTestKind {
public:
    float Angle = 0;
    TSizeF Scale {1, 1};
    TPointF Centre {0.5f, 0.5f};
    std::map<uint16_t, double> Set;

    TPointF GetCenterPos() const override { return Centre; }
    TSizeF GetScale() const override { return Scale; }
    float GetAngle() const override { return Angle; }
    void SetValue(uint16_t code, double number, const QString& text, TVXObjBase* object) override
    {
        Set[code] = number;
        TTestKind::SetValue(code, number, text, object);
    }
};

class Parents : public ::testing::Test {
protected:
    TRecordingRunner runner;
    TVXScene scene;

    void SetUp() override { scene.SetScriptRunner(&runner); }

    template<typename T = TTurner>
    T* Add(const QString& name, TRectF r = {0, 0, 10, 10})
    {
        auto obj = std::make_unique<T>();
        obj->FName = name;
        obj->Fx = r.Left;
        obj->Fy = r.Top;
        obj->FWidth = int32_t(r.Width());
        obj->FHeight = int32_t(r.Height());
        obj->UpdateLocalRect();
        return static_cast<T*>(scene.AddObject(std::move(obj)));
    }
    static std::vector<TVXObjBase*> Children(const TVXObjBase* obj)
    {
        std::vector<TVXObjBase*> list;
        for (const TVXObjRef& ref : obj->FChildren)
            list.push_back(ref.Get());
        return list;
    }
    static void Script(TVXObjBase* obj, TVXEventSlot slot, const QString& text)
    {
        obj->SetEventMacro(int32_t(slot), std::make_unique<TMacroList>(text));
    }
};

} // namespace

TEST_F(Parents, LinkingByName)
{
    TTurner* parent = Add(QStringLiteral("Parent"));
    TTurner* other = Add(QStringLiteral("Other"));
    TTurner* child = Add(QStringLiteral("Child"));

    // The object's own name, in any case, changes nothing.
    child->SetParentObjName(QStringLiteral("CHILD"));
    EXPECT_TRUE(child->FParentName.isEmpty());
    EXPECT_TRUE(child->FChildren.empty());

    child->SetParentObjName(QStringLiteral("parent"));
    EXPECT_EQ(child->FParentName, u"parent");
    EXPECT_EQ(Children(parent), (std::vector<TVXObjBase*> {child}));

    // The same name in another case: nothing changes, no second entry.
    child->SetParentObjName(QStringLiteral("PARENT"));
    EXPECT_EQ(child->FParentName, u"parent");
    EXPECT_EQ(Children(parent).size(), 1u);

    // A new parent: the old one lets go.
    child->SetParentObjName(QStringLiteral("Other"));
    EXPECT_TRUE(parent->FChildren.empty());
    EXPECT_EQ(Children(other), (std::vector<TVXObjBase*> {child}));

    // A name no object has is stored and attaches nowhere.
    child->SetParentObjName(QStringLiteral("Nobody"));
    EXPECT_EQ(child->FParentName, u"Nobody");
    EXPECT_TRUE(other->FChildren.empty());

    // The empty name detaches.
    child->SetParentObjName(QStringLiteral("Other"));
    child->SetParentObjName(QString());
    EXPECT_TRUE(child->FParentName.isEmpty());
    EXPECT_TRUE(other->FChildren.empty());

    // A link stored by the property text attaches through UpdateParent, once.
    child->SetPropertyFromText(QStringLiteral("Parent"), QStringLiteral("Parent"));
    child->UpdateParent();
    child->UpdateParent();
    EXPECT_EQ(Children(parent), (std::vector<TVXObjBase*> {child}));

    // A freed child leaves its parent's list.
    child->BeforeFree();
    EXPECT_TRUE(parent->FChildren.empty());
}

TEST_F(Parents, LoopsAreRefused)
{
    TTurner* a = Add(QStringLiteral("A"));
    TTurner* b = Add(QStringLiteral("B"));
    TTurner* c = Add(QStringLiteral("C"));
    b->SetParentObjName(QStringLiteral("A"));
    c->SetParentObjName(QStringLiteral("B"));

    // A -> B -> A and A -> C -> B -> A: the old link (none) stays.
    a->SetParentObjName(QStringLiteral("B"));
    a->SetParentObjName(QStringLiteral("C"));
    EXPECT_TRUE(a->FParentName.isEmpty());
    EXPECT_TRUE(c->FChildren.empty());
    EXPECT_EQ(Children(b), (std::vector<TVXObjBase*> {c}));

    // AddChild refuses the loop too, and the object itself.
    c->AddChild(a);
    a->AddChild(a);
    EXPECT_TRUE(c->FChildren.empty());
    EXPECT_TRUE(a->IsSelfOrDescendant(c));
    EXPECT_FALSE(c->IsSelfOrDescendant(a));

    // Names stored straight from the property text, not attached yet.
    TTurner* x = Add(QStringLiteral("X"));
    TTurner* y = Add(QStringLiteral("Y"));
    x->SetPropertyFromText(QStringLiteral("Parent"), QStringLiteral("Y"));
    y->SetPropertyFromText(QStringLiteral("Parent"), QStringLiteral("X"));
    x->UpdateParent();
    y->UpdateParent();
    EXPECT_TRUE(x->FChildren.empty());
    EXPECT_TRUE(y->FChildren.empty());
    // A self link from the property text never attaches.
    TTurner* self = Add(QStringLiteral("Self"));
    self->SetPropertyFromText(QStringLiteral("Parent"), QStringLiteral("self"));
    self->UpdateParent();
    EXPECT_TRUE(self->FChildren.empty());

    // A loop forced into the lists anyway: moves, shows and transforms end.
    x->FChildren.emplace_back(y);
    y->FChildren.emplace_back(x);
    x->FOwnTransform = true;
    y->FOwnTransform = true;
    x->SetXPos(5);
    x->SetVisible(false);
    x->TransformChildren();
    x->UpdateChildCenters();
    x->ChangeFlipChildren();
    EXPECT_FLOAT_EQ(y->XPos(), 5);
    EXPECT_FALSE(y->Visible());
    EXPECT_TRUE(x->IsSelfOrDescendant(y));
}

TEST_F(Parents, ChildrenFollowMovesAndVisibility)
{
    TTurner* parent = Add(QStringLiteral("P"), {0, 0, 10, 10});
    TTurner* child = Add(QStringLiteral("C"), {20, 20, 30, 30});
    TTurner* grandchild = Add(QStringLiteral("G"), {40, 40, 50, 50});
    child->SetParentObjName(QStringLiteral("P"));
    grandchild->SetParentObjName(QStringLiteral("C"));
    Script(child, TVXEventSlot::Move, QStringLiteral("child moved"));
    Script(grandchild, TVXEventSlot::Hide, QStringLiteral("grandchild hidden"));
    Script(child, TVXEventSlot::Show, QStringLiteral("child shown"));

    parent->SetPosition(3, 4);
    EXPECT_EQ(child->ObjRect(), (TRectF {23, 24, 33, 34}));
    EXPECT_EQ(grandchild->ObjRect(), (TRectF {43, 44, 53, 54}));
    EXPECT_TRUE(child->FParentSetPos);
    // The child moves along x, then along y: one Move event for each.
    ASSERT_EQ(runner.RunTexts(), (std::vector<QString> {"child moved", "child moved"}));
    EXPECT_EQ(runner.Runs[0].EventValue1, 3);
    EXPECT_EQ(runner.Runs[1].EventValue2, 4);

    runner.Runs.clear();
    parent->SetVisible(false);
    EXPECT_FALSE(child->Visible());
    EXPECT_FALSE(grandchild->Visible());
    parent->SetVisible(true);
    EXPECT_TRUE(grandchild->Visible());
    EXPECT_EQ(runner.RunTexts(), (std::vector<QString> {"grandchild hidden", "child shown"}));
}

TEST_F(Parents, DeepChainFollowsAndRefusesClosingTheLoop)
{
    constexpr int Count = 300;
    std::vector<TTurner*> chain;
    for (int i = 0; i < Count; ++i) {
        chain.push_back(Add(QStringLiteral("n%1").arg(i), {float(i), 0, float(i + 1), 1}));
        if (i > 0)
            chain[i]->SetParentObjName(QStringLiteral("n%1").arg(i - 1));
    }
    chain.front()->SetXPos(chain.front()->XPos() + 1);
    EXPECT_FLOAT_EQ(chain.back()->XPos(), float(Count));
    chain.front()->SetParentObjName(QStringLiteral("n%1").arg(Count - 1));
    EXPECT_TRUE(chain.front()->FParentName.isEmpty());
}

TEST_F(Parents, ParentDistances)
{
    TTurner* parent = Add(QStringLiteral("P"), {10, 20, 110, 120});
    TTurner* plain = Add(QStringLiteral("plain"), {15, 35, 25, 45});
    TTurner* own = Add(QStringLiteral("own"), {55, 115, 65, 125});
    plain->SetParentObjName(QStringLiteral("P"));
    own->SetParentObjName(QStringLiteral("P"));
    own->FOwnTransform = true;
    parent->Angle = 90;

    parent->UpdateParentDistance();
    EXPECT_FLOAT_EQ(plain->FParentDistance.X, 5);
    EXPECT_FLOAT_EQ(plain->FParentDistance.Y, 15);
    // Centre of own (60, 120), parent centre (60, 70): v = (0, 50), turned by
    // -90 degrees (50, 0); the distance is A + v' - e - P = (99.5, 49.5).
    EXPECT_NEAR(own->FParentDistance.X, 99.5, 1e-4);
    EXPECT_NEAR(own->FParentDistance.Y, 49.5, 1e-4);

    // A parent scaled to nothing leaves the distance as it was.
    own->FParentDistance = {1, 2};
    parent->Scale = {0, 1};
    parent->UpdateParentDistanceForOwnTransform(own);
    EXPECT_EQ(own->FParentDistance, (TPointF {1, 2}));
    parent->Scale = {1, 2};
    parent->UpdateParentDistanceForOwnTransform(own);
    EXPECT_NEAR(own->FParentDistance.X, 74.5, 1e-4); // v = (0, 25): turned (25, 0)
    EXPECT_NEAR(own->FParentDistance.Y, 49.5, 1e-4);
}

TEST_F(Parents, TransformChildrenCarriesOwnTransformChildrenRound)
{
    // Angle 90, scale 1, centre (0.5, 0.5), size 100 x 100; the child's
    // distance (100, 50), centre (0.5, 0.5), size 10 x 10: u = (50, 0),
    // u' = (0, 50), a = (50, 100), the child goes to P + (45, 95).
    TTurner* parent = Add(QStringLiteral("P"), {20, 30, 120, 130});
    TTurner* child = Add(QStringLiteral("C"), {0, 0, 10, 10});
    child->SetParentObjName(QStringLiteral("P"));
    child->FOwnTransform = true;
    child->FParentDistance = {100, 50};
    parent->Angle = 90;
    parent->FFlipY = -1;
    Script(child, TVXEventSlot::Move, QStringLiteral("moved"));

    parent->TransformChildren();
    EXPECT_NEAR(child->XPos(), 65, 1e-4);
    EXPECT_NEAR(child->YPos(), 125, 1e-4);
    EXPECT_EQ(child->FFlipX, 1);
    EXPECT_EQ(child->FFlipY, -1);
    EXPECT_EQ(runner.RunTexts(), (std::vector<QString> {"moved"}));
    EXPECT_TRUE(child->Set.empty());

    // Flipped on x the carried vector is mirrored: u = (-50, 0), u' = (0, -50).
    parent->FFlipX = -1;
    parent->TransformChildren();
    EXPECT_NEAR(child->XPos(), 65, 1e-4);
    EXPECT_NEAR(child->YPos(), 25, 1e-4);
}

TEST_F(Parents, TransformChildrenHandsAngleAndScaleToPlainChildren)
{
    TTurner* parent = Add(QStringLiteral("P"), {0, 0, 100, 100});
    TTurner* child = Add(QStringLiteral("C"), {10, 10, 30, 50});
    TTurner* flat = Add(QStringLiteral("F"), {10, 10, 10, 50});
    child->SetParentObjName(QStringLiteral("P"));
    flat->SetParentObjName(QStringLiteral("P"));
    parent->Angle = 30;
    parent->Scale = {2, 3};
    parent->FFlipX = -1;

    parent->TransformChildren();
    EXPECT_EQ(child->Set[pcAngle], 30);
    EXPECT_EQ(child->Set[pcScaleX], 2);
    EXPECT_EQ(child->Set[pcScaleY], 3);
    EXPECT_EQ(child->FFlipX, -1);
    EXPECT_FLOAT_EQ(child->XPos(), 10);

    parent->FFlipX = 1;
    parent->FFlipY = -1;
    parent->ChangeFlipChildren();
    EXPECT_EQ(flat->FFlipX, 1);
    EXPECT_EQ(flat->FFlipY, -1);

    // Centres: the parent's centre (50, 50) as fractions of each child. A
    // child without width keeps its x centre instead of a non-finite one.
    child->Set.clear();
    flat->Set.clear();
    parent->UpdateChildCenters();
    EXPECT_DOUBLE_EQ(child->Set[pcCenterX], 2.0);
    EXPECT_DOUBLE_EQ(child->Set[pcCenterY], 1.0);
    EXPECT_EQ(flat->Set.count(pcCenterX), 0u);
    EXPECT_DOUBLE_EQ(flat->Set[pcCenterY], 1.0);
}

} // namespace mirelo
