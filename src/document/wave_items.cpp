/*
 * Reads, writes and searches lists of sentence timings, each record tying a stretch of sound in
 * milliseconds to a stretch of text in characters. Saving always builds the whole stored form in
 * memory through WriteList, then hands it to a block, a stream or a file. Loading always clears
 * the list first, reads the 8-byte header, and lets CheckedCount decide from the signature and the
 * bytes left whether ReadRecords may run. The stream reader keeps each text length as stored,
 * while the memory and memo readers take it as a signed number's absolute value. Lookups scan in
 * list order and answer the first match or null.
 */
#include "document/wave_items.h"

#include "document/document_log.h"
#include "odf/odf_comps.h"
#include "odf/odf_file.h"
#include "platform/byte_reader.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/stream.h"

#include <algorithm>
#include <cstdlib>

namespace mirelo {

namespace {

void WriteList(TByteWriter& out, const std::vector<std::unique_ptr<TWaveSentence>>& list)
{
    // Header first: the signature and then the record count, 8 bytes, so the result is always
    // Size() bytes long.
    out.U32(TSentenceList::kSignature);
    out.I32(int32_t(list.size()));
    for (const auto& s : list) {
        out.U32(s->WaveStart);
        out.U32(s->WaveEnd);
        out.U16(s->TextStart);
        out.U16(s->TextLen);
        // Content is not written, so a list read back has empty Content in every sentence.
        out.U8(s->Used ? 1 : 0);
    }
}

// How a reader takes the stored text length.
enum class TTextLenRead {
    Unsigned, // as stored
    SignedAbs, // as a signed 16-bit number, its absolute value
};

// The records after a header whose count is checked against what follows.
void ReadRecords(
    TByteReader& in, int32_t count, TTextLenRead textLen, std::vector<std::unique_ptr<TWaveSentence>>& list)
{
    // The caller has already checked that count records fit, so the reader is never asked for more
    // than it holds.
    for (int32_t i = 0; i < count; ++i) {
        auto s = std::make_unique<TWaveSentence>();
        s->WaveStart = in.U32();
        s->WaveEnd = in.U32();
        s->TextStart = in.U16();
        const uint16_t len = in.U16();
        // 0x8000 (-32,768) stays 32,768; 0xFFFF (-1) becomes 1.
        s->TextLen = textLen == TTextLenRead::SignedAbs ? uint16_t(std::abs(int32_t(int16_t(len)))) : len;
        s->Used = in.U8() != 0;
        list.push_back(std::move(s));
    }
}

// The count of a stored form whose rest holds `remaining` bytes, or -1 when
// the signature is wrong or the records do not fit.
int32_t CheckedCount(uint32_t signature, int32_t count, uint64_t remaining, const char* source)
{
    // A wrong signature is refused without a log line; only a count that does not fit is logged.
    if (signature != TSentenceList::kSignature)
        return -1;
    // A count of zero, or a negative stored count, gives an empty list and no log line.
    if (count <= 0)
        return 0;
    // The product is taken in 64 bits, so even the largest int32 count times 13 cannot wrap.
    // Example: a count of 3 needs 39 bytes, so 38 bytes left is refused and 39 is accepted.
    if (uint64_t(count) * TWaveSentence::kSize > remaining) {
        LogDocumentRefusal(QStringLiteral("sentence list: %1 records past the data").arg(count),
            QString::fromLatin1(source), TSentenceList::kHeaderSize, count);
        return -1;
    }
    return count;
}

} // namespace

TWaveSentence* TSentenceList::Add(std::unique_ptr<TWaveSentence> Sentence)
{
    FList.push_back(std::move(Sentence));
    // The list owns the sentence from here on; the returned pointer stays valid until the sentence
    // is deleted or the list is cleared.
    return FList.back().get();
}

TWaveSentence* TSentenceList::GetItems(int32_t Index) const
{
    return Index >= 0 && size_t(Index) < FList.size() ? FList[size_t(Index)].get() : nullptr;
}

int32_t TSentenceList::IndexOf(const TWaveSentence* Sentence) const
{
    if (!Sentence)
        return -1;
    // Matching is by address, so an equal copy that is not in the list answers -1.
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i].get() == Sentence)
            return int32_t(i);
    return -1;
}

void TSentenceList::DeleteItem(int32_t Index)
{
    // An index outside the list, including the -1 from IndexOf, does nothing; this is what lets
    // RemoveItem pass a missing sentence.
    if (Index >= 0 && size_t(Index) < FList.size())
        FList.erase(FList.begin() + Index);
}

void TSentenceList::RemoveItem(TWaveSentence* Sentence) { DeleteItem(IndexOf(Sentence)); }

QByteArray TSentenceList::SaveToMemory() const
{
    QByteArray bytes;
    // The reserve is an exact fit, because the writer adds Size() bytes.
    bytes.reserve(qsizetype(Size()));
    TByteWriter out(bytes);
    WriteList(out, FList);
    return bytes;
}

bool TSentenceList::SaveToMemory(uint8_t* Block, size_t BlockSize) const
{
    const QByteArray bytes = SaveToMemory();
    // A null block answers false as well, and nothing is copied.
    if (!Block || BlockSize < size_t(bytes.size()))
        return false;
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(Block));
    return true;
}

