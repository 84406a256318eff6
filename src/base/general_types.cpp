/*
 * Collects stateless conversions used across layers plus one piece of shared state: the screen
 * scale and touch flag, read lazily once and cached in function-local statics. The HLS pair works
 * on a 0..255 wheel of six 42.5-wide sectors and rounds every quotient by adding half the divisor.
 * The 8-bit readers map bytes straight to code points, while StrToAnsiArray writes through the
 * platform's Windows-1252 table. Picture and zlib helpers wrap platform codecs and turn failures
 * into null, zero or an empty block, logging codec and inflate failures.
 */
#include "base/general_types.h"

#include "base/base_log.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/codepage.h"
#include "platform/stream.h"
#include "platform/system_info.h"
#include "platform/zlib_codec.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace mirelo {

// HLS

void ColorToHLS(TColor color, int32_t& hue, int32_t& lightness, int32_t& saturation)
{
    const int32_t r = GetRValue(color);
    const int32_t g = GetGValue(color);
    const int32_t b = GetBValue(color);
    const int32_t maxc = std::max({ r, g, b });
    const int32_t minc = std::min({ r, g, b });
    const int32_t sum = maxc + minc;

    // For pure red (255, 0, 0), sum 255 gives lightness Round(65280 / 510) = 128.
    lightness = Round((sum * 255.0 + 255.0) / 510.0);
    if (maxc == minc) {
        saturation = 0;
        hue = 170;
    } else {
        const double d = maxc - minc;
        // The divisor is the distance of sum from the nearer end of 0..510; for pure red,
        // Round(65152.5 / 255) = 256, which the clamp at the end brings back to 255.
        if (lightness <= 128)
            saturation = Round((d * 255.0 + sum / 2.0) / sum);
        else
            saturation = Round((d * 255.0 + (510.0 - sum) / 2.0) / (510.0 - sum));
        // Each of dr, dg, db is how far a channel sits below the maximum, scaled to one 42.5-wide
        // sector; the largest channel picks the sector start (0, 85 or 170), and for pure red dg =
        // db = 43, so hue 0.
        const int32_t dr = Round(((maxc - r) * 42.5 + d / 2.0) / d);
        const int32_t dg = Round(((maxc - g) * 42.5 + d / 2.0) / d);
        const int32_t db = Round(((maxc - b) * 42.5 + d / 2.0) / d);
        if (r == maxc)
            hue = db - dg;
        else if (g == maxc)
            hue = 85 + dr - db;
        else
            hue = 170 + dg - dr;
        if (hue < 0)
            hue += 255;
        if (hue > 255)
            hue -= 255;
    }
    saturation = std::min(saturation, 255);
    lightness = std::min(lightness, 255);
}

namespace {

int32_t HueToRGB(int32_t m1, int32_t m2, int32_t h)
{
    // For hues in 0..255, as ColorToHLS gives, hue ± 85 stays within -85..340, which one wrap by
    // 255 brings into range.
    if (h < 0)
        h += 255;
    if (h > 255)
        h -= 255;
    // The channel rises from m1 to m2 over 0..41, stays at m2 up to 127, falls back over 128..169
    // and stays at m1 from 170.
    if (h < 42)
        return Round(m1 + ((m2 - m1) * double(h) + 21.25) / 42.5);
    if (h < 128)
        return m2;
    if (h < 170)
        return Round(m1 + ((m2 - m1) * double(170 - h) + 21.25) / 42.5);
    return m1;
}

} // namespace

TColor HLSToColor(int32_t hue, int32_t lightness, int32_t saturation)
{
    int32_t r, g, b;
    if (saturation == 0) {
        // Grey comes back only for hue 170, the hue ColorToHLS gives every grey; any other hue
        // with saturation 0 yields black.
        r = g = b = (hue == 170) ? lightness : 0;
    } else {
        int32_t m2;
        if (lightness <= 128)
            m2 = Round((lightness * (255.0 + saturation) + 127.5) / 255.0);
        else
            m2 = lightness + saturation - Round((double(lightness) * saturation + 127.5) / 255.0);
        // m2 and m1 are the highest and lowest channel values of the colour; HueToRGB blends
        // between them for each channel.
        const int32_t m1 = 2 * lightness - m2;
        r = Round((HueToRGB(m1, m2, hue + 85) * 255.0 + 127.5) / 255.0);
        g = Round((HueToRGB(m1, m2, hue) * 255.0 + 127.5) / 255.0);
        b = Round((HueToRGB(m1, m2, hue - 85) * 255.0 + 127.5) / 255.0);
    }
    return RGBToColor(EnsureRange(r, 0, 255), EnsureRange(g, 0, 255), EnsureRange(b, 0, 255));
}

