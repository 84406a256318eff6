#pragma once

// The speech page of the sample ("speech.gmf"): a big speaker button on a
// pale page; a click says a Vietnamese sentence and, when that one has been
// said, an English one. Each sentence is a speech object of its own, since an
// object speaks in the voice of the language it was made with; the first one's
// OnSoundEnd starts the second.

#include <QString>

#include <cstdint>
#include <memory>

namespace mirelo {

class TDibObject;
class TVXScene;

namespace sample {

inline const QString SpeechPageFile = QStringLiteral("speech.gmf");
inline const QString SpeakerName = QStringLiteral("Speaker");
inline const QString SpeechViName = QStringLiteral("SayVi");
inline const QString SpeechEnName = QStringLiteral("SayEn");
inline const QString SpeechViText = QStringLiteral("Xin chào các em! Hôm nay chúng ta học tiếng Anh.");
inline const QString SpeechEnText = QStringLiteral("Hello children! Today we learn English.");
inline const QString SpeakerClickScript = SpeechViName + QStringLiteral(".Active := 1");
inline const QString SpeechViEndScript = SpeechEnName + QStringLiteral(".Active := 1");

// Colours: the page ($00BBGGRR, a pale yellow; drawn as 0xFFFFF0C8), the
// speaker button and its ink ($AARRGGBB).
inline constexpr uint32_t SpeechPageColor = 0x00C8F0FFu;
inline constexpr uint32_t SpeakerColor = 0xFFF08020u;
inline constexpr uint32_t SpeakerInkColor = 0xFFFFFFFFu;
// The speaker button: SpeakerSize square at (SpeakerX, SpeakerY), in the
// middle of the page.
inline constexpr int32_t SpeakerSize = 160;
inline constexpr float SpeakerX = 570;
inline constexpr float SpeakerY = 240;

// A size x size speaker with sound waves, white on an orange square.
std::unique_ptr<TDibObject> SpeakerPicture(int32_t size);
// Fills an empty scene with the page.
void BuildSpeechPage(TVXScene& scene);

} // namespace sample
} // namespace mirelo
