// Packed exercise records: inflated within their cap, taken apart against
// their header, the text of the text styles read and a request document
// loaded into a hidden viewer.

#include "fuzz_support.h"

#include "document/doc_view.h"
#include "objects/exercise/exercise_record.h"
#include "platform/bitmap.h"
#include "platform/stream.h"

#include <cstdlib>

using namespace mirelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    // Bytes that ReadExerciseRecord rejects give no record and end the input.
    const std::optional<TExerciseRecord> record = ReadExerciseRecord(data, size);
    if (!record)
        return 0;
    // The sizes are widened to size_t before adding; if data and request together exceed
    // kMaxInflatedRecord, the run aborts, so the inflation cap is checked on every input.
    if (size_t(record->Data.size()) + size_t(record->Request.size()) > kMaxInflatedRecord)
        std::abort();
    // For styles 1 through 6, the text taken from the data may be at most half the data's byte
    // count (40 bytes allow 20 characters); any more aborts.
    if (record->Style >= 1 && record->Style <= 6 && ExerciseRecordText(record->Data).size() > record->Data.size() / 2)
        std::abort();
    // Only a non-empty request of type 0 is loaded into a 200 x 100 view and rendered to a bitmap.
    if (record->RequestType == 0 && !record->Request.isEmpty()) {
        TDocumentView view;
        view.SetBounds(0, 0, 200, 100);
        view.LoadBlock(record->Request);
        view.RenderToBitmap();
    }
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    fuzz::EnsureApplication();
    // A one-line document saved to a stream supplies the request bytes that two of the seeds
    // carry.
    TDocumentView doc;
    doc.SetBounds(0, 0, 200, 100);
    doc.AppendText(QStringLiteral("Read and choose."), 0);
    doc.Refresh();
    QByteArray request;
    {
        TMemoryStream stream;
        doc.SaveDataToStream(stream);
        request = stream.Bytes();
    }
    std::vector<QByteArray> seeds;
    const auto add = [&](uint8_t style, uint32_t option, const QByteArray& payload, const QByteArray& req) {
        TExerciseRecord r;
        r.Style = style;
        r.Option = option;
        r.Data = payload;
        r.Request = req;
        seeds.push_back(PackExerciseRecord(r));
    };
    add(1, 2, ExerciseRecordTextData(QStringLiteral("I {am} a pupil.")), {});
    add(2, 0, ExerciseRecordTextData(QStringLiteral("1. Pick one\r\n*yes\r\nno")), request);
    add(4, 0, ExerciseRecordTextData(QStringLiteral("one\r\ntwo\r\nthree")), request);
    // Styles 7 and 11 fall outside the range of the text-length check, so their payloads are raw
    // bytes rather than text data.
    add(7, 0x52000000u, QByteArray(40, 'x'), {});
    add(11, 0, QByteArray(4, 'a'), {});
    return seeds;
}
