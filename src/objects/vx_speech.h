#pragma once

// TVXObjSpeech (kind 62): reads its text (the base object's Text) aloud in
// English or Vietnamese. A script starts it by making it active and stops it
// by making it inactive; when the speaking ends, however it ends, OnSoundEnd
// (9) runs once with the object's Identifier, as for a sound the scene played.
// It draws nothing and takes no pointer input.
//
// Speaking: the text, cleaned (CleanSpeechText), is synthesised by the
// process's speech engine (platform/speech.h) on a worker thread, and its PCM
// plays through the scene's sound manager as a sound of this object with the
// Identifier, so pausing, stopping and the end report work as for any sound.
// The voice is the one of the language the object was created, cloned or read
// with; a Language set by a script afterwards is stored (and saved) but reaches
// only an object made from it later. Without an engine or a voice for the
// language the object reports the end at once (the engine logs that once).
//
// One utterance at a time, each ending in exactly one OnSoundEnd: when its
// sound has played, when a script makes the object inactive, changes its Text
// or Language, or stops the object's sounds, and when nothing could be said.
// A blank text only makes the object inactive, without a report. Playing (and
// Ready, the code the name table gives "Playing" of this object) reads 1 from
// the start of an utterance to its end.
//
// Threads: everything runs on the user-interface thread; the synthesis's end
// arrives there as a posted message and is handled under the scene's monitor.
// Destroying the object cancels and joins its synthesis.
//
// The kind adds the property-text line "Lang:" and nothing to the object
// record; it is always read, cloned and made inactive.

#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

namespace platform {
class TSpeechJob;
} // namespace platform

// The text as the voice gets it: characters up to code 32 cut from both ends,
// then blanks, apostrophes, quotation marks and the curly quotes U+2018,
// U+2019, U+201B, U+201C, U+201D from the start and the same quotes (not
// blanks) from the end; "Mr. ", "Mrs. " and "Ms. " lose their full stop (the
// voice would end a sentence there), and U+2019 becomes an apostrophe.
QString CleanSpeechText(const QString& text);

class TVXObjSpeech : public TVXObjBase {
public:
    inline static const QString DefaultLanguage = QStringLiteral("en-US");

    TVXObjSpeech();
    ~TVXObjSpeech() override;
    // The descriptor of kind 62 for the kind table.
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    // Base copy; the clone is inactive and speaks in the source's language.
    void CopyFrom(const TVXObjBase& source) override;
    // The base record; the object is inactive and speaks in the language read.
    void ReadFromStream(TStream& stream, uint32_t version) override;
    // true speaks the text, false stops speaking.
    void SetActive(bool value) override;
    // A different text stops speaking (the end is reported); speaking does
    // not start again by itself.
    void SetInfo(const QString& value) override;
    void SoundEnded(int32_t soundId) override;
    // An active object with nothing in progress (made active without
    // speaking) becomes inactive and reports the end.
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override { (void)context; }
    bool MouseMove(float, float) override { return false; }
    bool MouseDown(float, float) override { return false; }
    bool MouseUp(float, float, TMouseGestureInfo&) override { return false; }

    // A different language stops speaking (the end is reported) and is stored.
    void SetLanguage(const QString& value);
    bool Playing() const { return FPhase != TPhase::Idle; }
    // The language the voice is chosen by.
    const QString& VoiceLanguage() const { return FVoiceLanguage; }

    // Reported with the sound end; not stored.
    int32_t FSoundID = 0;
    QString FLanguage = DefaultLanguage;

private:
    enum class TPhase : uint8_t { Idle, Synthesizing, Sounding };

    void SpeakText();
    void StopSpeaking();
    // The synthesis is over: its sound starts, or the end is reported.
    void Synthesized();
    // Ends the utterance in progress without a report.
    void Drop();
    // Ends the utterance: inactive, then OnSoundEnd with the identifier.
    void ReportEnd();
    // Cancels the running synthesis and lets it end on its own.
    void RetireJob();

    TPhase FPhase = TPhase::Idle;
    QString FVoiceLanguage = DefaultLanguage;
    // The event id the sound plays under.
    int32_t FPlayingID = 0;
    // Set while the sound manager starts the sound or stops it silently: what
    // it reports then is not the end of the utterance.
    bool FStartingSound = false;
    bool FDropping = false;
    std::unique_ptr<platform::TSpeechJob> FJob;
    // Cancelled syntheses that have not ended yet (at most kMaxRetiredJobs).
    std::vector<std::unique_ptr<platform::TSpeechJob>> FRetiredJobs;
    static constexpr size_t kMaxRetiredJobs = 4;
};

} // namespace mirelo
