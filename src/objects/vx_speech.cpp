/*
 * Runs one utterance at a time through the phase FPhase. SetActive, SetInfo and SetLanguage start
 * or stop it. SpeakText starts a synthesis job (Synthesizing), and Synthesized, on the job's
 * completion, plays the job's PCM as WAV through the scene's sound manager (Sounding). The
 * utterance ends through SoundEnded, StopSpeaking or a failure, each calling ReportEnd once. Drop
 * ends it silently, with FDropping making the sound manager's stop report vanish. RetireJob keeps
 * cancelled, still-running jobs in FRetiredJobs until their own completion removes them.
 */
#include "objects/vx_speech.h"

#include "engine/property_codes.h"
#include "engine/scene_monitor.h"
#include "engine/sound_manager.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "platform/speech.h"
#include "script/formula_fn_text.h"

#include <algorithm>
#include <optional>

namespace mirelo {

namespace {

bool IsQuote(QChar c)
{
    switch (c.unicode()) {
    case u'\'': case u'"': case 0x2018: case 0x2019: case 0x201B: case 0x201C: case 0x201D:
        return true;
    default:
        return false;
    }
}

} // namespace

QString CleanSpeechText(const QString& text)
{
    QString s = TrimControls(text);
    qsizetype begin = 0;
    // Only the start loses blanks as well as quotes. For example, `'Mr. Smith'` becomes `Mr Smith`
    // after the replacements below.
    while (begin < s.size() && (s[begin] == u' ' || IsQuote(s[begin])))
        ++begin;
    qsizetype end = s.size();
    // The `end > begin` bound stops a text made only of quotes from crossing the start; such a
    // text ends up empty.
    while (end > begin && IsQuote(s[end - 1]))
        --end;
    s = s.mid(begin, end - begin);
    s.replace(QStringLiteral("Mr. "), QStringLiteral("Mr "));
    s.replace(QStringLiteral("Mrs. "), QStringLiteral("Mrs "));
    s.replace(QStringLiteral("Ms. "), QStringLiteral("Ms "));
    // This runs after the end trim, so only inner U+2019 characters (as in "don’t") are left to
    // become apostrophes.
    s.replace(QChar(0x2019), QChar(u'\''));
    return s;
}

TVXObjSpeech::TVXObjSpeech()
{
    FStyle = kind::Speech;
    FID = -1;
    FActive = false;
}

TVXObjSpeech::~TVXObjSpeech() = default;

// Lang is the one line of the property text; the identifier is not stored.
// Playing is listed under code 374 and answers 373 as well, the code scripts
// reach by that name.
const TVXPropertyTable& TVXObjSpeech::PropertyTable() const
{
    using K = TVXObjSpeech;
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FSoundID>(pcIdentifier),
        Prop<&K::FLanguage>(pcLanguage, u"Lang").Set<&K::SetLanguage>(),
        Prop(pcText).Get<&K::Info>().Set<&K::SetInfo>(),
        Prop(pcReady).Get<&K::Playing>().ReadOnly(),
        Prop(pcPlaying).Get<&K::Playing>().ReadOnly().Unlisted(),
    });
    return table;
}

void TVXObjSpeech::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    FStyle = kind::Speech;
    FActive = false;
    FVoiceLanguage = FLanguage;
}

void TVXObjSpeech::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjBase::ReadFromStream(stream, version);
    FStyle = kind::Speech;
    FID = -1;
    FActive = false;
    // The voice language is taken after the base read, so it is the language just read, not any
    // set later.
    FVoiceLanguage = FLanguage;
}

void TVXObjSpeech::SetActive(bool value)
{
    // Setting the same value is a no-op, so activating an active object neither restarts speaking
    // nor reports an end.
    if (value == FActive)
        return;
    FActive = value;
    if (value)
        SpeakText();
    else
        StopSpeaking();
}

void TVXObjSpeech::SetInfo(const QString& value)
{
    if (value == FTextID)
        return;
    // Stored first, so that the end's script sees the new text.
    FTextID = value;
    // With nothing in progress, StopSpeaking returns at once, so a text change while silent
    // reports nothing.
    StopSpeaking();
}

void TVXObjSpeech::SetLanguage(const QString& value)
{
    if (value == FLanguage)
        return;
    FLanguage = value;
    StopSpeaking();
}

