#pragma once

// TVXObjBright (kind 19): a picture that keeps the settings of a brightness
// cycle (an index range, a current index, a step, a back-and-forth switch and
// a set of colour indexes) and shows the picture as the base draws it; its
// frames change neither the settings nor the look.
//
// Its object record is the base record followed by 32 bytes, the colour set:
// index n (0..255) belongs to it when bit n mod 8 (bit 0 the least
// significant) of byte n div 8 is set. The other settings travel in the
// property text ("Min:", "Max:", "Current:", "Increasement:", "Return:").

#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"

#include <array>
#include <cstdint>

namespace mirelo {

class TVXObjBright : public TVXObjBase {
public:
    static constexpr int32_t ColorSetSize = 32;

    TVXObjBright();
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void CopyFrom(const TVXObjBase& source) override;
    // The base record, then exactly 32 colour-set bytes; raises EReadError
    // when the record ends before them.
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void Write(TStream& stream) const override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;

    bool HasColor(uint8_t index) const { return (Colors[index / 8] >> (index % 8)) & 1; }
    void SetColor(uint8_t index, bool in);

    int16_t Min = 0;
    int16_t Max = 255;
    bool Return = true;
    int16_t Increasement = 5;
    int16_t Current = 0;
    // Every index by default.
    std::array<uint8_t, ColorSetSize> Colors;
};

} // namespace mirelo
