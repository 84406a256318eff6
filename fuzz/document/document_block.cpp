// Stored formatted documents: a block of exactly the input's length loaded
// into a document (and written again when it loads), pasted as a clipboard
// block and read as a template.

#include "fuzz_support.h"

#include "../../tests/document/doc_builders.h"

#include <vector>

using namespace mirelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    const std::vector<uint8_t> block(data, data + size); // exactly size bytes
    {
        TEditorInfo doc;
        if (doc.eiBuffers->LoadData(block.data(), block.size())) {
            (void)doc.eiBuffers->GetData();
            (void)doc.eiBuffers->FormatText();
        }
    }
    {
        TEditorInfo doc;
        test::AppendText(doc, QStringLiteral("paste here"), 0);
        doc.eiIndex = 5;
        doc.eiBuffers->InsertDataFrom(block.data(), block.size());
    }
    {
        TEditorInfo doc;
        doc.eiBuffers->LoadTemplateFromBuffer(block.data(), int32_t(block.size()));
    }
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    fuzz::EnsureApplication();
    std::vector<QByteArray> seeds;
    TEditorInfo rich;
    test::BuildRichDocument(rich);
    for (TEditorDocumentType type : { dtNormal, dtUseTemplate, dtTemplate }) {
        rich.eiEditorType = type;
        seeds.push_back(rich.eiBuffers->GetData());
    }
    rich.eiEditorType = dtNormal;
    const QByteArray normal = rich.eiBuffers->GetData();
    // The text box (the fifth object) stored with the data sizes 0 and
    // 0xFFFFFFFF: it is read by its own count all the same.
    for (uint32_t oiSize : { 0u, 0xFFFFFFFFu }) {
        QByteArray block = normal;
        test::SetU32At(block, test::StoredObjectSizeAt(rich, block, 4), oiSize);
        seeds.push_back(block);
    }
    // An object count whose high bits are set (the object table takes the low 16).
    QByteArray highCount = normal;
    test::SetU32At(highCount, 18, 0x00010006);
    seeds.push_back(highCount);
    // The format text carrying the objects and links as "<o" and "<h" records.
    seeds.push_back(test::WithFormatText(normal, rich.eiBuffers->FormatText()));
    rich.eiSelecting = true;
    rich.eiSelStart = 10;
    rich.eiSelEnd = uint32_t(rich.TextLength() - 1);
    seeds.push_back(rich.eiBuffers->GetSelectionData());
    TEditorInfo long_;
    test::BuildLongDocument(long_, 12, 2, 6);
    seeds.push_back(long_.eiBuffers->GetData());
    TEditorInfo empty;
    seeds.push_back(empty.eiBuffers->GetData());
    for (uint16_t id : { 0x0501, 0x0602, 0x0603 }) {
        test::TOldFormBlock old;
        old.Identifier = id;
        old.Fonts = { test::CharFormat(QStringLiteral("Arial"), 10) };
        old.Paras = { TParagraphItem::DefaultFormat() };
        old.Text = QStringLiteral("Xin chào\r\nem");
        old.Runs = { { 3, 0 }, { 5, 0 }, { 4, 0 } };
        seeds.push_back(old.Bytes());
    }
    return seeds;
}
