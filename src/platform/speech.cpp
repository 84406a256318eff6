/*
 * Chooses the process's speech engine, a test engine while one is set or else espeak-ng's made
 * once with a null fallback, and runs one synthesis at a time on a TWorkerJob. The worker writes
 * only the work fields; the finish callback moves them into the results the user-interface thread
 * reads.
 */
#include "platform/speech.h"

#include "platform/audio_decoder.h"
#include "platform/espeak/espeak_engine.h"

#include <mutex>

namespace mirelo::platform {

namespace {

std::mutex gEngineLock;
std::shared_ptr<TSpeechEngine> gTestEngine;

} // namespace

QByteArray TSpeechPcm::ToWav() const
{
    // No samples or no rate gives an empty array rather than a file with no sound.
    if (Samples.empty() || Rate <= 0)
        return {};
    return EncodeSound(Samples, 1, Rate, TSoundFileKind::Wav);
}

std::shared_ptr<TSpeechEngine> SpeechEngine()
{
    std::lock_guard lock(gEngineLock);
    // A test engine wins while set; the real one is still built at most once.
    if (gTestEngine)
        return gTestEngine;
    // Built on the first call without a test engine and kept for the process; a failed espeak-ng
    // start is not retried.
    static std::shared_ptr<TSpeechEngine> engine = [] {
        std::shared_ptr<TSpeechEngine> espeak = MakeEspeakEngine();
        return espeak ? espeak : std::make_shared<TNullSpeechEngine>();
    }();
    return engine;
}

void SetSpeechEngineForTesting(std::shared_ptr<TSpeechEngine> engine)
{
    std::lock_guard lock(gEngineLock);
    gTestEngine = std::move(engine);
}

bool TSpeechJob::Start(const QString& text, const QString& language)
{
    if (FJob.Running())
        return false;
    // Results are cleared before the worker starts, so Ok and TakePcm give nothing of the earlier
    // text.
    FPcm = {};
    FOk = false;
    FWorkPcm = {};
    FWorkOk = false;
    FJob.OnFinished = [this] {
        FPcm = std::move(FWorkPcm);
        FWorkPcm = {};
        // A cancelled job counts as failed even when synthesis finished.
        FOk = FWorkOk && !FJob.Cancelled();
        // OnDone is copied first, so the handler may replace or clear it while it runs.
        if (auto handler = OnDone)
            handler();
    };
    // The engine is taken at start and held by the lambda, so an engine swapped meanwhile does not
    // affect this text.
    return FJob.Start([this, text, language, engine = SpeechEngine()](TWorkerContext& context) {
        FWorkOk = engine->Synthesize(text, language, FWorkPcm, context.Cancel().Flag());
    });
}

} // namespace mirelo::platform
