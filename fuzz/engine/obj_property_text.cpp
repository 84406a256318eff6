// Property texts of scene objects: the stored bytes (one byte per character,
// "&#n#" escapes) read into an object line by line, then the checks that hold
// for every text: the text the object writes reads back into the same text, and
// the value helpers take every value without fault.

#include "fuzz_support.h"

#include "base/general_types.h"
#include "base/viet_codes.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_types.h"

#include <QStringList>

#include <cstdlib>

namespace {

class TTextObject : public mirelo::TVXObjBase {
public:
    void Apply(const QString& text) { ApplyPropertyText(text); }

    void SetPropertyFromText(const QString& key, const QString& value) override
    {
        // Every value through the helpers kinds use.
        (void)mirelo::PropStrToColor(value);
        (void)mirelo::PropStrToRect(value);
        (void)mirelo::PropStrToRectF(value);
        (void)mirelo::HexTextToInt(value);
        QStringList items;
        mirelo::EscTextToStrings(value, items);
        mirelo::TVXObjBase::SetPropertyFromText(key, value);
    }
};

QByteArray Stored(const QString& text)
{
    QByteArray bytes = mirelo::StrToAnsiLowBytes(mirelo::EscapeUnicodeChars(text));
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = mirelo::UnescapeUnicodeChars(
        mirelo::AnsiPCharToStr(reinterpret_cast<const char*>(data), size));
    TTextObject first;
    first.Apply(text);
    const QString written = first.PropertiesToText();
    TTextObject second;
    second.Apply(written);
    if (second.PropertiesToText() != written)
        std::abort();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    mirelo::TVXObjBase plain;
    seeds.push_back(Stored(plain.PropertiesToText()));

    mirelo::TVXObjBase full;
    full.FName = QString::fromUtf8("Bóng Đá");
    full.FTextID = QStringLiteral("a: b & c &#");
    full.Fx = 1234567.875f;
    full.Fy = -0.125f;
    full.FWidth = 320;
    full.FHeight = 240;
    full.FFlipX = -1;
    full.FTrans = 250;
    full.FEnabled = false;
    full.FTagFloat = 1.5e20;
    full.FHottrackColor = 0x00123456;
    full.FDragRegion = {1, 2, 300.5f, 400};
    seeds.push_back(Stored(full.PropertiesToText()));

    seeds.push_back(QByteArray("Visible:0123\rX:12,5\rName:  x \rHotColor:#80FF0000\rDragRgn:1,2\rno colon\r\r"));
    seeds.push_back(QByteArray("Text:one\r\ntwo:three\nTag:$7FFFFFFF\rFlipX:70000\rName:&#272;&#0#&#99999999999#"));
    return seeds;
}
