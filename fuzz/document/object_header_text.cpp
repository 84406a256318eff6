// The text form of embedded objects' headers (the input as UTF-16 text): the
// object it describes is made (asking the host for its data) and written again.

#include "fuzz_support.h"

#include "../../tests/document/doc_builders.h"

using namespace mirelo;

namespace {

// A host that answers every linked object with a small picture.
class THost : public TEditorInfo {
public:
    std::optional<QByteArray> ObjectGetData(const TObjectInfo& Info) override
    {
        static const QByteArray picture = test::DexOf(test::PatternPicture(4, 3));
        return Info.oiStyle == kObjPicture ? std::optional<QByteArray>(picture) : std::nullopt;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    THost doc;
    doc.eiObjects->NewObjectFromText(fuzz::Utf16FromBytes(data, size));
    if (TObjectItem* obj = doc.eiObjects->GetObject(0)) {
        (void)obj->GetTextData();
        QByteArray out;
        TByteWriter writer(out);
        obj->WriteTo(writer);
    }
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    fuzz::EnsureApplication();
    std::vector<QByteArray> seeds;
    TEditorInfo rich;
    test::BuildRichDocument(rich);
    for (int i = 0; i < rich.eiObjects->Count(); ++i)
        seeds.push_back(fuzz::BytesFromUtf16(rich.eiObjects->GetObject(i)->GetTextData()));
    return seeds;
}
