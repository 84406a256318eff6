#pragma once

// TDocumentMarks: the marked ranges a document view keeps beside the text
// (apart from the mark bit of the format bytes). The ranges follow the text
// as it is edited and drop out when they collapse.
//
// Binary form (little-endian): a 16-bit count n, then n records of the range's
// first and last index (32-bit unsigned each). An empty list has no form.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo {

class TByteReader;
class TByteWriter;

struct TDocumentMarkInfo {
    uint32_t miStart = 0;
    uint32_t miEnd = 0;
    friend bool operator==(const TDocumentMarkInfo&, const TDocumentMarkInfo&) = default;
};

class TDocumentMarkItem {
public:
    static constexpr uint32_t kSize = 8;
    // The ends are put in order.
    TDocumentMarkItem(uint32_t AStart, uint32_t AEnd);
    explicit TDocumentMarkItem(TDocumentMarkInfo AInfo)
        : Info(AInfo)
    {
    }

    TDocumentMarkInfo Info;

    void Write(TByteWriter& Out) const;
    uint32_t GetSize() const { return kSize; }
    bool InItem(uint32_t Idx) const { return Info.miStart <= Idx && Idx <= Info.miEnd; }
    // miStart or miEnd lies in AStart..AEnd.
    bool IntersectAt(uint32_t AStart, uint32_t AEnd) const;
    // Delta characters were inserted (positive) or deleted (negative) at Idx;
    // an end inside a deleted stretch moves to its edge (never below 0).
    void UpdateAt(uint32_t Idx, int32_t Delta);
};

class TDocumentMarks {
public:
    TDocumentMarks() = default;
    TDocumentMarks(const TDocumentMarks&) = delete;
    TDocumentMarks& operator=(const TDocumentMarks&) = delete;

    uint32_t Count() const { return uint32_t(FList.size()); }
    // 2 + 8 per mark; 0 for an empty list.
    uint32_t DataSize() const;
    // Null outside the list.
    TDocumentMarkItem* GetItems(int32_t Index) const;
    // Frees every mark; no event.
    void Clear() { FList.clear(); }
    // Removes and frees p, then OnChanged.
    void Delete(TDocumentMarkItem* p);
    // RemoveAt, then appends the range, then OnChanged.
    void SetMarkAt(uint32_t AStart, uint32_t AEnd);
    // Removes every mark that IntersectAt the range; no event.
    void RemoveAt(uint32_t AStart, uint32_t AEnd);
    // The first mark holding Idx; null when none.
    TDocumentMarkItem* MarkAt(uint32_t Idx) const;
    // Shifts every mark; marks whose start is then not below their end go.
    void UpdateAt(uint32_t Idx, int32_t Delta);
    // Appends the marks of a binary form (the list is not cleared first), then
    // OnChanged; false (nothing appended, no event) when the form does not fit.
    bool LoadFrom(TByteReader& In);
    // Appends the binary form (at most 65535 marks, the count being 16-bit).
    void SaveTo(TByteWriter& Out) const;

    // Called with the list after Delete, SetMarkAt and LoadFrom.
    std::function<void(TDocumentMarks* Sender)> OnChanged;

private:
    void Changed();

    std::vector<std::unique_ptr<TDocumentMarkItem>> FList;
};

} // namespace mirelo
