#pragma once

// The sample's text page ("text.gmf"): labels with Vietnamese text (a title
// with a drop shadow, a wrapped paragraph in a rounded frame, stacked
// fractions, a label that rocks and one that drifts to and fro, one that
// lights up and grows under the pointer), a scroll bar whose clicks move a
// label up and down, and a track bar whose clicks set the paragraph's font
// size. The typing box is a text field: a tap on it brings the on-screen
// keyboard, and a tap anywhere else (beside it, on a bar or on the label that
// lights up) or Escape puts the keyboard away (word_pages.h).
// Characters typed while nothing has the focus (on a keyboard or the
// built-in on-screen one) are written into it as well; Backspace takes the
// last one back.
//
// Everything that matters lies above KeyboardFreeBottom, which the on-screen
// keyboard leaves in view.

#include <QString>

#include <cstdint>

namespace mirelo {

class TVXScene;

namespace sample {

// Object names and places the tests look for (scene units).
inline const QString TextTitleName = QStringLiteral("Title");
inline const QString TextParagraphName = QStringLiteral("Paragraph");
inline const QString TextFractionName = QStringLiteral("Fractions");
inline const QString TextTypedName = QStringLiteral("Typed");
inline const QString TextBarName = QStringLiteral("Bar");
inline const QString TextSliderName = QStringLiteral("Slider");
inline const QString TextScrolledName = QStringLiteral("Scrolled");
inline constexpr float TextTitleX = 130;
inline constexpr float TextTitleY = 20;
inline constexpr int32_t TextTitleWidth = 1040;
inline constexpr int32_t TextTitleHeight = 60;
inline constexpr float TextTypedX = 250;
inline constexpr float TextTypedY = 305;
inline constexpr int32_t TextTypedWidth = 600;
inline constexpr int32_t TextTypedHeight = 40;
// The label that lights up under the pointer.
inline constexpr float TextTouchX = 900;
inline constexpr float TextTouchY = 300;
inline constexpr int32_t TextTouchWidth = 200;
inline constexpr int32_t TextTouchHeight = 40;
// The colour of the page's background ($AARRGGBB) and of the title's ink
// ($00BBGGRR, dark blue).
inline constexpr uint32_t TextPageColor = 0xFFFFF4DCu;
inline constexpr uint32_t TextTitleColor = 0x00802010u;
inline const QString TextTitle = QString::fromUtf8("Chữ, thanh cuộn và thanh trượt");

inline const QString TextSliderValueName = QStringLiteral("SliderValue");
inline const QString TextSliderFollowName = QStringLiteral("SliderFollow");
// What the slider's position sets: the paragraph's size and the whole number
// beside the slider. Run by a drag of the knob and, every few frames, by the
// timer TextSliderFollowName, since a tap on the track moves the knob without
// the slider's click script.
inline const QString TextSliderScript = QStringLiteral("Paragraph.Size := 12 + ROUND(Slider.Position / 10)\n"
                                                       "SliderValue.Value := ROUND(Slider.Position)");
// The start script: the slider at 40 (bars do not store their positions),
// and the timer that keeps its number up to date started.
inline const QString TextStartScript = QStringLiteral("Slider.Position := 40\nSliderFollow.Active := 1");
// The scene's key script: a typed character goes into the typing box,
// Backspace (8) takes the last one back, other control characters are left out.
QString TypingScript();

// Fills an empty scene (with its script runner set) with the text page.
void BuildTextPage(TVXScene& scene);

} // namespace sample
} // namespace mirelo
