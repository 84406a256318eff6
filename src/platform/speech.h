#pragma once

// Speech: text to PCM through the process's speech engine (espeak-ng in the
// program), for the sound layer to play like any other sound, so that its
// positions, stopping and end-of-sound reports work for speech as well.
//
// The engine is process-wide and speaks one text at a time: synthesis is
// serialised behind one lock, whichever thread asks. Texts are plain text only
// (no markup, no phoneme codes) and are cut at kMaxSpeechChars; the PCM of one
// text is cut at kMaxSpeechSeconds. Without an engine, or without a voice for a
// language, nothing is produced; that is logged once (per language for voices).
//
// Threads: SpeechEngine() and Synthesize may be called from any thread.
// TSpeechJob belongs to the user-interface thread and synthesises on a worker
// of its own (TWorkerJob).

#include "platform/worker_job.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo::platform {

inline constexpr int32_t kMaxSpeechChars = 4000;
inline constexpr int32_t kMaxSpeechSeconds = 600;

// Mono 16-bit samples at Rate frames a second.
struct TSpeechPcm {
    std::vector<int16_t> Samples;
    int32_t Rate = 0;

    double Seconds() const { return Rate > 0 ? double(Samples.size()) / Rate : 0.0; }
    // The samples as a WAV file, the form the sound layer plays; empty when
    // there are none.
    QByteArray ToWav() const;
};

class TSpeechEngine {
public:
    virtual ~TSpeechEngine() = default;
    // Whether speech can be produced in language (a tag such as "en-US", "en",
    // "vi" or "vi-VN"; '_' is read as '-', letter case does not matter).
    virtual bool Available(const QString& language) = 0;
    // Synthesises text in language into out (replacing what it held). False,
    // with out empty, when the engine or the voice is missing, the text has
    // nothing to say, or cancel was set; a cancel set while it runs stops it
    // within one buffer.
    virtual bool Synthesize(const QString& text, const QString& language, TSpeechPcm& out,
        const std::atomic<bool>* cancel = nullptr)
        = 0;
};

class TNullSpeechEngine final : public TSpeechEngine {
public:
    bool Available(const QString&) override { return false; }
    bool Synthesize(const QString&, const QString&, TSpeechPcm& out, const std::atomic<bool>*) override
    {
        out = {};
        return false;
    }
};

// The process's engine: espeak-ng's when it starts (tried once), else the null
// engine.
std::shared_ptr<TSpeechEngine> SpeechEngine();
// Tests put their own engine in place; null restores the real one.
void SetSpeechEngineForTesting(std::shared_ptr<TSpeechEngine> engine);

// One text synthesised in the background. OnDone comes on the user-interface
// thread once per started text; Ok and TakePcm answer from then on.
class TSpeechJob {
public:
    TSpeechJob() = default;
    // Cancels a running synthesis and waits for it.
    ~TSpeechJob() = default;

    // False (no OnDone) while a text is being synthesised, or when no worker
    // can start.
    bool Start(const QString& text, const QString& language);
    void Cancel() { FJob.Cancel(); }
    bool Running() const { return FJob.Running(); }
    bool Ok() const { return FOk; }
    TSpeechPcm TakePcm() { return std::move(FPcm); }

    std::function<void()> OnDone;

private:
    TSpeechPcm FPcm;
    bool FOk = false;
    // The worker's side, handed over when it has ended.
    TSpeechPcm FWorkPcm;
    bool FWorkOk = false;
    // Last, so that it is destroyed (cancelled and joined) first.
    TWorkerJob FJob;
};

} // namespace mirelo::platform
