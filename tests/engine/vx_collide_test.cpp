// Pixel solidity, hit tests and collisions of scene objects: the edges a move
// reports to both objects, the scan of the scene with levels, groups and
// NegCollide, and the guards of the pixel walks.

#include "engine/testing/recording_runner.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_group.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "pixel_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mirelo {

using testing::MakePicture;
using testing::TMemberHolder;
using testing::TPictureShelf;
using testing::TProbe;
using testing::TRecordingRunner;

namespace {

// Each test gets its own scene and picture shelf. Solid places an opaque w x h picture and turns
// FCollide on and FNegCollide off, so the object takes part in the normal scan of the scene.
class Collide : public ::testing::Test {
protected:
    TPictureShelf shelf;
    TVXScene scene;

    TProbe* Solid(const QString& name, float x, float y, int32_t w = 10, int32_t h = 10)
    {
        TProbe* obj = shelf.Place(scene, name, x, y, shelf.Keep(testing::SolidPicture(w, h)));
        obj->FCollide = true;
        obj->FNegCollide = false;
        return obj;
    }
};

} // namespace

TEST_F(Collide, AlphaAtMirrorsFlippedAxesToSizeMinusX)
{
    // 4 x 3; the solid pixels are column 0 and row 0 only.
    TDibObject* dib = shelf.Keep(MakePicture(4, 3, [](int32_t x, int32_t y) { return x == 0 || y == 0; }));
    TProbe* obj = shelf.Place(scene, "p", 0, 0, dib);
    struct TCase {
        int16_t flipX, flipY;
        float x, y;
        uint8_t alpha;
    };
    // Flipping mirrors a coordinate to size minus x, not size minus 1 minus x. On this 4-wide
    // picture x 3 flipped lands on column 1, x 1 lands on column 3, and x 0 lands on 4, which is
    // outside.
    const TCase cases[] = {
        {1, 1, 0, 2, 255},    // column 0
        {1, 1, 2, 2, 0},      // a hole
        {1, 1, 1.5f, 0, 255}, // rounds to 2 (halves to even), row 0
        {1, 1, 2.5f, 2, 0},   // rounds to 2
        {1, 1, 4, 0, 0},      // outside the picture
        {1, 1, -1, 0, 0},
        {-1, 1, 0, 2, 0},     // mirrored to column 4: outside, not column 3
        {-1, 1, 3, 2, 0},     // column 1
        {-1, 1, 4, 2, 0},     // outside before mirroring
        {1, -1, 2, 0, 0},     // mirrored to row 3: outside
        {1, -1, 2, 2, 0},     // row 1, a hole
        {-1, -1, 1, 1, 0},    // (3, 2)
        {-1, 1, 1, 0, 255},   // column 3 of row 0
        {1, -1, 0, 1, 255},   // row 2 of column 0
    };
    for (const TCase& c : cases) {
        obj->SetFlipX(c.flipX);
        obj->SetFlipY(c.flipY);
        EXPECT_EQ(obj->AlphaAt(c.x, c.y), c.alpha) << c.flipX << "," << c.flipY << " at " << c.x << "," << c.y;
    }
    // A NaN coordinate gives alpha 0, not a read at some column.
    EXPECT_EQ(obj->AlphaAt(std::numeric_limits<float>::quiet_NaN(), 0), 0);
}

TEST_F(Collide, HitTestUsesPictureSizeAndSolidityUsesObjectSize)
{
    // A 10 x 10 opaque picture shown by an object sized 5 x 5 at (20, 30).
    TProbe* obj = shelf.Place(scene, "p", 20, 30, shelf.Keep(testing::SolidPicture(10, 10)));
    obj->SetSize(5, 5);
    // PtInObject measures against the 10 x 10 picture: (27, 37) is local (7, 7). IsSolidAt
    // measures against the 5 x 5 object size, so (7, 7) is not solid there.
    EXPECT_TRUE(obj->PtInObject(27, 37)) << "inside the picture, outside the object's size";
    EXPECT_FALSE(obj->IsSolidAt(7, 7));
    EXPECT_TRUE(obj->IsSolidAt(4, 4));
    // 19.4 - 20 = -0.6 rounds to -1, outside; 19.5 - 20 = -0.5 rounds to 0, inside.
    EXPECT_FALSE(obj->PtInObject(19.4f, 30)) << "rounds to -1";
    EXPECT_TRUE(obj->PtInObject(19.5f, 30)) << "rounds to 0";
    // Local x 10 equals the picture width, so it is already outside.
    EXPECT_FALSE(obj->PtInObject(30, 30));

    // Flipped solidity mirrors against the object's size: 5 - 0 = column 5.
    TDibObject* column0 = shelf.Keep(MakePicture(10, 10, [](int32_t x, int32_t) { return x == 0; }));
    TProbe* flipped = shelf.Place(scene, "f", 0, 0, column0);
    flipped->SetSize(5, 5);
    flipped->SetFlipX(-1);
    EXPECT_FALSE(flipped->IsSolidAt(0, 0)) << "column 5";
    EXPECT_TRUE(flipped->IsSolidAt(4.6f, 0)) << "rounds to 5, mirrored to column 0";
    // The size bound is checked before mirroring, so x 5 fails even though 5 - 5 would be column
    // 0.
    EXPECT_FALSE(flipped->IsSolidAt(5, 0)) << "outside the object's size";
}

