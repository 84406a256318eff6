#pragma once

// TVXObjKeyControl (kind 61): an on-screen key pad. It shows its picture and
// holds key regions, rectangles of its own pixels each bound to one of the
// scene's virtual keys 1 to 5 (Left, Right, Up, Down, Space). Pressing a
// region holds that key down in the scene exactly as the keyboard would
// (the press lands at the next frame); sliding onto another region releases
// the first key at once and holds the other from the next frame; releasing
// lets the key go. Every press lands once, however short: the scene's next
// key pass sees a landed key down even when it was let go before that pass,
// and a key let go before its frame still lands then as a tap. A key pad in
// the sub scene drives the main scene's keys.
//
// Property text: one "Region:" line per region, "left,top,right,bottom" TAB
// key. No script properties of its own; no bytes beyond the base record.

#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"
#include "platform/types.h"

#include <cstdint>
#include <vector>

namespace mirelo {

struct TKeyRegionInfo {
    TRect kriRect; // object pixels; left and top inside, right and bottom outside
    int32_t kriKey = 0;
    // The "Region:" value.
    QString ToString() const;
};

class TVXObjKeyControl : public TVXObjBase {
public:
    // Regions one key pad keeps (further "Region:" lines are dropped).
    static constexpr size_t kMaxRegions = 256;

    TVXObjKeyControl();
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void CopyFrom(const TVXObjBase& source) override;
    void BeforePlay() override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;
    void SetVisible(bool value) override;
    bool MouseDown(float x, float y) override;
    bool MouseMove(float x, float y) override;
    bool MouseUp(float x, float y, TMouseGestureInfo& gesture) override;
    // The whole rectangle counts, not the picture's pixels.
    bool PtInObject(float x, float y) override;
    bool IsSolidAt(float x, float y) override;

    // The first region holding the scene point, -1 when none.
    int32_t RegionAt(float x, float y) const;
    // Holds the key of the region at the scene point; nothing off the regions.
    void PressAt(float x, float y);
    // Releases the current key at once and queues k for the next frame; a
    // queued key that had not landed yet stays queued as a tap.
    void SetCurrentKey(int32_t k);
    void AddRegion(const QString& value);

    const std::vector<TKeyRegionInfo>& Regions() const { return FRegions; }
    int32_t CurrentKey() const { return FCurrentKey; }
    int32_t NextKey() const { return FNextKey; }
    // Keys let go before their frame, waiting to land as taps (bit k - 1).
    uint32_t QueuedTaps() const { return FQueuedTaps; }

private:
    // The scene whose keys the pad drives, none when it has no scene.
    TVXScene* KeyScene() const;
    void SetKey(int32_t key, bool down);
    static void WriteRegionLines(const TVXObjKeyControl& obj, QString& text);

    std::vector<TKeyRegionInfo> FRegions;
    int32_t FCurrentKey = 0;
    int32_t FNextKey = 0;
    uint32_t FQueuedTaps = 0;
};

} // namespace mirelo
