// The speech page of the sample: a speaker button that says a Vietnamese and
// then an English sentence.

#include "sample_scene/speech_page.h"

#include "engine/vx_obj_events.h"
#include "graphics/vx_dib_obj.h"
#include "objects/vx_background.h"
#include "objects/vx_draw.h"
#include "objects/vx_speech.h"
#include "sample_scene/sample_pages.h"
#include "sample_scene/sample_scene.h"

#include <cmath>

namespace mirelo::sample {

std::unique_ptr<TDibObject> SpeakerPicture(int32_t size)
{
    return PaintPicture(size, size, [size](int32_t x, int32_t y) {
        // In units of the picture's size, the centre of a pixel.
        const float u = (x + 0.5f) / float(size);
        const float v = (y + 0.5f) / float(size);
        const float dv = std::abs(v - 0.5f);
        const bool box = u >= 0.2f && u < 0.35f && dv <= 0.1f;
        const bool cone = u >= 0.35f && u < 0.55f && dv <= 0.1f + (u - 0.35f);
        const float du = u - 0.55f;
        const float r = std::sqrt(du * du + dv * dv);
        const bool waves = du > 0.05f && ((r >= 0.16f && r <= 0.21f) || (r >= 0.28f && r <= 0.33f));
        return box || cone || waves ? SpeakerInkColor : SpeakerColor;
    });
}

void BuildSpeechPage(TVXScene& scene)
{
    scene.SetDibAttr(PageWidth, PageHeight);
    scene.SetViewTo(PageWidth, PageHeight);

    auto background = std::make_unique<TVXObjBackground>();
    background->FName = QStringLiteral("Page");
    background->SetSize(PageWidth, PageHeight);
    background->SetColor(SpeechPageColor);
    scene.AddObject(std::move(background));

    // The two sentences; the Vietnamese one hands over to the English one
    // when it has been said.
    const auto addSpeech = [&scene](const QString& name, const QString& language, const QString& text) {
        auto speech = std::make_unique<TVXObjSpeech>();
        speech->FName = name;
        speech->FLanguage = language;
        speech->SetInfo(text);
        return static_cast<TVXObjSpeech*>(scene.AddObject(std::move(speech)));
    };
    TVXObjSpeech* vi = addSpeech(SpeechViName, QStringLiteral("vi-VN"), SpeechViText);
    addSpeech(SpeechEnName, QStringLiteral("en-US"), SpeechEnText);
    vi->SetEventMacro(EventSlotOfCode(ecSoundEnd), vi->CompileMacroText(SpeechViEndScript));

    TVXObjDraw* speaker = AddPictureObject(scene, SpeakerName, SpeakerPicture(SpeakerSize), QStringLiteral("speaker"),
                                           SpeakerX, SpeakerY);
    speaker->SetIgnoreClick(false);
    speaker->SetEventMacro(EventSlotOfCode(ecClick), speaker->CompileMacroText(SpeakerClickScript));
}

} // namespace mirelo::sample
