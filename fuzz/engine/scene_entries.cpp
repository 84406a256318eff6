// Picture and sound entry records as the scene file holds them: the first byte
// picks how many picture records follow (low nibble) and the flags of the
// scene (bit 4 designing, bit 5 pictures always in memory, bit 6 sounds
// always in memory); then picture records, then sound records up to the end.
// Every read must stay inside the input, leave the stream past the record it
// read, and what reads must be written and read back alike.

#include "fuzz_support.h"

#include "engine/vx_dib_entry.h"
#include "engine/vx_scene.h"
#include "engine/vx_sound_entry.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <cstdlib>
#include <memory>

namespace {

void CheckPictureRoundTrip(mirelo::TVXScene& scene, mirelo::TDibEntry& entry)
{
    if (entry.StoredInFile || !entry.Dib())
        return;
    mirelo::TMemoryStream out;
    try {
        entry.SaveToStream(out);
    } catch (const mirelo::EWriteError&) {
        return;
    }
    out.SetPosition(0);
    const bool designing = scene.Designing;
    scene.Designing = true;
    mirelo::TDibEntry back;
    back.SetParent(&scene);
    back.LoadFromStream(out);
    scene.Designing = designing;
    if (out.Position() != out.Size() || !back.Dib() || back.Dib()->Width() != entry.Dib()->Width()
        || back.Dib()->Height() != entry.Dib()->Height())
        std::abort();
}

void CheckSoundRoundTrip(mirelo::TVXScene& scene, mirelo::TSoundEntry& entry)
{
    if (!entry.IsLoaded())
        return;
    mirelo::TMemoryStream out;
    entry.SaveToStream(out);
    out.SetPosition(0);
    mirelo::TSoundEntry back;
    back.SetParent(&scene);
    const bool designing = scene.Designing;
    scene.Designing = true;
    back.LoadFromStream(out);
    scene.Designing = designing;
    if (out.Position() != out.Size() || back.Buffer() != entry.Buffer() || back.SoundStyle != entry.SoundStyle)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    mirelo::TVXScene scene;
    scene.Designing = (data[0] & 0x10) != 0;
    scene.AlwaysLoadDibIntoMemory = (data[0] & 0x20) != 0;
    scene.AlwaysLoadSoundIntoMemory = (data[0] & 0x40) != 0;
    const int pictures = data[0] & 0x0F;
    mirelo::TMemoryStream input(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    input.SetPosition(1);
    try {
        for (int i = 0; i < pictures; ++i) {
            const int64_t at = input.Position();
            mirelo::TDibEntry entry;
            entry.SetParent(&scene);
            entry.LoadFromStream(input);
            if (input.Position() != int64_t(entry.Position) + entry.Size || int64_t(entry.Position) != at + 9
                || input.Position() > input.Size())
                std::abort();
            // A lazy read from the same stream reads the same place. Writing
            // the entry elsewhere moves its recorded place, so the next record's
            // place is taken first.
            const int64_t next = input.Position();
            entry.ReloadFrom(input);
            CheckPictureRoundTrip(scene, entry);
            input.SetPosition(next);
        }
        while (input.Position() < input.Size()) {
            mirelo::TSoundEntry entry;
            entry.SetParent(&scene);
            entry.LoadFromStream(input);
            if (input.Position() != int64_t(entry.Position) + entry.Size || input.Position() > input.Size())
                std::abort();
            const int64_t next = input.Position();
            entry.ReloadFrom(input);
            if (entry.Size > 0 && !entry.IsLoaded())
                std::abort();
            CheckSoundRoundTrip(scene, entry);
            input.SetPosition(next);
        }
    } catch (const mirelo::EReadError&) {
        return 0;
    }
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    mirelo::TVXScene scene;
    scene.Designing = true;

    mirelo::TMemoryStream stream;
    stream.WriteU8(0x13); // three pictures, designing
    for (int i = 0; i < 3; ++i) {
        mirelo::TDibEntry entry;
        entry.SetParent(&scene);
        entry.LoadWhenUsed = i != 0;
        if (i == 2) {
            entry.StoredInFile = true;
            entry.Filename = QStringLiteral("ten_chars_");
        } else {
            auto dib = std::make_unique<mirelo::TDibObject>();
            dib->SetSize(3 + i, 2);
            dib->Image()->Clear(0xFF204080u);
            entry.SetDib(std::move(dib));
        }
        entry.SaveToStream(stream);
    }
    const char* names[] = {"Bell", "Tr\xc3\xb4ng", ""};
    for (int i = 0; i < 3; ++i) {
        mirelo::TSoundEntry entry;
        entry.SetParent(&scene);
        entry.SoundStyle = uint8_t(i + 2);
        entry.SoundName = QString::fromUtf8(names[i]);
        entry.LoadWhenUsed = i == 1;
        entry.SetBuffer(QByteArray(5 + i, char('a' + i)));
        entry.SaveToStream(stream);
    }
    seeds.push_back(stream.Bytes());

    // Lazy everything, no designing: records skipped and read on use.
    QByteArray lazy = stream.Bytes();
    lazy[0] = 0x03;
    seeds.push_back(lazy);
    return seeds;
}
