/*
 * Implements the sound player. It opens one audio stream, from a named scene sound or from a file
 * beside the scene, and plays it whole or between a start and an end position. It reports OnPlay,
 * OnStopped and OnPosChanged through three custom scripts. Cues ("Record:" lines) pair a
 * millisecond position with a script; they are sorted after loading and compiled before play. A
 * cursor, FCurrentPos, walks the cues in order while Action polls the stream every kCheckEvery
 * frames. SetActive is the usual way in: switching on opens the sound when needed, resets the
 * cursor and plays; switching off stops.
 */
#include "objects/vx_sound_player.h"

#include "engine/property_codes.h"
#include "engine/sound_manager.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "engine/vx_sound_entry.h"
#include "engine/vx_types.h"
#include "objects/kind_scripts.h"
#include "objects/object_files.h"
#include "odf/odf_comps.h"
#include "odf/odf_file.h"
#include "platform/arith.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "script/macro_runner.h"
#include "script/script_variables.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

// A cue script is saved on one line, so its CR LF line breaks travel as this character and become
// CR LF again on reading.
const QChar kEsc(27);
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

TVXObjSoundPlayer::TVXObjSoundPlayer()
{
    // The player starts off and holds no stream; FID -1 because the kind has no scene picture.
    FStyle = kind::SoundPlayer;
    FID = -1;
    FActive = false;
}

TVXObjSoundPlayer::~TVXObjSoundPlayer()
{
    // The stream is freed through the backend that created it.
    FreeStream();
}

TVXKindInfo TVXObjSoundPlayer::KindInfo()
{
    return VXKinds::KindOf<TVXObjSoundPlayer>(kind::SoundPlayer, QStringLiteral("TVXObjSoundPlayer"),
                                              {.NoScenePicture = true});
}

const TVXPropertyTable& TVXObjSoundPlayer::PropertyTable() const
{
    using K = TVXObjSoundPlayer;
    // Each Record line read adds one cue, and each cue writes one line back. Position, PlayFrom,
    // PlayTo, Length, Playing, Ready and Pausing have no field of their own: they read and drive
    // the stream through the player.
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FFilename>(pcFilename, u"Filename").Set<&K::SetFilename>().Unlisted(),
        Prop<&K::FSoundName>(pcSoundName, u"SoundName"),
        Prop(0, u"Record").OnRead<[](K& obj, const QString& value) { obj.AddCue(value); }>()
            .OnWriteLines<&K::WriteCueLines>(),
        Prop(pcPosition).Get<&K::Position>().Set<&K::SetPosition>(),
        Prop(pcLength).Get<&K::Length>(),
        Prop(pcPlayFrom).Get<&K::StartPos>().Set<&K::SetStartPos>(),
        Prop(pcPlayTo).Get<&K::EndPos>().Set<&K::SetEndPos>(),
        Prop(pcPlaying).Get<&K::Playing>(),
        Prop(pcReady).Get<&K::Ready>(),
        Prop(pcPausing).Get<&K::MediaPausing>().Set<&K::SetPausing>(),
        Prop(pcText).OnSet<[](K& obj, const TVXSetArgs& a) { obj.SetRangeText(a.Text); }>(),
    }, {pcPosition, pcLength, pcPlayFrom, pcPlayTo, pcPlaying, pcReady, pcPausing, pcText, pcSoundName});
    return table;
}

void TVXObjSoundPlayer::WriteCueLines(const TVXObjSoundPlayer& obj, QString& text)
{
    for (const auto& cue : obj.FPosItems) {
        QString script = cue->OnPosition;
        script.replace(kCrLf, QString(kEsc));
        // E.g. position 1500 with script "A\r\nB" writes Record:1500, a tab, A, the escape
        // character, B and a closing CR.
        text += QStringLiteral("Record:") + QString::number(cue->Position) + u'\t' + script + QChar(13);
    }
}