TEST_F(Collide, HostAreaIsHitAndSolidWithoutPicture)
{
    // With FStyle 255 and no picture, the whole 20 x 8 area counts as both hit and solid. The
    // plain object has the same area without that style and is neither.
    TProbe* host = shelf.Place(scene, "host", 10, 10, nullptr, 20, 8);
    host->FStyle = 255;
    TProbe* plain = shelf.Place(scene, "plain", 10, 10, nullptr, 20, 8);
    struct TCase {
        float x, y;
        bool hit;
    };
    // The area is half-open: from (10, 10), x 29 and y 17 are its last pixels, and x 30, y 18 and
    // x 9 fall outside.
    const TCase cases[] = {{10, 10, true}, {29, 17, true}, {30, 17, false}, {29, 18, false}, {9, 10, false}};
    for (const TCase& c : cases) {
        EXPECT_EQ(host->PtInObject(c.x, c.y), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(host->IsSolidAt(c.x - 10, c.y - 10), c.hit) << c.x << "," << c.y;
        EXPECT_FALSE(plain->PtInObject(c.x, c.y));
        EXPECT_FALSE(plain->IsSolidAt(c.x - 10, c.y - 10));
    }
    EXPECT_EQ(host->AlphaAt(1, 1), 0) << "no picture";
}

// One move gives each object one hit record naming the other and its own edges. The wall's Collide
// macro runs first, with the mover as event object and the wall's edges as EventValue2; the
// mover's macro runs second.
TEST_F(Collide, MoveReportsEdgesToBothObjectsOtherFirst)
{
    struct TCase {
        const char* name;
        float startX, startY; // the mover, 10 x 10; the wall stands at (20, 20), 10 x 10
        float dx, dy;
        TCollideEdges mine, theirs;
    };
    const TCase cases[] = {
        {"right", 8, 20, 4, 0, ceRight, ceLeft},
        {"left", 32, 20, -4, 0, ceLeft, ceRight},
        {"down", 20, 8, 0, 4, ceBottom, ceTop},
        {"up", 20, 32, 0, -4, ceTop, ceBottom},
        {"diagonal", 8, 8, 4, 4, TCollideEdges(ceRight | ceBottom), TCollideEdges(ceLeft | ceTop)},
        {"diagonal back", 32, 32, -4, -4, TCollideEdges(ceLeft | ceTop), TCollideEdges(ceRight | ceBottom)},
    };
    for (const TCase& c : cases) {
        TVXScene s;
        TRecordingRunner runner;
        s.SetScriptRunner(&runner);
        TProbe* wall = shelf.Place(s, "wall", 20, 20, shelf.Keep(testing::SolidPicture(10, 10)));
        wall->FCollide = true;
        TProbe* mover = shelf.Place(s, "mover", c.startX, c.startY, shelf.Keep(testing::SolidPicture(10, 10)));
        mover->FCollide = true;
        mover->FNegCollide = false;
        // Each object gets a Collide macro so the recording runner sees the order in which the two
        // are told.
        wall->SetEventMacro(int32_t(TVXEventSlot::Collide), std::make_unique<TMacroList>("wall"));
        mover->SetEventMacro(int32_t(TVXEventSlot::Collide), std::make_unique<TMacroList>("mover"));

        // SetPosition runs the move test. For "right", the mover goes from 8 to 12 and covers x 12
        // to 21, overlapping the wall's 20 to 29.
        mover->SetPosition(c.startX + c.dx, c.startY + c.dy);

        ASSERT_EQ(mover->Hits.size(), 1u) << c.name;
        EXPECT_EQ(mover->Hits[0].Other, wall) << c.name;
        EXPECT_EQ(mover->Hits[0].Edges, c.mine) << c.name;
        ASSERT_EQ(wall->Hits.size(), 1u) << c.name;
        EXPECT_EQ(wall->Hits[0].Other, mover) << c.name;
        EXPECT_EQ(wall->Hits[0].Edges, c.theirs) << c.name;
        ASSERT_EQ(runner.Runs.size(), 2u) << c.name;
        EXPECT_EQ(runner.Runs[0].Text, "wall") << c.name;
        EXPECT_EQ(runner.Runs[0].EventObject, mover) << c.name;
        EXPECT_EQ(runner.Runs[0].EventValue2, CollideEdgeNumber(c.theirs)) << c.name;
        EXPECT_EQ(runner.Runs[1].Text, "mover") << c.name;
        EXPECT_EQ(runner.Runs[1].EventObject, wall) << c.name;
    }
}

TEST_F(Collide, StillTestReportsOneEdgeForEach)
{
    struct TCase {
        float ax, ay; // A at rest, 10 x 10; B at (20, 20), 10 x 10
        TCollideEdges a, b;
    };
    // The first common pixel is the top-left of the overlap; each object
    // judges it from its own corner and the half of its own size.
    const TCase cases[] = {
        {12, 24, ceRight, ceTop},  // hit (20, 24): A (8, 0), B (0, 4)
        {24, 12, ceBottom, ceLeft}, // hit (24, 20): A (0, 8), B (4, 0)
        {15, 15, ceBottom, ceTop}, // hit (20, 20): A (5, 5), B (0, 0)
        {25, 25, ceTop, ceBottom}, // hit (25, 25): A (0, 0), B (5, 5)
        {18, 26, ceLeft, ceBottom}, // hit (20, 26): A (2, 0), B (0, 6)
    };
    for (const TCase& c : cases) {
        TProbe* a = Solid("a", c.ax, c.ay);
        TProbe* b = Solid("b", 20, 20);
        // A zero offset tests the objects where they stand. The call returns A's edges, records
        // B's edges in B's hits, and leaves A as the scene's event object.
        EXPECT_EQ(a->CheckCollideWith(b, 0, 0), c.a) << c.ax << "," << c.ay;
        ASSERT_EQ(b->Hits.size(), 1u);
        EXPECT_EQ(b->Hits[0].Edges, c.b) << c.ax << "," << c.ay;
        EXPECT_EQ(scene.EventObject.Get(), a);
        // Both objects are marked and then freed, so the next case's a and b are the only objects
        // in the scene.
        scene.DeleteThis(a);
        scene.DeleteThis(b);
        scene.FreeMarkedObjects();
    }
}

TEST_F(Collide, TouchingRectanglesDoNotCollide)
{
    TProbe* a = Solid("a", 0, 0);
    TProbe* b = Solid("b", 10, 0);
    // a covers x 0 to 9 and b starts at 10, so no pixel is shared.
    EXPECT_EQ(a->CheckCollideWith(b, 0, 0), 0);
    EXPECT_FALSE(a->IsCollidedWith(b));
    // The offsets move a: by (0, 10) it covers x 0 to 9 and y 10 to 19, so it meets b (x 10 to 19,
    // y 0 to 9) only at a corner.
    EXPECT_EQ(a->CheckCollideWith(b, 0, 10), 0) << "corner to corner";
    // By (1, 0), a covers column 10, b's first.
    EXPECT_NE(a->CheckCollideWith(b, 1, 0), 0) << "one pixel further overlaps";
    TProbe* under = Solid("under", 0, 10);
    EXPECT_FALSE(a->IsCollidedWith(under));
}

TEST_F(Collide, MoveTestsTheObjectWhereTheMoveLeadsIt)
{
    // The mover is solid only in its first column; after moving 12 to the right
    // that column stands on the wall's first column.
    TProbe* wall = Solid("wall", 12, 0);
    // Only column 0 is solid. At x 12 it lies on the wall's column 0, and the move to the right
    // reports ceRight.
    TProbe* mover = shelf.Place(scene, "mover", 0, 0, shelf.Keep(MakePicture(10, 10, [](int32_t x, int32_t) { return x == 0; })));
    mover->FCollide = true;
    mover->FNegCollide = false;
    mover->SetXPos(12);
    ASSERT_EQ(mover->Hits.size(), 1u);
    EXPECT_EQ(mover->Hits[0].Edges, ceRight);
    EXPECT_EQ(wall->Hits.size(), 1u);
    // Moving on by 5 leaves the solid column at 17, still on the wall.
    mover->SetXPos(17);
    EXPECT_EQ(mover->Hits.size(), 2u);
    // Back at 5 the rectangles overlap (12..14) but the column stands before the wall.
    mover->SetXPos(5);
    EXPECT_EQ(mover->Hits.size(), 2u);
}

// The first and second walls stand on the same spot at x 20, so only list order or the CollideObj
// decides which is hit.
TEST_F(Collide, NegCollideTestsOnlyTheCollideObj)
{
    TProbe* first = Solid("first", 20, 0);
    TProbe* second = Solid("second", 20, 0);
    TProbe* mover = Solid("mover", 0, 0);
    mover->FNegCollide = true;

    // Here the mover covers 15 to 24 and overlaps both walls, yet NegCollide without a target
    // tests nothing.
    mover->SetXPos(15);
    EXPECT_TRUE(mover->Hits.empty()) << "NegCollide without a CollideObj never collides";

    mover->FWillCollideObjName = "SECOND";
    // BeforePlay resolves the stored name regardless of case, matching "second".
    mover->BeforePlay();
    EXPECT_EQ(mover->FWillCollideObj.Get(), second);
    mover->SetXPos(16);
    ASSERT_EQ(mover->Hits.size(), 1u);
    EXPECT_EQ(mover->Hits[0].Other, second);
    EXPECT_TRUE(first->Hits.empty());

    // With NegCollide off, the normal scan finds first, which comes before second in the scene
    // list.
    mover->FNegCollide = false;
    mover->SetXPos(17);
    ASSERT_EQ(mover->Hits.size(), 2u);
    EXPECT_EQ(mover->Hits[1].Other, first) << "the scan stops at the first object in list order";
    EXPECT_EQ(second->Hits.size(), 1u);

    // A freed CollideObj reads empty.
    mover->FNegCollide = true;
    // Once the target is freed, the reference reads empty, and NegCollide with an empty target
    // again finds no hit.
    scene.DeleteThis(second);
    scene.FreeMarkedObjects();
    EXPECT_TRUE(mover->FWillCollideObj.IsEmpty());
    mover->SetXPos(18);
    EXPECT_EQ(mover->Hits.size(), 2u);
}

TEST_F(Collide, SetCollideObjNameResolvesAtOnce)
{
    TProbe* target = Solid("Target", 0, 0);
    TProbe* mover = Solid("mover", 0, 0);
    // A different name is resolved at once, with case ignored.
    mover->SetCollideObjName("target");
    EXPECT_EQ(mover->FWillCollideObj.Get(), target);
    mover->FWillCollideObj.Reset();
    // After Reset, a name that differs only in case is not resolved again.
    mover->SetCollideObjName("TARGET");
    EXPECT_TRUE(mover->FWillCollideObj.IsEmpty()) << "the same name ignoring case changes nothing";
    // An unknown name is still stored, but the reference stays empty.
    mover->SetCollideObjName("nobody");
    EXPECT_TRUE(mover->FWillCollideObj.IsEmpty());
    EXPECT_EQ(mover->FWillCollideObjName, "nobody");
    scene.Designing = true;
    mover->SetCollideObjName("Target");
    EXPECT_TRUE(mover->FWillCollideObj.IsEmpty()) << "not resolved while designing";
}

TEST_F(Collide, LevelsTable)
{
    struct TCase {
        int16_t a, b;
        bool same;
    };
    // In these cases level 0 on either side matches any level and equal levels match. The two
    // different nonzero pairs, 2/3 and -1/1, do not.
    const TCase cases[] = {{0, 3, true}, {3, 0, true}, {3, 3, true}, {2, 3, false}, {0, 0, true}, {-1, 1, false}};
    for (const TCase& c : cases) {
        TVXScene s;
        TProbe* wall = shelf.Place(s, "wall", 5, 0, shelf.Keep(testing::SolidPicture(10, 10)));
        wall->FCollide = true;
        wall->FLevel = c.b;
        TProbe* mover = shelf.Place(s, "mover", 0, 0, shelf.Keep(testing::SolidPicture(10, 10)));
        mover->FCollide = true;
        mover->FNegCollide = false;
        mover->FLevel = c.a;
        EXPECT_EQ(mover->IsOnSameLevel(wall), c.same) << c.a << "/" << c.b;
        // The wall covers x 5 to 14 and the moved mover covers 1 to 10, so the only thing deciding
        // a hit is the level check.
        mover->SetXPos(1);
        EXPECT_EQ(mover->Hits.size(), c.same ? 1u : 0u) << c.a << "/" << c.b;
    }
}

TEST_F(Collide, ScanSkipsWhatItShouldAndWalksGroups)
{
    TProbe* hidden = Solid("hidden", 5, 0);
    hidden->SetVisible(false);
    TProbe* off = Solid("off", 5, 0);
    off->FCollide = false;
    // The member is built by hand, given the scene as parent, put in the holder and told its
    // group, so the scan can reach it only through the group.
    auto holder = std::make_unique<TMemberHolder>();
    auto member = std::make_unique<TProbe>();
    member->FName = "member";
    member->SetExternalDib(shelf.Keep(testing::SolidPicture(10, 10)));
    member->SetPosition(5, 0);
    member->UpdateLocalRect();
    member->FCollide = true;
    TProbe* inGroup = member.get();
    holder->Members.push_back(std::move(member));
    inGroup->SetParent(&scene);
    TMemberHolder* group = static_cast<TMemberHolder*>(scene.AddObject(std::move(holder)));
    inGroup->SetGroup(group);
    TProbe* mover = Solid("mover", 0, 0);

    // Collide takes the move offsets, returns the mover's edges and writes the object it hit into
    // collided.
    TVXObjBase* collided = nullptr;
    EXPECT_EQ(mover->Collide(1, 0, collided), ceRight);
    EXPECT_EQ(collided, inGroup);
    EXPECT_TRUE(hidden->Hits.empty());
    EXPECT_TRUE(off->Hits.empty());

    // The flag skips one test and is cleared.
    mover->FHasCollided = true;
    // collided is preset to the group so the test shows that a skipped test overwrites it with
    // nullptr.
    collided = group;
    EXPECT_EQ(mover->Collide(1, 0, collided), 0);
    EXPECT_EQ(collided, nullptr);
    EXPECT_FALSE(mover->FHasCollided);
    EXPECT_EQ(mover->Collide(1, 0, collided), ceRight);

    // Through the position change: the flag skips the test there too.
    mover->FHasCollided = true;
    // SetXPos also obeys FHasCollided: this move is not tested and the flag is cleared, so the
    // next move at 2 records a hit.
    mover->SetXPos(1);
    EXPECT_TRUE(mover->Hits.empty());
    EXPECT_FALSE(mover->FHasCollided);
    mover->SetXPos(2);
    EXPECT_EQ(mover->Hits.size(), 1u);

    // An invisible mover, and a scene being designed, test nothing.
    mover->FEnabled = false;
    EXPECT_EQ(mover->Collide(1, 0, collided), 0);
    mover->FEnabled = true;
    scene.Designing = true;
    // While the scene is being designed, Collide returns no edges.
    EXPECT_EQ(mover->Collide(1, 0, collided), 0);
}

TEST_F(Collide, ScanWalksNestedGroupsInListOrder)
{
    // outer group { inner group { deep }, near }: the scan meets deep first.
    auto outer = std::make_unique<TVXObjGroup>();
    TVXObjGroup* outerGroup = static_cast<TVXObjGroup*>(scene.AddObject(std::move(outer)));
    auto inner = std::make_unique<TVXObjGroup>();
    TVXObjGroup* innerGroup = static_cast<TVXObjGroup*>(outerGroup->AddObject(std::move(inner)));
    const auto member = [&](TVXObjGroup* group, const QString& name, int16_t level) {
        auto obj = std::make_unique<TProbe>();
        obj->FName = name;
        obj->SetParent(&scene);
        obj->SetExternalDib(shelf.Keep(testing::SolidPicture(10, 10)));
        obj->SetPosition(5, 0);
        obj->UpdateLocalRect();
        obj->FCollide = true;
        obj->FLevel = level;
        return static_cast<TProbe*>(group->AddObject(std::move(obj)));
    };
    // deep is on level 2 inside the inner group and near is on level 0 in the outer group; both
    // cover x 5 to 14.
    TProbe* deep = member(innerGroup, "deep", 2);
    TProbe* near = member(outerGroup, "near", 0);
    TProbe* mover = Solid("mover", 0, 0);

    mover->SetXPos(1);
    ASSERT_EQ(mover->Hits.size(), 1u);
    EXPECT_EQ(mover->Hits[0].Other, deep);
    EXPECT_EQ(deep->Hits.size(), 1u);
    EXPECT_TRUE(near->Hits.empty());

    // On level 3 the deep member is on another level; the scan goes on to near.
    mover->FLevel = 3;
    // Level 3 fails against deep's 2 but matches near's 0, so the scan passes deep and stops at
    // near.
    mover->SetXPos(2);
    ASSERT_EQ(mover->Hits.size(), 2u);
    EXPECT_EQ(mover->Hits[1].Other, near);

    // A hidden group hides its members from the scan.
    innerGroup->FEnabled = false;
    near->FEnabled = false;
    mover->FLevel = 0;
    // The inner group is hidden, which hides deep, and near is hidden itself, so this move finds
    // nothing.
    mover->SetXPos(3);
    EXPECT_EQ(mover->Hits.size(), 2u);
}

TEST_F(Collide, IsCollidedWithComparesSolidPixelsWhereTheyStand)
{
    const auto diagonal = [](int32_t x, int32_t y) { return x == y; };
    TProbe* a = shelf.Place(scene, "a", 0, 0, shelf.Keep(MakePicture(8, 8, diagonal)));
    // below's solid pixels are (i, i + 1) and a's are (i, i), so no pixel is shared.
    TProbe* below = shelf.Place(scene, "below", 0, 1, shelf.Keep(MakePicture(8, 8, diagonal)));
    // along's solid pixels are (3 + i, 3 + i), which meet a's diagonal from (3, 3) to (7, 7).
    TProbe* along = shelf.Place(scene, "along", 3, 3, shelf.Keep(MakePicture(8, 8, diagonal)));
    EXPECT_FALSE(a->IsCollidedWith(below)) << "parallel diagonals one row apart never meet";
    EXPECT_TRUE(a->IsCollidedWith(along));
    EXPECT_FALSE(a->IsCollidedWith(nullptr));
    // Visibility is not looked at, and nobody hears of it.
    along->FEnabled = false;
    EXPECT_TRUE(a->IsCollidedWith(along));
    EXPECT_TRUE(along->Hits.empty());
    // CheckCollideWith skips an object with FEnabled off, which IsCollidedWith does not.
    EXPECT_EQ(a->CheckCollideWith(along, 0, 0), 0) << "the move test skips invisible objects";
}

TEST_F(Collide, NonFinitePositionsAndHugeSizesEndQuickly)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    TProbe* b = Solid("b", 0, 0);
    struct TCase {
        float x, y;
    };
    const TCase cases[] = {{nan, 0}, {0, nan}, {inf, 0}, {-inf, -inf}, {3e9f, 3e9f}, {-3e9f, 0}};
    for (const TCase& c : cases) {
        TProbe* a = Solid("a", 0, 0);
        // Fx and Fy are written directly, not through SetPosition, which would run the move test;
        // UpdateLocalRect then rebuilds the object's rectangle from them.
        a->Fx = c.x;
        a->Fy = c.y;
        a->UpdateLocalRect();
        EXPECT_EQ(a->CheckCollideWith(b, 0, 0), 0) << c.x << "," << c.y;
        EXPECT_FALSE(a->IsCollidedWith(b));
        // A NaN offset in the move test must also return no edges.
        EXPECT_EQ(a->CheckCollideWith(b, double(nan), 1), 0);
        EXPECT_FALSE(a->PtInObject(1, 1));
        EXPECT_FALSE(b->IsCollidedWith(a));
        scene.DeleteThis(a);
        scene.FreeMarkedObjects();
    }
    // Two host areas of enormous size meet at their first pixel.
    TProbe* h1 = shelf.Place(scene, "h1", -1e9f, -1e9f, nullptr, 2000000000, 2000000000);
    TProbe* h2 = shelf.Place(scene, "h2", 0, 0, nullptr, 2000000000, 2000000000);
    h1->FStyle = 255;
    h2->FStyle = 255;
    // h1 reaches from -1e9 to about 1e9, which covers (0, 0), h2's first pixel, even with sizes
    // near the 32-bit limit.
    EXPECT_TRUE(h1->IsCollidedWith(h2));
}

} // namespace mirelo
