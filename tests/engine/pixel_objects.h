#pragma once

// Objects with tiny pictures for the collision, drag and pointer tests: a
// picture is made with TDibObject::SetSize and pixel writes (opaque where a
// predicate says so, transparent elsewhere), and a stand-in group answers its
// members through GetObjectList.

#include "engine/testing/test_kind.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"

#include <functional>
#include <memory>
#include <vector>

namespace mirelo::testing {

// A w x h picture, opaque white where solid(x, y), transparent elsewhere.
inline std::unique_ptr<TDibObject> MakePicture(int32_t w, int32_t h, const std::function<bool(int32_t, int32_t)>& solid)
{
    auto dib = std::make_unique<TDibObject>(true);
    dib->SetSize(w, h);
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = dib->Image()->ScanLine(y);
        for (int32_t x = 0; x < w; ++x)
            row[x] = solid(x, y) ? 0xFFFFFFFFu : 0u;
    }
    dib->CreateAlphaBuffer();
    return dib;
}

inline std::unique_ptr<TDibObject> SolidPicture(int32_t w, int32_t h)
{
    return MakePicture(w, h, [](int32_t, int32_t) { return true; });
}

// A test object that records the collisions reported to it before running the
// base reaction (the Collide event).
class TProbe : public TTestKind {
public:
    struct THit {
        TVXObjBase* Other = nullptr;
        TCollideEdges Edges = 0;
    };
    std::vector<THit> Hits;

    void CollideAction(TVXObjBase* other, TCollideEdges edges) override
    {
        Hits.push_back({other, edges});
        TTestKind::CollideAction(other, edges);
    }
};

// Stands in for a group: its members are reached through GetObjectList.
class TMemberHolder : public TTestKind {
public:
    TVXObjList* GetObjectList() override { return &Members; }
    TVXObjList Members;
};

// Owns the pictures of a test and places objects with them in a scene.
class TPictureShelf {
public:
    TDibObject* Keep(std::unique_ptr<TDibObject> dib)
    {
        FPictures.push_back(std::move(dib));
        return FPictures.back().get();
    }

    // A probe named name at (x, y) showing the picture (none: no picture,
    // size w x h).
    template<typename T = TProbe>
    T* Place(TVXScene& scene, const QString& name, float x, float y, TDibObject* dib, int32_t w = 0, int32_t h = 0)
    {
        auto obj = std::make_unique<T>();
        obj->FName = name;
        if (dib)
            obj->SetExternalDib(dib);
        else
            obj->SetSize(w, h);
        obj->SetPosition(x, y);
        obj->UpdateLocalRect();
        return static_cast<T*>(scene.AddObject(std::move(obj)));
    }

private:
    std::vector<std::unique_ptr<TDibObject>> FPictures;
};

} // namespace mirelo::testing