void TVXObjSoundPlayer::AddCue(const QString& value)
{
    // Records beyond kMaxCues are dropped.
    if (FPosItems.size() >= kMaxCues)
        return;
    // Tabs become line breaks, so part 0 is the position and part 1 the script; anything after a
    // second tab or line break is lost. E.g. "2500\tPlay" gives position 2500 with script Play,
    // and a position that does not parse gives 0.
    const QStringList lines = QString(value).replace(u'\t', u'\n').split(u'\n');
    auto cue = std::make_unique<TVXSoundPosItem>();
    bool ok = false;
    cue->Position = lines.value(0).toLongLong(&ok);
    if (!ok)
        cue->Position = 0;
    if (lines.size() > 1)
        cue->OnPosition = QString(lines[1]).replace(kEsc, kCrLf);
    FPosItems.push_back(std::move(cue));
}

// The cue cursor in CueStep needs the cues in position order.
void TVXObjSoundPlayer::SortCues()
{
    // A three-way comparison of the whole positions, stable for equal ones.
    std::stable_sort(FPosItems.begin(), FPosItems.end(),
                     [](const auto& a, const auto& b) { return a->Position < b->Position; });
}

void TVXObjSoundPlayer::PrepareCues()
{
    // Compiles each cue's script against the scene; this runs in BeforePlay, and in CopyFrom
    // outside design mode.
    for (auto& cue : FPosItems)
        cue->macroPosition = CompileKindScript(FParent, this, cue->OnPosition);
}

void TVXObjSoundPlayer::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    FStyle = kind::SoundPlayer;
    FID = -1;
    const auto* other = dynamic_cast<const TVXObjSoundPlayer*>(&source);
    if (!other)
        return;
    // Only positions and script texts are copied; each copy compiles its own scripts.
    for (const auto& cue : other->FPosItems) {
        auto copy = std::make_unique<TVXSoundPosItem>();
        copy->Position = cue->Position;
        copy->OnPosition = cue->OnPosition;
        FPosItems.push_back(std::move(copy));
    }
    if (FParent && !FParent->Designing)
        PrepareCues();
}

void TVXObjSoundPlayer::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjBase::ReadFromStream(stream, version);
    // Cues from the file may come in any order, so they are sorted once after loading.
    SortCues();
}

void TVXObjSoundPlayer::BeforePlay()
{
    TVXObjBase::BeforePlay();
    PrepareCues();
}

// ---- Custom events ----

TMacroList* TVXObjSoundPlayer::GetCustomMacroIndex(int32_t index) const
{
    // Custom indexes 1..3 map to FCustom[0..2]; any other index has no script.
    return index >= 1 && index <= 3 ? FCustom[size_t(index - 1)].get() : nullptr;
}

QString TVXObjSoundPlayer::GetCustomMacroName(int32_t index) const
{
    switch (index) {
    case kOnPlay: return QStringLiteral("OnPlay");
    case kOnStopped: return QStringLiteral("OnStopped");
    case kOnPosChanged: return QStringLiteral("OnPosChanged");
    default: return {};
    }
}

QString TVXObjSoundPlayer::GetCustomMacroPrototype(int32_t index) const
{
    // Only OnPosChanged takes a parameter.
    return index == kOnPosChanged ? QStringLiteral("OnPosChanged($Position)") : GetCustomMacroName(index);
}

bool TVXObjSoundPlayer::SetCustomMacro(int32_t index, std::unique_ptr<TMacroList> list)
{
    // An out-of-range index returns false, and the list is freed as the unique_ptr leaves scope.
    if (index < 1 || index > 3)
        return false;
    FCustom[size_t(index - 1)] = std::move(list);
    return true;
}

void TVXObjSoundPlayer::ClearMacros()
{
    TVXObjBase::ClearMacros();
    for (auto& list : FCustom)
        list.reset();
}

void TVXObjSoundPlayer::FireCustom(int32_t index)
{
    RunKindScript(GetCustomMacroIndex(index), this);
}

void TVXObjSoundPlayer::FirePosChanged(int64_t position)
{
    // With no script set, the variable list is not built at all.
    TMacroList* list = GetCustomMacroIndex(kOnPosChanged);
    if (!list)
        return;
    TVariableList vars;
    // The script receives the position in milliseconds.
    vars.AddVar(QStringLiteral("$Position"), 2, double(position));
    RunKindScript(list, this, vars);
}

// ---- The stream ----

