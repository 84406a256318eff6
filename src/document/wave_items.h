#pragma once

// Sentence timings of a recorded sound: for each spoken sentence, the stretch
// of the sound in which it is heard (milliseconds) and the stretch of a text
// (characters) that it reads. Exercises build these lists from their timing
// texts and ask which sentence is heard at a play position.
//
// Stored form (little-endian, packed): signature 0xDCA0 (32-bit), count n
// (32-bit), then n records of 13 bytes: WaveStart (u32), WaveEnd (u32),
// TextStart (u16), TextLen (u16), Used (one byte). Content is not stored.
// Readers check the count against the bytes there are; a list that does not
// fit is refused (left empty).

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TODFObj;
class TStream;

class TWaveSentence {
public:
    static constexpr uint32_t kSize = 13;

    uint32_t WaveStart = 0; // ms
    uint32_t WaveEnd = 0; // ms
    uint16_t TextStart = 0;
    uint16_t TextLen = 0;
    bool Used = true;
    QString Content; // carried, not stored

    // The wave range is empty when WaveEnd <= WaveStart.
    bool IsEmpty() const { return WaveEnd <= WaveStart; }
    // A non-empty range holding t, both ends inclusive.
    bool InTime(uint32_t t) const { return !IsEmpty() && WaveStart <= t && t <= WaveEnd; }
    uint32_t GetSize() const { return kSize; }
};

class TSentenceList {
public:
    static constexpr uint32_t kSignature = 0xDCA0;
    static constexpr uint32_t kHeaderSize = 8;

    TSentenceList() = default;
    TSentenceList(const TSentenceList&) = delete;
    TSentenceList& operator=(const TSentenceList&) = delete;

    int32_t Count() const { return int32_t(FList.size()); }
    // Takes the sentence over; answers it.
    TWaveSentence* Add(std::unique_ptr<TWaveSentence> Sentence);
    // Null outside the list.
    TWaveSentence* GetItems(int32_t Index) const;
    // -1 for null or a sentence not in the list.
    int32_t IndexOf(const TWaveSentence* Sentence) const;
    void DeleteItem(int32_t Index);
    void RemoveItem(TWaveSentence* Sentence);
    void Clear() { FList.clear(); }

    // 13 x n + 8: the size of the stored form.
    uint32_t Size() const { return kSize * uint32_t(FList.size()) + kHeaderSize; }
    static constexpr uint32_t kSize = TWaveSentence::kSize;

    // Stored form.

    QByteArray SaveToMemory() const;
    // Writes the stored form into a block of BlockSize bytes; false (nothing
    // written) when the block is smaller than Size().
    bool SaveToMemory(uint8_t* Block, size_t BlockSize) const;
    void SaveToStream(TStream& Stream) const;
    // Replaces (atomically) or creates the file; raises EFCreateError when it
    // cannot be written.
    bool SaveToFile(const QString& Path) const;
    // Clears the list, then reads the stored form at the stream's position;
    // the list stays empty for another signature or a count the rest of the
    // stream cannot hold.
    void LoadFromStream(TStream& Stream);
    // The file (opened for reading, sharing allowed); raises EFOpenError when
    // it cannot be opened. True.
    bool LoadFromFile(const QString& Path);
    // Clears the list, then reads the stored form from a block of Size bytes;
    // the list stays empty for another signature or when Size < 13 x n + 8.
    // Unlike the stream reader it takes each text length as a signed 16-bit
    // number and keeps its absolute value (0xFFFF reads as 1, 0x8000 as
    // 32,768); the two differ only for lengths of 32,768 and more.
    void LoadFromMemory(const uint8_t* Block, size_t Size);
    // The memo of field FieldName in the current record of the table
    // component's table; nothing when the component is not active, the field
    // is no memo field or the memo is empty.
    void LoadFromODFMemo(TODFObj* Table, const QString& FieldName);

    // Lookups (first in list order; null when none).

    // The sentence whose non-empty wave range holds t.
    TWaveSentence* ItemInTime(uint32_t t) const;
    // The sentence starting at t cut down to a whole 100 ms.
    TWaveSentence* ItemAtTime(uint32_t t) const;
    // The sentence whose text stretch TextStart..TextStart + TextLen holds p.
    TWaveSentence* ItemAtText(int32_t p) const;
    // ItemAtText, else the sentence after the gap p lies in.
    TWaveSentence* WaveOfText(int32_t p) const;
    // Deletes, from the last to the first, every sentence whose wave range
    // holds another sentence's range still in the list.
    void Optimize();

private:
    std::vector<std::unique_ptr<TWaveSentence>> FList;
};

} // namespace mirelo
