#pragma once

// TVXObjTracker (kind 34): the image map (exercise/tracker.h) in a scene: a
// picture whose named regions react to taps and light up while a sound plays.
// A tap on a region runs the object's user script (shown as "OnHotrack") with
// $DataID (the region's name read as a number, 0 when it is none) and
// $DataText (its name); SoundPos (321), fed with the playing sound's position,
// lights the regions of the sentence being read.
//
// Record: after the record every object writes, a u32 size and that many
// bytes of tracker data (version 2, lossless pictures); 0 without a picture.
// While the object is hidden its pictures are freed and, when it is shown
// again, read once more from the scene file - only inside that recorded
// window, and only while the data is still the record's (data given later by
// scripts, copies or files is kept in memory instead).
//
// User-interface thread only.

#include "engine/kind_services.h"
#include "engine/vx_factory.h"
#include "exercise/exercise_model.h"
#include "objects/exercise/vx_exercise.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

namespace mirelo {

class TODFObj;
class TTrackerItem;
class TTrackerModel;
class TWaveSentence;

class TVXObjTracker : public TVXObjExercise, public IVXTrackerKind {
public:
    TVXObjTracker();
    ~TVXObjTracker() override;
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void SetVisible(bool value) override;
    void CopyFrom(const TVXObjBase& source) override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void Write(TStream& stream) const override;
    void BeforePlay() override;
    void VScroll(int32_t dy) override;
    void HScroll(int32_t dx) override;
    bool MouseMove(float x, float y) override;
    bool MouseDown(float x, float y) override;
    bool MouseUp(float x, float y, TMouseGestureInfo& gesture) override;
    bool MouseWheel(int32_t delta, float x, float y) override;
    std::unique_ptr<TExerciseModel> CreateModel() override;
    void OriginChanged() override;

    TTrackerModel& Tracker() const;
    // Loads a data block (an empty one clears); true when it loaded. The data
    // is no longer the record's.
    bool SetDataBuffer(const QByteArray& data);
    QByteArray GetDataBuffer() const;
    void Clear();
    void SaveToFile(const QString& fileName) const;
    bool LoadFromFile(const QString& fileName);
    bool LoadFromODFMemo(TODFObj* table, const QString& field, int32_t recNo);
    void SetImage(const TDibObject* picture) override;
    void EnableItem(const QString& name, bool enabled) override;
    TTrackerItem* GetItem(int32_t index) const;
    // Code 321: the sentence heard at that position (ms) lights up once; a
    // negative position clears the selection.
    void SetSoundPos(int32_t position);
    void SetUseFrameRegion(bool value);

    // A tap on a region: its rectangle and name.
    TTrackerTrackingEvent FOnHottrack;
    bool AutoReleaseImage = true;
    bool FFrameRegion = false;
    uint32_t FDataSize = 0;
    // Where the record's data begins: in the record's stream, then (once
    // playing) in the scene file.
    int64_t FDataPosition = 0;

private:
    // After a new block: scroll bar, sentences, the picture across the axis.
    void DataLoaded();
    void PlaceTrackerScrollbar();
    // The pictures of the record read again from the scene file.
    void ReloadImages();
    bool DeliverTap(TTrackerItem* item);

    TSentenceListPtr FSents;
    TWaveSentence* FCurrSent = nullptr;
    // The data is the record's and FDataPosition addresses the scene file.
    bool FDataInRecord = false;
    bool FDataPositionInFile = false;
};

} // namespace mirelo
