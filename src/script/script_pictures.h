#pragma once

// Pictures that scripts make (SCALEDIB, SCALEDIBID, DIBFROMLIB,
// CREATEDIBFROMTEXT) and hold in variables until FreeDib.
//
// A script picture travels through formulas and variables like any other
// object: as a weak reference (TVXObjRef) to a small object that carries the
// picture. The scene's handle table owns every such object; FreeDib, emptying
// the scene or freeing it frees them, and every reference a script still
// holds reads as "no object" from then on. Pictures never enter the scene's
// object list and are never stored.
//
// One scene's scripts hold at most kMaxScriptPictures pictures taking at most
// kMaxScriptPictureBytes together; a picture beyond that is refused with a log
// line, and the function that made it gives no object.

#include "engine/vx_obj_base.h"
#include "graphics/picture_budget.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TDibObject;

class TVXScriptPicture final : public TVXObjBase {
public:
    explicit TVXScriptPicture(std::unique_ptr<TDibObject> picture);
    ~TVXScriptPicture() override;

    TDibObject& Picture() const { return *FPicture; }

private:
    std::unique_ptr<TDibObject> FPicture;
};

// The picture an object reference carries, or null.
TDibObject* ScriptPictureOf(const TVXObjBase* obj);

class TScriptPictures {
public:
    TScriptPictures();
    ~TScriptPictures();
    TScriptPictures(const TScriptPictures&) = delete;
    TScriptPictures& operator=(const TScriptPictures&) = delete;

    // Takes the picture and gives the object scripts hold it by; null (and
    // the picture freed) when it is null or passes the limits.
    TVXObjBase* Adopt(std::unique_ptr<TDibObject> picture);
    // Frees a picture this list holds; false for any other object.
    bool Free(const TVXObjBase* obj);
    // Whether a w x h picture would be taken now (asked before making one).
    bool CanTake(int64_t w, int64_t h) const;
    void Clear();
    int32_t Count() const { return int32_t(FList.size()); }
    int64_t BytesUsed() const { return FBudget.Used(); }

private:
    struct TEntry {
        std::unique_ptr<TVXScriptPicture> FObject;
        // The size the budget counted.
        int64_t FWidth = 0;
        int64_t FHeight = 0;
    };
    std::vector<TEntry> FList;
    TPictureBudget FBudget;
};

} // namespace mirelo