platform::TAudioBackend* TVXObjSoundPlayer::Backend() const
{
    // There is no backend without a scene.
    return FParent ? FParent->SoundManager().AudioBackend() : nullptr;
}

void TVXObjSoundPlayer::FreeStream()
{
    // Both fields are cleared afterwards, so a second call does nothing.
    if (sndStream != 0 && FStreamBackend)
        FStreamBackend->FreeStream(sndStream);
    sndStream = 0;
    FStreamBackend = nullptr;
}

int64_t TVXObjSoundPlayer::BytesToMs(int64_t bytes) const
{
    // Fractions of a millisecond are truncated.
    return Trunc64(platform::AudioBytesToSeconds(bytes) * 1000);
}

void TVXObjSoundPlayer::TakeLength()
{
    // A negative length counts as 0, and the millisecond length is clamped to fit 32 bits.
    FBytesLength = std::max<int64_t>(0, FStreamBackend->Length(sndStream));
    FLength = uint32_t(std::clamp<int64_t>(BytesToMs(FBytesLength), 0, UINT32_MAX));
}

bool TVXObjSoundPlayer::OpenStream(const QByteArray& bytes)
{
    platform::TAudioBackend* backend = Backend();
    // With no backend, or a stream the backend refuses, the player is marked not ready.
    const platform::TAudioHandle stream = backend ? backend->CreateStream(bytes, false) : 0;
    if (stream == 0) {
        FReady = false;
        return false;
    }
    FStreamBackend = backend;
    sndStream = stream;
    FReady = true;
    TakeLength();
    // Start and end 0 mean the whole sound, since Play and Action use the range only when start is
    // below end.
    FStartPos = 0;
    FEndPos = 0;
    SetPosition(0);
    return true;
}

bool TVXObjSoundPlayer::OpenFromFile(const QString& fileName)
{
    FreeStream();
    // The poll counter restarts, so the first check comes kCheckEvery frames after opening.
    FCount = 0;
    QString name = fileName;
    // Backslashes in stored names become the platform's path delimiter.
    name.replace(u'\\', platform::kPathDelim);
    if (name.isEmpty() || !QFileInfo(name).isFile())
        return false;
    const std::optional<QByteArray> bytes = platform::ReadFileBounded(name, kMaxSoundBytes);
    // A file that cannot be read within kMaxSoundBytes leaves the player not ready.
    if (!bytes) {
        FReady = false;
        return false;
    }
    return OpenStream(*bytes);
}

bool TVXObjSoundPlayer::OpenFromMemory(const QByteArray& data)
{
    FreeStream();
    if (data.isEmpty())
        return false;
    FCount = 0;
    return OpenStream(data);
}

bool TVXObjSoundPlayer::LoadFromODFMemo(TODFObj* table, const QString& field)
{
    if (!table || !table->Active() || !table->ODF())
        return false;
    uint32_t size = 0;
    const std::optional<QByteArray> data = table->ODF()->ReadFromMemo(field, &size);
    // An empty memo, or one over kMaxSoundBytes, is refused before the current stream is touched.
    if (!data || data->isEmpty() || data->size() > kMaxSoundBytes)
        return false;
    return OpenFromMemory(*data);
}

void TVXObjSoundPlayer::OpenSound()
{
    if (!FParent)
        return;
    // A scene sound name takes priority; the file name is used only when no sound name is set.
    if (FSoundName.isEmpty()) {
        if (FFilename.isEmpty())
            return;
        // A name from the scene file: beside the scene, inside the content folders.
        const std::optional<QString> path = ResolveObjectFile(FParent, FParent->ScenePath, FFilename);
        if (path && QFileInfo(*path).isFile())
            OpenFromFile(*path);
        return;
    }
    const int32_t index = FParent->GetSoundName(FSoundName);
    TSoundEntry* entry = FParent->GetSoundEntry(index);
    // A sound whose data cannot be loaded leaves the current stream as it was.
    if (!entry || !entry->EnsureLoaded())
        return;
    OpenFromMemory(entry->Buffer());
    // The output keeps its own copy; an entry read when used goes back to
    // the scene file as it does after playing.
    if (entry->LoadWhenUsed && !FParent->Designing)
        entry->Remove();
}

// ---- Playback ----

