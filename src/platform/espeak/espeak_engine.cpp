#include "platform/espeak/espeak_engine.h"

#include "platform/espeak/espeak_api.h"
#include "platform/log.h"

#include <map>
#include <mutex>
#include <set>

namespace mirelo::platform {

namespace {

// espeak-ng keeps one engine per process and is not safe to call from two
// threads at once: every call below holds this lock.
std::mutex gEspeakLock;

// The text being synthesised (under gEspeakLock).
struct TSynthesis {
    std::vector<int16_t>* Samples = nullptr;
    const std::atomic<bool>* Cancel = nullptr;
    size_t MaxSamples = 0;
    bool Cut = false;
};
TSynthesis gCurrent;

int OnSamples(short* wav, int count, espeak_EVENT*)
{
    TSynthesis& s = gCurrent;
    if (!s.Samples || (s.Cancel && s.Cancel->load()))
        return 1;
    if (wav && count > 0) {
        const size_t room = s.MaxSamples - std::min(s.MaxSamples, s.Samples->size());
        const size_t take = std::min(room, size_t(count));
        s.Samples->insert(s.Samples->end(), wav, wav + take);
        if (take < size_t(count)) {
            s.Cut = true;
            return 1;
        }
    }
    return 0;
}

class TEspeakEngine final : public TSpeechEngine {
public:
    explicit TEspeakEngine(int rate)
        : FRate(rate)
    {
    }

    // Answered from what is known about the language when it was asked
    // before, so that the question does not wait for a synthesis that holds
    // the engine.
    bool Available(const QString& language) override
    {
        const QString tag = language.trimmed().toLower().replace(u'_', u'-');
        {
            std::lock_guard known(FKnownLock);
            if (const auto it = FKnown.find(tag); it != FKnown.end())
                return it->second;
        }
        bool available = false;
        {
            std::lock_guard lock(gEspeakLock);
            available = SelectVoice(language);
        }
        std::lock_guard known(FKnownLock);
        FKnown.emplace(tag, available);
        return available;
    }

    bool Synthesize(const QString& text, const QString& language, TSpeechPcm& out,
        const std::atomic<bool>* cancel) override
    {
        out = {};
        QString said = text.trimmed();
        if (said.isEmpty() || (cancel && cancel->load()))
            return false;
        if (said.size() > kMaxSpeechChars) {
            qCInfo(lcPlatform) << "speech: text cut to" << kMaxSpeechChars << "characters";
            said.truncate(kMaxSpeechChars);
            if (said.back().isHighSurrogate())
                said.chop(1);
        }
        const QByteArray utf8 = said.toUtf8();

        std::lock_guard lock(gEspeakLock);
        if (!SelectVoice(language))
            return false;
        std::vector<int16_t> samples;
        gCurrent = TSynthesis { &samples, cancel, size_t(FRate) * size_t(kMaxSpeechSeconds), false };
        // Plain text only: no SSML, no phoneme codes.
        const espeak_ERROR error = EspeakApi()->Synth(
            utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        const bool cut = gCurrent.Cut;
        gCurrent = {};
        if (cut)
            qCInfo(lcPlatform) << "speech: cut at" << kMaxSpeechSeconds << "seconds";
        if (error != EE_OK || (cancel && cancel->load()) || samples.empty())
            return false;
        out.Samples = std::move(samples);
        out.Rate = FRate;
        return true;
    }

private:
    // Makes the voice of language current (under gEspeakLock); false, logged
    // once per language, when there is none.
    bool SelectVoice(const QString& language)
    {
        QString tag = language.trimmed().toLower();
        tag.replace(u'_', u'-');
        if (tag == FCurrent)
            return true;
        QStringList tries { tag };
        if (tag.contains(u'-'))
            tries.push_back(tag.section(u'-', 0, 0));
        for (const QString& name : tries) {
            bool plain = !name.isEmpty();
            for (QChar c : name)
                plain = plain && ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-');
            if (!plain)
                continue;
            const QByteArray latin = name.toLatin1();
            espeak_VOICE voice {};
            voice.languages = latin.constData();
            if (EspeakApi()->SetVoiceByProperties(&voice) == EE_OK) {
                FCurrent = tag;
                return true;
            }
        }
        if (FMissing.insert(tag).second)
            qCWarning(lcPlatform) << "speech: no voice for" << language << "; it stays silent";
        return false;
    }

    int FRate;
    QString FCurrent;
    std::set<QString> FMissing;
    // Languages asked about, and whether they have a voice.
    std::mutex FKnownLock;
    std::map<QString, bool> FKnown;
};

} // namespace

std::shared_ptr<TSpeechEngine> MakeEspeakEngine()
{
    if (!EspeakApi())
        return nullptr; // no libespeak-ng: logged when it was looked for
    std::lock_guard lock(gEspeakLock);
    // DONT_EXIT: missing data must not end the program.
    const int rate = EspeakApi()->Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0) {
        qCWarning(lcPlatform) << "speech: espeak-ng did not start; speech stays silent";
        return nullptr;
    }
    EspeakApi()->SetSynthCallback(OnSamples);
    return std::make_shared<TEspeakEngine>(rate);
}

} // namespace mirelo::platform
