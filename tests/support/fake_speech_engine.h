#pragma once

// A speech engine for tests: every text becomes 0.1 s of a flat tone, and
// what it was asked to say is noted as "text|language". While Hold is set it
// waits (until cancelled), so that a test can catch a synthesis half way.
// Languages starting with "xx" have no voice.

#include "platform/speech.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace mirelo::test {

class TFakeSpeechEngine final : public platform::TSpeechEngine {
public:
    bool Available(const QString& language) override { return !language.startsWith(u"xx"); }
    bool Synthesize(const QString& text, const QString& language, platform::TSpeechPcm& out,
                    const std::atomic<bool>* cancel) override
    {
        out = {};
        {
            std::lock_guard lock(FLock);
            FSaid.push_back(text + u'|' + language);
        }
        while (Hold.load() && !(cancel && cancel->load()))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (cancel && cancel->load())
            return false;
        out.Rate = 16000;
        out.Samples.assign(1600, 4000);
        return true;
    }
    QStringList Said() const
    {
        std::lock_guard lock(FLock);
        return FSaid;
    }
    std::atomic<bool> Hold {false};

private:
    mutable std::mutex FLock;
    QStringList FSaid;
};

// Puts an engine in place of the process's one while it lives.
class TScopedSpeechEngine {
public:
    explicit TScopedSpeechEngine(std::shared_ptr<platform::TSpeechEngine> engine)
    {
        platform::SetSpeechEngineForTesting(std::move(engine));
    }
    ~TScopedSpeechEngine() { platform::SetSpeechEngineForTesting(nullptr); }
    TScopedSpeechEngine(const TScopedSpeechEngine&) = delete;
    TScopedSpeechEngine& operator=(const TScopedSpeechEngine&) = delete;
};

} // namespace mirelo::test
