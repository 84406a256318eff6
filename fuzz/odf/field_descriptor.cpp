// Field descriptors read one by one (TStructItem::Read): input is a u16
// record size, then descriptor bytes. Every descriptor accepted is bound to
// a record buffer of that size and its value read and written.

#include "fuzz_support.h"
#include "odf_fuzz_common.h"

#include "odf/odf_field.h"
#include "platform/exceptions.h"

#include <vector>

using namespace mirelo;
using namespace mirelo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    uint16_t recordSize;
    std::memcpy(&recordSize, data, 2);
    std::vector<uint8_t> record(recordSize, 0xA5);
    TMemoryStream in(QByteArray(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2)));
    try {
        for (int i = 0; i < 64; ++i) {
            auto item = TStructItem::Read(in, record.empty() ? nullptr : record.data(), record.size());
            if (!item)
                continue;
            (void)item->Fieldname();
            (void)item->GetDataStr();
            (void)item->Value();
            (void)item->fu();
            (void)item->GetDataValue();
            item->SetDataString(QStringLiteral("value 12.5"));
            (void)item->GetDataStr();
            TMemoryStream out;
            item->Write(out);
        }
    } catch (const EStreamError&) {
        // the descriptors ran out
    }
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    // The descriptors of our own seed table, with its record size.
    const QByteArray& table = SeedTable().Table;
    const int offset = int(uint8_t(table[20]) | (uint8_t(table[21]) << 8));
    QByteArray input = table.mid(22, 2) + table.mid(TODFHeader::StoredSize, offset - TODFHeader::StoredSize);
    return { input, QByteArray("\x05\x00", 2) + table.mid(TODFHeader::StoredSize, 36) };
}