void TVXObjSpeech::SpeakText()
{
    const QString text = TrimControls(FTextID);
    // FActive is already false here, so Action will not report an end for a blank text either.
    if (text.isEmpty()) {
        FActive = false;
        return;
    }
    // Any leftover utterance ends silently before the new job replaces FJob.
    Drop();
    FJob = std::make_unique<platform::TSpeechJob>();
    FJob->OnDone = [this] { Synthesized(); };
    // A missing voice or a failed start still ends in one OnSoundEnd, with FActive left false.
    if (!platform::SpeechEngine()->Available(FVoiceLanguage) || !FJob->Start(CleanSpeechText(text), FVoiceLanguage)) {
        ReportEnd();
        return;
    }
    // The phase changes only after a successful start, so Playing reads 0 until then.
    FPhase = TPhase::Synthesizing;
}

void TVXObjSpeech::StopSpeaking()
{
    switch (FPhase) {
    case TPhase::Idle:
        return;
    case TPhase::Synthesizing:
        RetireJob();
        ReportEnd();
        return;
    case TPhase::Sounding:
        // The sound manager reports the stop (SoundEnded), which ends the
        // utterance; one that does not is answered here.
        if (FParent)
            FParent->SoundManager().Stop(this, FPlayingID);
        // Stop usually reaches SoundEnded, which calls ReportEnd and sets Idle. This check keeps
        // the report from being made twice.
        if (FPhase == TPhase::Sounding)
            ReportEnd();
        return;
    }
}

void TVXObjSpeech::Synthesized()
{
    std::optional<TSceneLock> lock;
    if (FParent)
        lock.emplace(FParent->Monitor());
    // A completion that arrives after the utterance was stopped or dropped finds a phase other
    // than Synthesizing and is ignored.
    if (FPhase != TPhase::Synthesizing)
        return;
    const QByteArray wav = FJob->Ok() ? FJob->TakePcm().ToWav() : QByteArray();
    if (wav.isEmpty() || !FParent) {
        ReportEnd();
        return;
    }
    FPhase = TPhase::Sounding;
    // The identifier is captured, so the later Stop targets the sound that actually plays even if
    // FSoundID changes.
    FPlayingID = FSoundID;
    FStartingSound = true;
    const bool started = FParent->SoundManager().Play(wav, this, FPlayingID, false);
    FStartingSound = false;
    // When Play fails and no report came while it ran, the end is reported here.
    if (!started && FPhase == TPhase::Sounding)
        ReportEnd();
}

void TVXObjSpeech::SoundEnded(int32_t soundId)
{
    if (FPhase == TPhase::Sounding && !FStartingSound && !FDropping) {
        ReportEnd();
        return;
    }
    // A stop that drops the utterance, or another sound of this object.
    if (!FDropping)
        TVXObjBase::SoundEnded(soundId);
}

void TVXObjSpeech::Action(TVXDibContext& context)
{
    TVXObjBase::Action(context);
    if (FActive && FPhase == TPhase::Idle)
        ReportEnd();
}

void TVXObjSpeech::Drop()
{
    // The phase becomes Idle before the stop, so the SoundEnded that Stop causes cannot end the
    // utterance.
    const TPhase phase = std::exchange(FPhase, TPhase::Idle);
    if (phase == TPhase::Synthesizing) {
        RetireJob();
    } else if (phase == TPhase::Sounding && FParent) {
        FDropping = true;
        FParent->SoundManager().Stop(this, FPlayingID);
        FDropping = false;
    }
}

void TVXObjSpeech::ReportEnd()
{
    // The state is reset before the event, so an OnSoundEnd script sees Playing 0 and may make the
    // object active again.
    FPhase = TPhase::Idle;
    FActive = false;
    FSounding = false;
    TVXObjBase::SoundEnded(FSoundID);
}

void TVXObjSpeech::RetireJob()
{
    if (!FJob)
        return;
    if (!FJob->Running()) {
        FJob.reset();
        return;
    }
    FJob->Cancel();
    // Too many still ending: the oldest is waited for.
    if (FRetiredJobs.size() >= kMaxRetiredJobs)
        FRetiredJobs.erase(FRetiredJobs.begin());
    platform::TSpeechJob* job = FJob.get();
    // The completion no longer reaches Synthesized. It only removes this job, found by its
    // pointer, because FJob is moved out next.
    FJob->OnDone = [this, job] {
        std::erase_if(FRetiredJobs, [job](const auto& retired) { return retired.get() == job; });
    };
    FRetiredJobs.push_back(std::move(FJob));
}

TVXKindInfo TVXObjSpeech::KindInfo()
{
    return VXKinds::KindOf<TVXObjSpeech>(kind::Speech, QStringLiteral("TVXObjSpeech"), {.NoScenePicture = true});
}

} // namespace mirelo
