#pragma once

// TVXObjSoundPlayer (kind 45): a player of one sound stream of its own, apart
// from the scene's sound queue. The sound comes from a file beside the scene
// ("Filename:"), a scene sound entry ("SoundName:", which wins), a memo field
// of a table or a file a script names. Switching the object on opens the
// source and plays it (the range PlayFrom..PlayTo in milliseconds when one is
// set); switching it off stops it. Position cues ("Record:" lines) are small
// scripts that run once each when playback passes their millisecond.
//
// The stream runs on the audio output of the scene's sound manager
// (TVXSoundManager::AudioBackend); positions there are bytes of the decoded
// PCM, so cues fire at the same place whatever the file's format. Without an
// output the player never becomes ready.
//
// The object is polled, never called back: every 10th action pass (300 ms at
// the player's frame) it reads the position, ends a range, notices the end of
// the sound and fires at most one cue. "OnStopped" fires once per stop.
//
// The kind adds no bytes to the object record; its three custom events are
// stored under event codes 101 to 103. It has no picture and draws nothing.

#include "engine/kind_services.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"
#include "platform/audio.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

// One position cue.
struct TVXSoundPosItem {
    int64_t Position = 0; // milliseconds
    QString OnPosition;   // script source, lines joined with CR LF
    std::unique_ptr<TMacroList> macroPosition;
};

class TVXObjSoundPlayer : public TVXObjBase, public IVXSoundPlayerKind {
public:
    // Custom event indexes.
    static constexpr int32_t kOnPlay = 1;
    static constexpr int32_t kOnStopped = 2;
    static constexpr int32_t kOnPosChanged = 3;
    // Action calls between two playback checks.
    static constexpr int32_t kCheckEvery = 10;
    // Cues one object keeps (further "Record:" lines are dropped).
    static constexpr size_t kMaxCues = 10000;
    // The largest sound file or memo the player reads.
    static constexpr int64_t kMaxSoundBytes = int64_t(256) * 1024 * 1024;

    TVXObjSoundPlayer();
    // Frees the stream without events.
    ~TVXObjSoundPlayer() override;
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void CopyFrom(const TVXObjBase& source) override;
    // The base record, then the cues sorted by position.
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void BeforePlay() override;
    void Action(TVXDibContext& context) override;
    void SetActive(bool value) override;
    void Pause() override;
    void Resume() override;

    uint16_t GetCustomMacroCount() const override { return 3; }
    TMacroList* GetCustomMacroIndex(int32_t index) const override;
    QString GetCustomMacroName(int32_t index) const override;
    QString GetCustomMacroPrototype(int32_t index) const override;
    bool SetCustomMacro(int32_t index, std::unique_ptr<TMacroList> list) override;
    void ClearMacros() override;

    // Opens a sound file (a full path; callers resolve content names) as the
    // stream; true on success. A missing file keeps the ready flag as it was.
    bool OpenFromFile(const QString& fileName) override;
    // Opens a whole sound file held in memory (the output keeps its own copy).
    bool OpenFromMemory(const QByteArray& data);
    bool LoadFromODFMemo(TODFObj* table, const QString& field) override;
    // Opens the sound entry named SoundName, else the file Filename beside
    // the scene.
    void OpenSound();
    void Play();
    void Stop() override;
    void Close() override;

    // Playback position in milliseconds (0 when not ready); setting it while
    // ready moves the stream, with a log line when the output refuses.
    int64_t Position() const;
    void SetPosition(double milliseconds);
    // Range ends in milliseconds, each kept within the length; ignored while
    // not ready.
    void SetStartPos(double milliseconds);
    void SetEndPos(double milliseconds);
    // "label:FROM-TO": plays that range (see the .cpp).
    void SetRangeText(const QString& text);
    // Stores the file-name part only.
    void SetFilename(const QString& name);
    void SetPausing(double value);

    bool Ready() const { return FReady; }
    // The output reports the stream active: playing or paused.
    bool Playing() const;
    bool MediaPlaying() const { return FMediaPlaying; }
    bool MediaPausing() const { return FMediaPausing; }
    uint32_t Length() const { return FLength; }
    uint32_t StartPos() const { return FStartPos; }
    uint32_t EndPos() const { return FEndPos; }
    int32_t CurrentCue() const { return FCurrentPos; }
    const std::vector<std::unique_ptr<TVXSoundPosItem>>& PosItems() const { return FPosItems; }
    // Appends a cue (the property-text form: position TAB script).
    void AddCue(const QString& value);

    QString FFilename;
    QString FSoundName;

private:
    platform::TAudioBackend* Backend() const;
    // Frees the stream (no events); the ready flag is left to the caller.
    void FreeStream();
    // The stream's length as the output gives it now.
    void TakeLength();
    // Opens a stream over bytes and takes its length; answers success.
    bool OpenStream(const QByteArray& bytes);
    void FireCustom(int32_t index);
    void FirePosChanged(int64_t position);
    // Stops at a range end or the end of the sound.
    void Finished(bool stopStream);
    void CueStep(int64_t position);
    void SortCues();
    void PrepareCues();
    int64_t BytesToMs(int64_t bytes) const;
    static void WriteCueLines(const TVXObjSoundPlayer& obj, QString& text);

    bool FReady = false;
    platform::TAudioBackend* FStreamBackend = nullptr;
    platform::TAudioHandle sndStream = 0;
    uint32_t FStartPos = 0;
    uint32_t FEndPos = 0;
    uint32_t FLength = 0;
    int64_t FBytesLength = 0;
    bool FMediaPlaying = false;
    bool FMediaPausing = false;
    int32_t FCount = 0;
    QString FCurrentText;
    int32_t FCurrentPos = -1;
    std::array<std::unique_ptr<TMacroList>, 3> FCustom;
    std::vector<std::unique_ptr<TVXSoundPosItem>> FPosItems;
};

} // namespace mirelo