TAlphaColor ChangeLightness(TAlphaColor color, int32_t delta)
{
    // TAlphaColor keeps red in bits 16..23 and blue in the low byte, the reverse of TColor;
    // RGBToColor masks each shifted value to its low byte.
    const TColor c = RGBToColor(color >> 16, color >> 8, color);
    int32_t h, l, s;
    ColorToHLS(c, h, l, s);
    // The sum is taken in 64 bits so a delta near the int32 limits cannot overflow before the
    // clamp.
    l = EnsureRange<int64_t>(int64_t(l) + delta, 0, 255);
    return (ColorToAlphaColor(HLSToColor(h, l, s)) & 0x00FFFFFFu) | (color & 0xFF000000u);
}

int32_t ColorLightness(TColor color)
{
    int32_t h, l, s;
    ColorToHLS(color, h, l, s);
    return l;
}

// Hexadecimal colours

TColor HexToColor(const QString& text)
{
    // The length test comes before the prefix is removed, so "#" alone is black while "#F" pads to
    // 00000F, blue 15; only the first six characters are read.
    if (text.size() < 2)
        return 0;
    QString s = text;
    if (s.startsWith(u'#') || s.startsWith(u'$'))
        s.remove(0, 1);
    while (s.size() < 6)
        s.prepend(u'0');
    s = s.toUpper();
    auto digit = [](QChar c) -> uint32_t {
        char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        return 0;
    };
    auto pair = [&](int i) { return digit(s[i]) * 16 + digit(s[i + 1]); };
    return RGBToColor(pair(0), pair(2), pair(4));
}

QString ColorToHex(TColor color)
{
    return QStringLiteral("%1%2%3")
        .arg(GetRValue(color), 2, 16, QChar(u'0'))
        .arg(GetGValue(color), 2, 16, QChar(u'0'))
        .arg(GetBValue(color), 2, 16, QChar(u'0'))
        .toUpper();
}

// 8-bit texts

namespace {

QString BytesToStr(const char* text, size_t length)
{
    // Each byte becomes the character with the same code, so bytes 128-159 come out as C1 control
    // characters.
    QString s(qsizetype(length), Qt::Uninitialized);
    QChar* d = s.data();
    for (size_t i = 0; i < length; ++i)
        d[i] = QChar(char16_t(uint8_t(text[i])));
    return s;
}

size_t BoundedLen(const char* text, size_t maxLength)
{
    // memchr looks at no more than maxLength bytes, so an unterminated buffer is never read beyond
    // that bound.
    const void* zero = std::memchr(text, 0, maxLength);
    return zero ? size_t(static_cast<const char*>(zero) - text) : maxLength;
}

char16_t TypographicChar(uint8_t byte)
{
    switch (byte) {
    case 145:
        return 0x2018;
    case 146:
        return 0x2019;
    case 147:
        return 0x201C;
    case 148:
        return 0x201D;
    case 149:
        return 0x2022;
    case 150:
        return 0x2013;
    case 151:
        return 0x2014;
    case 152:
        return 0x02DC;
    case 153:
        return 0x2122;
    default:
        return byte;
    }
}

} // namespace

QString AnsiArrayToStr(const char* array, size_t length)
{
    if (!array)
        return {};
    return BytesToStr(array, BoundedLen(array, std::min<size_t>(length, 256)));
}

QString AnsiPCharToStr(const char* text)
{
    if (!text)
        return {};
    return BytesToStr(text, std::strlen(text));
}

QString AnsiPCharToStr(const char* text, size_t maxLength)
{
    if (!text)
        return {};
    return BytesToStr(text, BoundedLen(text, maxLength));
}

