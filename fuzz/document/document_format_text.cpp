// The format text and string form of documents (the input as UTF-16 text),
// read into a document and written again.

#include "fuzz_support.h"

#include "../../tests/document/doc_builders.h"

using namespace mirelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    TEditorInfo doc;
    doc.eiBuffers->SetFormatText(fuzz::Utf16FromBytes(data, size));
    (void)doc.eiBuffers->FormatText();
    (void)doc.eiBuffers->GetData();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    fuzz::EnsureApplication();
    std::vector<QByteArray> seeds;
    TEditorInfo rich;
    test::BuildRichDocument(rich);
    seeds.push_back(fuzz::BytesFromUtf16(rich.eiBuffers->FormatText()));
    seeds.push_back(fuzz::BytesFromUtf16(rich.eiBuffers->BuildFormatText()));
    seeds.push_back(fuzz::BytesFromUtf16(QStringLiteral("<f0>a</>b<p2:1><f3>c<e0:0>")));
    seeds.push_back(fuzz::BytesFromUtf16(QStringLiteral("<xyz<f><p5><j3<e1:2>after<o1\r\n2>")));
    return seeds;
}
