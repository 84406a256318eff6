#pragma once

// Pictures a scene object makes for itself (a label's text buffer, a bar's
// drawn track, thumb and knob) and the atlases of a bitmap font it loads.
//
// Their sizes come from content (an object's width and height, a bar's Max),
// so each is held within one picture's limits and counted against its scene's
// running total (TVXScene::ObjectPictures) for as long as it lives. A picture
// that would pass either is not made: the object then draws without it, and
// one log line per holder says so. Objects without a scene (being built, in
// tests) meet only the limits of one picture.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace mirelo {

class TDibObject;
class TPictureBudget;
class TVXScene;

// What a holder has taken from its scene's total; given back when it is reset
// or destroyed (the budget lives on with the holder, whatever happens to the
// scene).
class TObjectPictureShare {
public:
    TObjectPictureShare() = default;
    ~TObjectPictureShare() { Release(); }
    TObjectPictureShare(const TObjectPictureShare&) = delete;
    TObjectPictureShare& operator=(const TObjectPictureShare&) = delete;

    // Counts a w x h picture of 32-bit pixels against the scene's total (and
    // one picture's limits); false, with nothing counted, when it does not fit.
    // what names the picture in the one log line of a refusal.
    bool Take(TVXScene* scene, int64_t w, int64_t h, const char* what);
    // Gives back everything taken.
    void Release();

private:
    std::shared_ptr<TPictureBudget> FBudget;
    std::vector<std::pair<int64_t, int64_t>> FTaken;
    bool FLogged = false;
};

// One picture the object owns, with an alpha plane, counted while held.
class TOwnPicture {
public:
    TOwnPicture();
    ~TOwnPicture();
    TOwnPicture(const TOwnPicture&) = delete;
    TOwnPicture& operator=(const TOwnPicture&) = delete;

    // Replaces the picture held by a new, transparent w x h one; none (and the
    // old one gone) when a side is not above 0 or the size does not fit.
    TDibObject* Make(TVXScene* scene, int32_t w, int32_t h, const char* what);
    // Replaces the picture held by an empty one (0 x 0, nothing counted): the
    // object has a picture, with nothing to show.
    TDibObject* MakeEmpty();
    void Reset();
    TDibObject* Get() const { return FDib.get(); }
    explicit operator bool() const { return FDib != nullptr; }

private:
    std::unique_ptr<TDibObject> FDib;
    TObjectPictureShare FShare;
};

} // namespace mirelo
