#pragma once

// TVXObjStars (kind 22): a field of small pictures, the stars, that travel
// across the object's rectangle horizontally or vertically at their own
// speeds, are reborn at the entry side when they leave, twinkle by growing and
// shrinking, fade, wave along sine lines, slant by an angle and can keep bands
// by size (perspective). The star picture is the engine's star recoloured to
// Color, or, with UseImage, scene pictures chosen at random per star and per
// rebirth. With Ending set (code Pausing), leaving stars die instead; when the
// last one is gone the End script runs, once.
//
// The stars come in up to ten groups of rising size: from MinScale upwards in
// steps of 0.05, each star twinkling between half its size and its size. A
// field holds 5..200 stars; they are drawn clipped to the field's rectangle.
//
// Stars name their scene picture by its index, never by a pointer, so a
// picture entry that is freed or replaced cannot leave a star pointing at it.
// The kind uses no scene picture of its own and adds no data to the object
// record: its settings travel in the property text. Randomness comes from the
// platform's random source.

#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TVXObjStars;

// One star: its position is the top-left of its picture before the wave and
// the slant are applied.
struct TStar {
    // The wave's origin: the position at birth.
    float X0 = 0;
    float Y0 = 0;
    // The star's picture: -1 the field's star picture, else a scene picture
    // index; none until one is given.
    int32_t FDibIndex = -1;
    bool FHasDib = false;
    int32_t FFrameCount = 0;
    int32_t FFrame = 0;
    int32_t FTickCount = 0;
    int32_t FTimeCount = 0;
    float FCurrentSpeed = 0;
    float FCurrentOpacity = 1;
    float FDeltaTrans = 0;
    bool FDied = false;
    float X = 0;
    float Y = 0;
    float FScale = 1;
    float FMinScale = 0.1f;
    float FMaxScale = 1;
    float ds = 0;
};

class TVXObjStars : public TVXObjBase {
public:
    static constexpr int16_t MinStars = 5;
    static constexpr int16_t MaxStars = 200;

    TVXObjStars();
    ~TVXObjStars() override;
    // The descriptor of kind 22 for the kind table.
    static TVXKindInfo KindInfo();

    // ---- Overridden operations ----
    const TVXPropertyTable& PropertyTable() const override;
    void SizeChanged() override;
    void CopyFrom(const TVXObjBase& source) override;
    // Orientation into 0..1, the star picture recoloured, the stars built.
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;
    void BeforePlay() override;
    // The stars built again.
    void Changed() override;
    // Every star loses its picture; the next frame builds the stars again.
    void SetNullImage() override;
    void ValidateID(TDibObject* picture, uint16_t id) override;
    void ValidateDibID(TDibObject* picture, uint16_t id) override;

    // ---- Setters ----
    void SetNumStar(int32_t n);
    void SetMinScale(float value);
    void SetMaxScale(float value);
    void SetColor(uint32_t color);
    void SetSparkle(bool value);
    void SetUseImage(bool value);
    // Comma-separated scene picture indexes; those that are no numbers or
    // outside the scene's picture list are dropped.
    void SetImageList(const QString& text);
    void SetFrameDelay(int32_t value);
    void SetFrequency(float value);
    void SetAmplify(float value);
    // Turning it off builds the stars again.
    void SetEnding(bool value);

    // ---- Stars ----
    const std::vector<TStar>& Stars() const { return FStars; }
    std::vector<TStar>& Stars() { return FStars; }
    const std::vector<int32_t>& ImageIndexes() const { return FImageList; }
    // The field's own star picture (the engine's star in Color).
    const TDibObject* StarDib() const { return FStarDib.get(); }
    // The picture a star shows: the field's star picture, or its scene
    // picture (the field's when the scene has none); none without one.
    const TDibObject* PictureOf(const TStar& star);
    void BuildStars();
    void RecolourStar();
    // Travel is horizontal (orientation 0) or vertical.
    bool Horizontal() const { return FOrient == 0; }

    bool FUseImages = false;
    QString FImagesText;
    uint32_t FColor = 0x00FFFFFF;
    int16_t FNumStar = 100;
    float FMinScale = 0.1f;
    float FMaxScale = 1;
    int16_t FOrient = 0;
    float FSpeed = 6;
    bool FSparkle = true;
    bool FVariousOpacity = true;
    bool FVariousSpeed = false;
    int32_t FFrameDelay = 1;
    bool FTurbulent = false;
    float FAmplifier = 10;
    float FFreq = 8;
    float FAngle = 0;
    bool FFading = false;
    bool FPerspective = false;
    bool FNearEnd = true;
    bool FStartEmpty = false;
    bool FEnding = false;

private:
    // The picture index for a new star or a rebirth (-1: the field's star).
    int32_t PickStarPicture();
    void SetStarDib(TStar& star, int32_t index);
    void PlaceInside(TStar& star);
    void PlaceInPerspective(TStar& star);
    void Rebirth(TStar& star);
    void MoveStar(TStar& star);
    void JitterSpeed(TStar& star);
    void DrawStar(TVXDibContext& context, TStar& star);
    // The field's length along the travel axis; the opacity a star loses a
    // frame while fading, for its speed.
    float FadeRate(float speed) const;

    std::unique_ptr<TDibObject> FStarDib;
    std::vector<int32_t> FImageList;
    std::vector<TStar> FStars;
};

} // namespace mirelo