bool TVXObjSoundPlayer::Playing() const
{
    // Any backend state except Stopped counts as playing.
    return FReady && FStreamBackend && FStreamBackend->State(sndStream) != platform::TAudioState::Stopped;
}

int64_t TVXObjSoundPlayer::Position() const
{
    if (!FReady || !FStreamBackend)
        return 0;
    // A negative backend position reads as 0 ms.
    return BytesToMs(std::max<int64_t>(0, FStreamBackend->Position(sndStream)));
}

void TVXObjSoundPlayer::SetPosition(double milliseconds)
{
    if (!FReady || !FStreamBackend)
        return;
    // The first whole frame at or after the millisecond, so that the
    // position reads back as the millisecond set.
    const int64_t ms = std::max<int64_t>(0, Round64(milliseconds));
    // The frame count is ms × kAudioRate / 1000 rounded up. E.g. at a rate of 44100, 1 ms gives
    // 44.1, so 45 frames.
    const double frames = std::ceil(double(ms) * platform::kAudioRate / 1000.0);
    // Frame counts whose byte size would pass about 4e18 give INT64_MAX instead of overflowing the
    // multiplication.
    const int64_t bytes = frames >= 4e18 / platform::kAudioBytesPerFrame ? INT64_MAX
                                                                         : int64_t(frames) * platform::kAudioBytesPerFrame;
    if (!FStreamBackend->SetPosition(sndStream, bytes))
        MacroLog(FParent, QStringLiteral("Cannot set position for ") + FName + QStringLiteral(" sound player."), 0);
}

void TVXObjSoundPlayer::SetStartPos(double milliseconds)
{
    if (FReady)
        FStartPos = std::min(uint32_t(Round(milliseconds)), FLength);
}

void TVXObjSoundPlayer::SetEndPos(double milliseconds)
{
    if (FReady)
        FEndPos = std::min(uint32_t(Round(milliseconds)), FLength);
}

// "label:FROM-TO" (the label is free text) plays FROM..TO ms: the player is
// switched off and on again with that range. The same range while it plays is
// not restarted; a text without ":" or "-" changes nothing.
void TVXObjSoundPlayer::SetRangeText(const QString& text)
{
    if (!FReady)
        return;
    const QString value = text.trimmed();
    const qsizetype colon = value.indexOf(u':');
    if (value.isEmpty() || colon < 0)
        return;
    const QString range = value.mid(colon + 1);
    // The part after the colon is compared case-insensitively, and it is stored even when it has
    // no dash.
    if (Playing() && range.compare(FCurrentText, Qt::CaseInsensitive) == 0)
        return;
    FCurrentText = range;
    const qsizetype dash = range.indexOf(u'-');
    if (dash < 0)
        return;
    // E.g. "intro:1000-2500" gives from 1000 and to 2500; a side that does not parse gives 0.
    const int32_t from = PropStrToInt(range.left(dash), 0);
    const int32_t to = PropStrToInt(range.mid(dash + 1), 0);
    // Switching off stops the sound. Switching on again resets the cue cursor, and Play seeks to
    // the new start.
    SetActive(false);
    SetStartPos(from);
    SetEndPos(to);
    SetActive(true);
}

void TVXObjSoundPlayer::SetFilename(const QString& name)
{
    // Only the file's name is kept; OpenSound resolves it against the scene.
    FFilename = platform::ExtractFileName(name);
}

void TVXObjSoundPlayer::SetPausing(double value)
{
    // Any value that rounds to non-zero pauses, and 0 resumes.
    if (Round(value) != 0)
        Pause();
    else
        Resume();
}

void TVXObjSoundPlayer::SetActive(bool value)
{
    // In design mode the player never turns on.
    if (FParent && FParent->Designing) {
        FActive = false;
        return;
    }
    if (value && !FReady) {
        OpenSound();
        if (!FReady) {
            FActive = false;
            return;
        }
    }
    FActive = value;
    if (value) {
        // Already playing: only FActive changes, and nothing restarts.
        if (FMediaPlaying)
            return;
        // The cursor goes to the first cue, or to -1 when there are none.
        FCurrentPos = FPosItems.empty() ? -1 : 0;
        Play();
        FMediaPausing = false;
    } else {
        if (FMediaPlaying)
            Stop();
        FMediaPausing = false;
    }
}