void TSentenceList::SaveToStream(TStream& Stream) const { Stream.WriteBytes(SaveToMemory()); }

bool TSentenceList::SaveToFile(const QString& Path) const
{
    // The method either throws or answers true; it never answers false.
    if (!platform::SaveFileAtomic(Path, SaveToMemory()))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\"").arg(Path));
    return true;
}

void TSentenceList::LoadFromStream(TStream& Stream)
{
    Clear();
    uint8_t header[kHeaderSize];
    // A stream with fewer than 8 bytes left leaves the list empty.
    if (Stream.Read(header, kHeaderSize) != kHeaderSize)
        return;
    TByteReader in(header, kHeaderSize);
    const uint32_t signature = in.U32();
    const int32_t stored = in.I32();
    // Clamped at 0 so that a position past the end cannot turn into a huge unsigned remainder.
    const int64_t remaining = std::max<int64_t>(0, Stream.Size() - Stream.Position());
    const int32_t count = CheckedCount(signature, stored, uint64_t(remaining), "stream");
    if (count <= 0)
        return;
    // Only the checked number of record bytes is read; anything after them stays in the stream.
    const QByteArray records = Stream.ReadBytes(int64_t(count) * kSize);
    TByteReader body(records);
    ReadRecords(body, count, TTextLenRead::Unsigned, FList);
}

bool TSentenceList::LoadFromFile(const QString& Path)
{
    TFileStream stream(Path, fmOpenRead | fmShareDenyNone);
    LoadFromStream(stream);
    return true;
}

void TSentenceList::LoadFromMemory(const uint8_t* Block, size_t Size)
{
    Clear();
    TByteReader in(Block, Size);
    const uint32_t signature = in.U32();
    const int32_t stored = in.I32();
    // A block shorter than the 8-byte header leaves the list empty.
    if (in.Err())
        return;
    const int32_t count = CheckedCount(signature, stored, in.Remaining(), "memory");
    if (count > 0)
        ReadRecords(in, count, TTextLenRead::SignedAbs, FList);
}

void TSentenceList::LoadFromODFMemo(TODFObj* Table, const QString& FieldName)
{
    // A missing, inactive or unopened table leaves the list as it was. It is not cleared here,
    // because only LoadFromMemory clears.
    if (!Table || !Table->Active() || !Table->ODF())
        return;
    const auto data = Table->ODF()->ReadFromMemo(FieldName);
    // An absent or empty memo also leaves the list untouched.
    if (!data || data->isEmpty())
        return;
    LoadFromMemory(reinterpret_cast<const uint8_t*>(data->constData()), size_t(data->size()));
}

TWaveSentence* TSentenceList::ItemInTime(uint32_t t) const
{
    for (const auto& s : FList)
        if (s->InTime(t))
            return s.get();
    return nullptr;
}

TWaveSentence* TSentenceList::ItemAtTime(uint32_t t) const
{
    // Integer division cuts t down, so 1,250 looks for a sentence starting at exactly 1,200. A
    // start of 1,250 is never found.
    const uint32_t start = (t / 100) * 100;
    for (const auto& s : FList)
        if (s->WaveStart == start)
            return s.get();
    return nullptr;
}

TWaveSentence* TSentenceList::ItemAtText(int32_t p) const
{
    // Both ends are inclusive, so neighbours that touch share a position. With A at 0, length 5
    // and B at 5, p = 5 answers A, the first in the list.
    for (const auto& s : FList)
        if (s->TextStart <= p && p <= int32_t(s->TextStart) + s->TextLen)
            return s.get();
    return nullptr;
}

TWaveSentence* TSentenceList::WaveOfText(int32_t p) const
{
    // Same test as in ItemAtText.
    auto holds = [p](const TWaveSentence& s) { return s.TextStart <= p && p <= int32_t(s.TextStart) + s.TextLen; };
    for (size_t i = 0; i < FList.size(); ++i) {
        if (holds(*FList[i]))
            return FList[i].get();
        // In the gap between this sentence's text and the next one's.
        if (i + 1 < FList.size() && p > int32_t(FList[i]->TextStart) + FList[i]->TextLen
            && p < FList[i + 1]->TextStart)
            return FList[i + 1].get();
    }
    return nullptr;
}

void TSentenceList::Optimize()
{
    // Walking from the end means erasing element i never shifts an index the loop has still to
    // visit.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (size_t(i) >= FList.size())
            continue;
        const TWaveSentence& s = *FList[size_t(i)];
        // The outer sentence is the one removed. With A at 0..1000 and B at 200..400, A holds B
        // and is deleted. With two identical ranges, the later one goes first, and the earlier one
        // then holds nothing and stays.
        const bool holdsAnother = std::any_of(FList.begin(), FList.end(), [&](const auto& other) {
            return other.get() != &s && other->WaveStart >= s.WaveStart && other->WaveEnd <= s.WaveEnd;
        });
        if (holdsAnother)
            FList.erase(FList.begin() + i);
    }
}

} // namespace mirelo