QString AnsiPCharToStrTypographic(const char* text, size_t maxLength)
{
    if (!text)
        return {};
    const size_t n = BoundedLen(text, maxLength);
    QString s(qsizetype(n), Qt::Uninitialized);
    QChar* d = s.data();
    for (size_t i = 0; i < n; ++i)
        d[i] = QChar(TypographicChar(uint8_t(text[i])));
    return s;
}

QString AnsiPCharToStrTypographic(const char* text)
{
    return text ? AnsiPCharToStrTypographic(text, std::strlen(text)) : QString();
}

QString WideCharsToStr(const char16_t* text, int32_t count)
{
    if (!text || count <= 0)
        return {};
    int32_t n = 0;
    while (n < count && text[n] != 0)
        ++n;
    return QString(reinterpret_cast<const QChar*>(text), n);
}

void StrToAnsiArray(const QString& text, char* dest, uint16_t maxLength)
{
    qsizetype n = text.indexOf(QChar(u'\0'));
    if (n < 0)
        n = text.size();
    n = std::min<qsizetype>(n, maxLength);
    for (qsizetype i = 0; i < n; ++i)
        dest[i] = char(platform::UnicodeToCp1252(text[i].unicode()));
    dest[n] = 0;
}

void StrToAnsiLowBytes(const QString& text, char* dest)
{
    const qsizetype n = text.size();
    // Units above 255 keep only their low byte; U+0141 is stored as 0x41.
    for (qsizetype i = 0; i < n; ++i)
        dest[i] = char(uint8_t(text[i].unicode()));
    dest[n] = 0;
}