void TVXObjSoundPlayer::Play()
{
    if (!FReady || !FStreamBackend)
        return;
    // Seeks to the start only when a range is set; otherwise play goes on from the current
    // position.
    if (FStartPos < FEndPos)
        SetPosition(FStartPos);
    FStreamBackend->Play(sndStream, false);
    FStreamBackend->SetLoop(sndStream, false);
    FMediaPlaying = true;
    // OnPlay runs after playback has started and FMediaPlaying is set.
    FireCustom(kOnPlay);
}

void TVXObjSoundPlayer::Stop()
{
    // Only a player that Play marked as playing stops, so OnStopped runs once per play.
    if (!FReady || !FMediaPlaying || !FStreamBackend)
        return;
    FStreamBackend->Stop(sndStream);
    FMediaPlaying = false;
    FireCustom(kOnStopped);
}

void TVXObjSoundPlayer::Pause()
{
    // A stopped stream is not paused, so FMediaPausing stays false and a later Resume does
    // nothing.
    if (!FReady || !FStreamBackend || FStreamBackend->State(sndStream) == platform::TAudioState::Stopped)
        return;
    FMediaPausing = true;
    FStreamBackend->Pause(sndStream);
}

void TVXObjSoundPlayer::Resume()
{
    if (!FMediaPausing)
        return;
    FMediaPausing = false;
    if (FReady && FStreamBackend)
        FStreamBackend->Play(sndStream, false);
}

void TVXObjSoundPlayer::Close()
{
    const bool wasPlaying = FMediaPlaying;
    // Off before the event, so that its script sees the player closed.
    FMediaPlaying = false;
    if (wasPlaying)
        FireCustom(kOnStopped);
    FreeStream();
    FReady = false;
    FLength = 0;
    FBytesLength = 0;
    FActive = false;
    FMediaPlaying = false;
}

void TVXObjSoundPlayer::Finished(bool stopStream)
{
    // Action passes true at the end of the range, where the stream would otherwise play on, and
    // false when the stream has reached its own end.
    if (stopStream && FStreamBackend)
        FStreamBackend->Stop(sndStream);
    FActive = false;
    // OnStopped once per stop: a stream already stopped by Stop is not
    // reported again when it is found at its end.
    if (!FMediaPlaying)
        return;
    FMediaPlaying = false;
    FireCustom(kOnStopped);
}

void TVXObjSoundPlayer::Action(TVXDibContext& context)
{
    (void)context;
    if (!FActive || !FReady || !FStreamBackend)
        return;
    // Polls only every kCheckEvery frames.
    if (++FCount < kCheckEvery)
        return;
    FCount = 0;
    // A sound still being decoded gave an estimate of its length at first.
    TakeLength();
    const int64_t bytes = FStreamBackend->Position(sndStream);
    // A negative position, or one within a byte of the length, means the stream has ended.
    if (bytes >= 0 && bytes < FBytesLength - 1) {
        const int64_t position = BytesToMs(bytes);
        // With a range set, reaching FEndPos stops playback; otherwise the cues and OnPosChanged
        // are serviced.
        if (FStartPos < FEndPos && uint32_t(std::clamp<int64_t>(position, 0, UINT32_MAX)) >= FEndPos)
            Finished(true);
        else
            CueStep(position);
    } else {
        Finished(false);
    }
}

void TVXObjSoundPlayer::CueStep(int64_t position)
{
    const int32_t index = FCurrentPos;
    // At most one cue runs per poll, even when several positions have passed; the rest follow on
    // later polls.
    if (index >= 0 && size_t(index) < FPosItems.size() && position >= FPosItems[size_t(index)]->Position) {
        // The cursor moves before the cue runs: a cue that switches the
        // player off and on again rewinds it for good.
        FCurrentPos = size_t(index) + 1 < FPosItems.size() ? index + 1 : -1;
        RunKindScript(FPosItems[size_t(index)]->macroPosition.get(), this);
    }
    // Runs on every poll while the sound plays, whether or not a cue fired.
    FirePosChanged(position);
}

} // namespace mirelo
