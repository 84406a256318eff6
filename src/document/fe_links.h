#pragma once

// THyperLinks: the hyperlinks and comments of a formatted document, each a
// TLinkItem over a range of the text (both ends inclusive). A hyperlink carries
// a target (an 8-bit text) and a datum for the host; a comment a UTF-16 text
// and a datum. The text buffer shifts the ranges as text is inserted or
// deleted.
//
// Links section of the stored form: a 16-bit count, then per link its 268-byte
// THyperTextInfo and ikTextSize bytes of comment (UTF-16 with its terminator).
// Text record (inside the string form's "<h" tag): start, end and datum in
// decimal and the target, four lines joined by CR LF; comments are not part of it.
//
// Link targets and comment texts come from content: the host treats them as
// opaque keys (it resolves them itself), never as paths or commands.

#include "document/fe_types.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TByteReader;
class TByteWriter;
class TEditorInfo;
class TStream;

// What the viewer hands to its comment event.
struct TCommentInfo {
    int32_t ciStart = 0;
    int32_t ciEnd = 0;
    int16_t ciData = 0;
    QString ciComment;
};

class TLinkItem {
public:
    // The longest comment a record can carry (its size field is 16-bit).
    static constexpr int32_t kMaxCommentLength = (0xFFFF - 2) / 2;

    TLinkItem() = default;
    // A hyperlink; AData keeps its low 16 bits, AText is cut to 255 characters.
    TLinkItem(int32_t AStart, int32_t AEnd, const QString& AText, int32_t AData);
    static std::unique_ptr<TLinkItem> CreateAsComment(int32_t AStart, int32_t AEnd, int16_t AData, const QString& AText);
    // From a text record; fewer than three lines give an all-zero link.
    static std::unique_ptr<TLinkItem> CreateFromText(const QString& AText);

    THyperTextInfo Info;
    // The comment; empty for a hyperlink.
    const QString& Text() const { return FText; }

    // Reads a record and its comment from the reader (the comment is the
    // UTF-16 text up to its terminator within ikTextSize bytes); false when
    // they are not all there.
    bool Read(TByteReader& In);
    // Writes the record (ikTextSize taken from the comment) and the comment.
    void Write(TByteWriter& Out);
    // 268, plus length x 2 + 2 for a comment.
    uint32_t GetSize() const;
    QString GetTextData() const;

    bool InItem(int32_t Idx) const { return Info.ikStart <= Idx && Idx <= Info.ikEnd; }
    // ikStart or ikEnd lies in AStart..AEnd.
    bool IntersectAt(int32_t AStart, int32_t AEnd) const;
    // Delta characters were inserted (positive) or deleted (negative) at Idx.
    // Ends inside a deleted stretch move to its edge (the start to the first
    // character after it, the end to the last one before it), so no range
    // reaches text that was never in it.
    void UpdateAt(int32_t Idx, int32_t Delta);

private:
    QString FText;
};

class THyperLinks {
public:
    explicit THyperLinks(TEditorInfo* AInfo);
    ~THyperLinks();
    THyperLinks(const THyperLinks&) = delete;
    THyperLinks& operator=(const THyperLinks&) = delete;

    TEditorInfo* EditorInfo() const { return FEditorInfo; }
    int32_t Count() const { return int32_t(FList.size()); }
    // Null outside the table.
    TLinkItem* Items(int32_t Index) const;
    TLinkItem* operator[](int32_t Index) const { return Items(Index); }
    void Clear() { FList.clear(); }
    void Add(std::unique_ptr<TLinkItem> Item) { FList.push_back(std::move(Item)); }

    // Shifts every link; links whose start is then not below their end go.
    void UpdateAt(int32_t Idx, int32_t Delta);
    void RemoveAt(int32_t AStart, int32_t AEnd);
    // Replaces the links over the range by a comment (AComment not empty) or a
    // hyperlink, appended at the end.
    void SetHyperLinkAt(int32_t AStart, int32_t AEnd, const QString& AText, int32_t AData, const QString& AComment);
    // The first link holding Idx; null when none.
    TLinkItem* HyperLinkAt(int32_t Idx) const;
    // 0 without links, else 2 + the links' sizes.
    uint32_t DataSize() const;

    // Reads a links section; false when it does not fit in the reader (the
    // links read are then in Links, the table unchanged).
    static bool ReadSection(TByteReader& In, std::vector<std::unique_ptr<TLinkItem>>& Links);
    // Appends the links section (count and records) to Out.
    void SaveTo(TByteWriter& Out) const;
    void SaveToStream(TStream& AStream) const;
    void NewLinkFromText(const QString& AText);
    // Replaces the links.
    void Assign(std::vector<std::unique_ptr<TLinkItem>> Links) { FList = std::move(Links); }

private:
    TEditorInfo* FEditorInfo;
    std::vector<std::unique_ptr<TLinkItem>> FList;
};

// Shifts one end of a range after Delta characters were inserted or deleted at
// Idx, as the links and the marks do: IsStart picks the rule of a start (moved
// by an insertion only when it lies after Idx) or of an end (moved when at or
// after Idx). A deletion moves an end inside the deleted stretch to its edge.
int64_t ShiftRangeEnd(int64_t Position, int64_t Idx, int64_t Delta, bool IsStart);

} // namespace mirelo