QByteArray StrToAnsiLowBytes(const QString& text)
{
    QByteArray b(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        b[i] = char(uint8_t(text[i].unicode()));
    return b;
}

void AnsiBufCopy(char* dest, const char* source) { std::strcpy(dest, source); }

size_t AnsiBufLen(const char* text) { return std::strlen(text); }

bool AnsiBufEqual(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

bool AnsiBufEqualsStr(const char* text, const QString& s) { return AnsiPCharToStr(text) == s; }

namespace {

// Only ASCII a-z are folded; other bytes compare by their unsigned value, so bytes from 128 up
// sort after all ASCII.
int32_t FoldAZ(uint8_t c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

int32_t CompareFolded(const char* a, const char* b, size_t maxLength)
{
    for (size_t i = 0; i < maxLength; ++i) {
        const int32_t ca = FoldAZ(uint8_t(a[i]));
        const int32_t cb = FoldAZ(uint8_t(b[i]));
        if (ca != cb)
            return ca - cb;
        // Equal strings stop at their shared zero byte, which is why the unbounded form can pass
        // SIZE_MAX; "abc" against "ABD" returns 67 - 68 = -1.
        if (ca == 0)
            return 0;
    }
    return 0;
}

} // namespace

int32_t AnsiBufCompareText(const char* a, const char* b) { return CompareFolded(a, b, SIZE_MAX); }

int32_t AnsiBufCompareTextN(const char* a, const char* b, size_t maxLength) { return CompareFolded(a, b, maxLength); }

// Numbers, rectangles, version

QString IntToStrZero(int64_t value, int32_t width)
{
    QString s = QString::number(value);
    if (s.size() < width)
        s.prepend(QString(width - s.size(), u'0'));
    return s;
}

TRectF ScaleRectF(const TRectF& rect, float factor)
{
    const double f = factor;
    return TRectF { float(rect.Left * f), float(rect.Top * f), float(rect.Right * f), float(rect.Bottom * f) };
}

QString GetAppVersion()
{
    return QStringLiteral("%1.%2").arg(platform::AppVersionMajor()).arg(platform::AppVersionMinor());
}

QString TrimLeftControls(const QString& s)
{
    qsizetype begin = 0;
    while (begin < s.size() && s.at(begin).unicode() <= 32)
        ++begin;
    return s.mid(begin);
}

QString TrimRightControls(const QString& s)
{
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1).unicode() <= 32)
        --end;
    return s.left(end);
}

QString TrimControls(const QString& s) { return TrimLeftControls(TrimRightControls(s)); }

// Picture encoding

namespace {

std::unique_ptr<TMemoryStream> EncodeBitmap(const TBitmap* bitmap, const char* format, int quality)
{
    if (!bitmap || bitmap->IsEmpty())
        return nullptr;
    QByteArray bytes;
    if (!bitmap->Encode(bytes, format, quality)) {
        qCWarning(lcBase) << "picture of" << bitmap->Width() << "x" << bitmap->Height() << "could not be encoded as" << format;
        return nullptr;
    }
    auto stream = std::make_unique<TMemoryStream>(std::move(bytes));
    stream->Seek(0, TSeekOrigin::End);
    return stream;
}

} // namespace

uint32_t BitmapJPEGSize(const TBitmap* bitmap, uint16_t quality)
{
    // The size is found by encoding the whole picture and discarding the stream, so it costs as
    // much as BitmapToJPEGStream.
    auto s = BitmapToJPEGStream(bitmap, quality);
    return s ? uint32_t(s->Size()) : 0;
}

uint32_t BitmapPNGSize(const TBitmap* bitmap)
{
    auto s = BitmapToPNGStream(bitmap);
    return s ? uint32_t(s->Size()) : 0;
}

std::unique_ptr<TMemoryStream> BitmapToJPEGStream(const TBitmap* bitmap, uint16_t quality)
{
    return EncodeBitmap(bitmap, "JPG", std::min<int>(quality, 100));
}

std::unique_ptr<TMemoryStream> BitmapToPNGStream(const TBitmap* bitmap) { return EncodeBitmap(bitmap, "PNG", -1); }

// Compressed blocks

uint32_t ZCompressBuffer(const void* source, uint32_t length, QByteArray& dest)
{
    static const char kEmpty = 0;
    // With length 0 the deflater gets a real one-byte buffer instead of source, which may then be
    // null; the output is the zlib stream of empty input.
    dest = platform::ZDeflate(length ? source : &kEmpty, length);
    return uint32_t(dest.size());
}

void ZDecompressBuffer(QByteArray& block, size_t maxOutput)
{
    QByteArray out;
    if (!platform::ZInflate(block.constData(), size_t(block.size()), out, maxOutput)) {
        qCWarning(lcBase) << "compressed block of" << block.size() << "bytes refused: not a complete zlib stream of at most"
                          << maxOutput << "bytes";
        // Whatever the inflater left in out is dropped on failure, so the block ends empty however
        // far inflation got.
        out.clear();
    }
    block = std::move(out);
}

// Process-wide values

namespace {

struct ScreenValues {
    float Scale = 1.0f;
    bool Touch = false;
};

const ScreenValues* ReadScreenValues()
{
    static std::once_flag once;
    static ScreenValues values;
    static std::atomic<bool> ready { false };
    // After the first successful read this is the only path taken; the atomic load pairs with the
    // store inside call_once, so the values are complete when seen.
    if (ready.load())
        return &values;
    if (!platform::ApplicationExists())
        return nullptr; // too early: answer the defaults without keeping them
    // call_once makes concurrent first callers wait until both values are filled, and ready is set
    // last.
    std::call_once(once, [] {
        values.Scale = platform::ScreenPixelRatio();
        values.Touch = platform::HasTouchScreen();
        ready.store(true);
    });
    return &values;
}

} // namespace

float ScreenScale()
{
    const ScreenValues* v = ReadScreenValues();
    return v ? v->Scale : 1.0f;
}

namespace {
// -1: as the platform reports; 0 or 1: set by a test.
std::atomic<int> gTouchTrackingOverride { -1 };
} // namespace

// Any negative value means -1 and any other non-zero value 1, so 5 stores 1 and -3 stores -1.
void SetHasTouchTrackingForTesting(int value) { gTouchTrackingOverride.store(value < 0 ? -1 : (value ? 1 : 0)); }

bool HasTouchTracking()
{
    // The override is checked first so tests can force an answer even before the application
    // object exists.
    if (const int forced = gTouchTrackingOverride.load(); forced >= 0)
        return forced == 1;
    const ScreenValues* v = ReadScreenValues();
    return v && v->Touch;
}

} // namespace mirelo
