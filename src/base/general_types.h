#pragma once

// Small helpers shared by every layer: words and colour channels, the HLS colour
// model, colours as hexadecimal text, the 8-bit texts of the binary formats,
// compressed memory blocks, picture encoding, and the process-wide scale values.

#include "platform/component.h"
#include "platform/types.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace mirelo {

class TBitmap;
class TMemoryStream;

// Words and colour channels.

constexpr uint32_t MakeLong(uint32_t low, uint32_t high) { return ((high & 0xFFFF) << 16) | (low & 0xFFFF); }
constexpr uint16_t HiWord(uint32_t value) { return uint16_t(value >> 16); }
constexpr uint16_t LoWord(uint32_t value) { return uint16_t(value); }
constexpr uint8_t GetRValue(TColor color) { return uint8_t(color); }
constexpr uint8_t GetGValue(TColor color) { return uint8_t(color >> 8); }
constexpr uint8_t GetBValue(TColor color) { return uint8_t(color >> 16); }
constexpr TColor RGBToColor(uint32_t r, uint32_t g, uint32_t b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }
// Opaque framework colour with the same red, green and blue.
constexpr TAlphaColor ColorToAlphaColor(TColor color)
{
    return 0xFF000000u | (uint32_t(GetRValue(color)) << 16) | (uint32_t(GetGValue(color)) << 8) | GetBValue(color);
}

// Hue, lightness and saturation, each 0..255 (red at hue 0, green 85, blue 170;
// greys have hue 170).
void ColorToHLS(TColor color, int32_t& hue, int32_t& lightness, int32_t& saturation);
TColor HLSToColor(int32_t hue, int32_t lightness, int32_t saturation);
// The colour with its lightness moved by delta (kept within 0..255), alpha kept.
TAlphaColor ChangeLightness(TAlphaColor color, int32_t delta);
int32_t ColorLightness(TColor color);

// "RRGGBB" with an optional leading '#' or '$'; short texts are padded with
// leading zeros, unknown digits count 0, a text of fewer than two characters is black.
TColor HexToColor(const QString& text);
// Six upper-case hexadecimal digits, red first.
QString ColorToHex(TColor color);

// 8-bit texts. Reading maps each byte to the character of the same code.

// The bytes before the first zero, the end of the array or 256 characters.
QString AnsiArrayToStr(const char* array, size_t length);
template<size_t N>
QString AnsiArrayToStr(const char (&array)[N])
{
    return AnsiArrayToStr(array, N);
}
// The bytes before the zero byte; empty for null. The bounded form stops after
// maxLength bytes when no zero byte comes first.
QString AnsiPCharToStr(const char* text);
QString AnsiPCharToStr(const char* text, size_t maxLength);
// As AnsiPCharToStr, with the typographic bytes 145-153 mapped to their quotes,
// bullet, dashes, tilde and trade mark sign.
QString AnsiPCharToStrTypographic(const char* text);
QString AnsiPCharToStrTypographic(const char* text, size_t maxLength);
// At most count UTF-16 units, ending early at a zero unit.
QString WideCharsToStr(const char16_t* text, int32_t count);

// Stores the text (cut at its first zero character, then to maxLength characters)
// as Windows-1252 bytes and a zero byte. dest must hold maxLength + 1 bytes.
void StrToAnsiArray(const QString& text, char* dest, uint16_t maxLength);
// The low byte of every UTF-16 unit, then a zero byte; dest must hold
// text.size() + 1 bytes.
void StrToAnsiLowBytes(const QString& text, char* dest);
// The low bytes without the zero byte.
QByteArray StrToAnsiLowBytes(const QString& text);

void AnsiBufCopy(char* dest, const char* source);
size_t AnsiBufLen(const char* text);
bool AnsiBufEqual(const char* a, const char* b);
bool AnsiBufEqualsStr(const char* text, const QString& s);
// Difference of the first differing characters after folding a-z to upper case.
int32_t AnsiBufCompareText(const char* a, const char* b);
int32_t AnsiBufCompareTextN(const char* a, const char* b, size_t maxLength);

// Numbers, rectangles and version.

// Decimal text with "0" put in front until it is at least width characters long.
QString IntToStrZero(int64_t value, int32_t width);
TRectF ScaleRectF(const TRectF& rect, float factor);
// "major.minor" of the program.
QString GetAppVersion();

// The text without its leading (TrimLeftControls), trailing
// (TrimRightControls) or both (TrimControls) characters of code 0 to 32.
QString TrimLeftControls(const QString& s);
QString TrimRightControls(const QString& s);
QString TrimControls(const QString& s);

// Picture encoding. The sizes are 0 and the streams null for a null or empty
// bitmap or a codec failure. A stream stands after its last byte.
uint32_t BitmapJPEGSize(const TBitmap* bitmap, uint16_t quality);
uint32_t BitmapPNGSize(const TBitmap* bitmap);
std::unique_ptr<TMemoryStream> BitmapToJPEGStream(const TBitmap* bitmap, uint16_t quality);
std::unique_ptr<TMemoryStream> BitmapToPNGStream(const TBitmap* bitmap);

// Compressed memory blocks: plain zlib streams with no length prefix.

// The zlib stream of the source at the default level; answers its size.
uint32_t ZCompressBuffer(const void* source, uint32_t length, QByteArray& dest);
// Replaces block with its inflated bytes; on bad data (empty, not zlib, checksum
// mismatch, truncated, or more than maxOutput bytes) block becomes empty.
void ZDecompressBuffer(QByteArray& block, size_t maxOutput = size_t(256) * 1024 * 1024);

// Process-wide values.

// The first scale of every text canvas, picture button and document editor.
inline constexpr float DefaultCanvasScale = 2.0f;
// The screen's scale, or 1 without a screen. Read once, the first time it is
// asked for after the application object exists.
float ScreenScale();
// True when the platform reports touch tracking. Read like ScreenScale.
bool HasTouchTracking();
// Tests: 1 or 0 makes HasTouchTracking answer true or false; -1 goes back to
// what the platform reports.
void SetHasTouchTrackingForTesting(int value);

// Shared declarations.

// A self-drawn text-entry control whose text canvas draws into a bitmap.
class IDibCanvasControl {
public:
    virtual ~IDibCanvasControl() = default;
    virtual TBitmap* GetBitmap() = 0;
    virtual QString GetText() = 0;
    virtual void SetText(const QString& value) = 0;
};

using TExtendedClickedEvent = std::function<void(TObject* Sender, float X, float Y, TShiftState Shift)>;
using TSwipeGestureEvent = std::function<void(TObject* Sender, int32_t AStyle, float AVelocity)>;

} // namespace mirelo
