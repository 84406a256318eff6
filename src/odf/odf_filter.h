#pragma once

// Filter files: a stored selection of a table's records. The file is a 6-byte
// header (u16 identifier 0xDCBF, u32 count) and count u32 entries, the record
// numbers (or positions of the active index) in the order of the selection.
// While a table uses a filter, its position n is the filter's n-th entry.
//
// The file operations take full paths; callers with names from content
// resolve them first (platform::ResolveContentPath).

#include <QString>

#include <cstdint>
#include <memory>

namespace mirelo {

class TStream;

// TFilterInfo, the 6-byte header.
struct TFilterInfo {
    static constexpr int32_t StoredSize = 6;
    static constexpr uint16_t Identifier = 0xDCBF;

    uint16_t ftiID = Identifier;
    uint32_t ftiQuantity = 0;
};

class TODFFilter {
public:
    // Create: makes the file anew (replacing one of that name) with the header
    // {0xDCBF, 0}, ready for writing. State -1 when it cannot be created.
    static std::unique_ptr<TODFFilter> Create(const QString& Pathname);
    // The same on a new memory stream.
    static std::unique_ptr<TODFFilter> CreateMemory();
    // Open: an existing filter file for reading only. State 0 only when the
    // identifier is 0xDCBF and the file is exactly 6 + 4 × count bytes long.
    static std::unique_ptr<TODFFilter> Open(const QString& Pathname);

    // In writing mode, does what Finish does; then frees the stream.
    virtual ~TODFFilter();
    TODFFilter(const TODFFilter&) = delete;
    TODFFilter& operator=(const TODFFilter&) = delete;

    // 0 usable, -1 not usable (no stream or an invalid file).
    int32_t State() const { return FState; }
    // 1 writing (Create, CreateMemory), 0 reading (Open).
    uint8_t Mode() const { return FMode; }
    // Entries written so far (writing mode).
    uint32_t Count() const { return FCount; }
    // The header; ftiQuantity is the record count a table using the filter reports.
    const TFilterInfo& Header() const { return FHeader; }
    // The stream (null when it could not be opened or created); the filter owns it.
    TStream* Handle() const { return FHandle.get(); }

    // Writing mode with State 0: appends i as a 4-byte entry. Otherwise nothing.
    void Write(uint32_t i);
    // Writing mode: ftiQuantity = Count and the header is written back at
    // offset 0; the filter stays open. Reading mode: nothing.
    void Finish();
    // The i-th entry (1-based); 0 when State is not 0, i is 0 or beyond the
    // entries, or the entry cannot be read.
    virtual uint32_t RecordAt(uint32_t i);

protected:
    TODFFilter() = default;

private:
    std::unique_ptr<TStream> FHandle;
    uint32_t FCount = 0;
    uint8_t FMode = 0;
    int32_t FState = -1;
    TFilterInfo FHeader;

    void StartWriting();
};

} // namespace mirelo
