#pragma once

// The stored forms of equations, shared by the row, the element base and every
// element family:
//
// - stream form: a row is a signed 32-bit element count, then per element its
//   type code (signed 32-bit) and the element. An element is its header
//   (FColor, FTextColor, FVersion: 12 bytes), its row section when it has a row
//   list (signed 32-bit row count, then the rows), then its own fields;
// - buffer form: the same, but the header's third value is the marker
//   kEqBufferMarker, which older data lacks (its header is 8 bytes); a whole
//   equation block is the 136-byte TFontID, then the row;
// - file form ("YZREquation"): a 26-byte header, the TFontID, the stream form;
// - text form: number and string fields (equation_codecs.h); a row is the
//   element count, then per element its code and the element; an element is
//   its two colours, its row section, then its own fields.
//
// All readers are bounded by the data they are given (a stream's size, the
// block's length, the text's end): they stop at the first damage (an unknown
// type code, a count the data cannot hold, data that ends early, rows nested
// deeper than kEqMaxDepth, more than kEqMaxElements elements), keep the elements completed before it, log one line
// and report the failure. The element in progress at the damage is dropped at
// every level.

#include "platform/types.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace mirelo {

class TByteReader;
class TByteWriter;
class TEquationItem;
class TFont;
class TStream;

// Rows nested inside elements: at most this many levels below the top row.
constexpr int32_t kEqMaxDepth = 64;
// Elements in one equation, at every depth together. The depth cap alone
// leaves room for millions of elements in a large file or text (the stream
// form takes 16 bytes an element), each of which layout and drawing visit. An
// equation of a lesson holds tens of elements and a page of worked formulas a
// few hundred; 10,000 is far beyond any real equation while its layout, which
// grows with the element count, stays short.
constexpr int32_t kEqMaxElements = 10000;
// No element family has more than a few rows; stored row counts above this are
// damaged data.
constexpr int32_t kEqMaxRowsPerElement = 256;
// The largest equation file the reader accepts.
constexpr int64_t kEqMaxFileSize = 64 * 1024 * 1024;

// The font of a stored equation: 136 bytes.
struct TFontID {
    static constexpr size_t kSize = 136;
    static constexpr size_t kFaceSize = 129;
    // Windows-1252 bytes ended by a zero byte; the rest of the field is zero.
    std::array<char, kFaceSize> ftFaceName {};
    uint8_t ftBold = 0;
    uint8_t ftItalic = 0;
    uint8_t ftUnderline = 0;
    int32_t ftSize = 0;

    void Write(TByteWriter& Out) const;
    void Write(TStream& Out) const;
    // Reads 136 bytes; false when they are not all there.
    bool Read(TByteReader& In);
};

// The element of a type code, made by its family's constructor; null for a
// code no reader knows (or whose family is not part of this build).
std::unique_ptr<TEquationItem> CreateEquationItem(int32_t code);

// What one read of a stored form shares: the sticky failure and the nesting depth.
class TEqIn {
public:
    // form names the stored form in log lines, file the file read (empty for memory).
    explicit TEqIn(QString form, QString file = {})
        : FForm(std::move(form))
        , FFile(std::move(file))
    {
    }
    virtual ~TEqIn() = default;

    bool Failed() const { return FFailed; }
    // Records the first damage and logs it with the current offset; later
    // damage is ignored.
    void Fail(const QString& what, int64_t count = -1);
    virtual int64_t Offset() const = 0;
    // What is left to read (bytes or characters).
    virtual int64_t Remaining() const = 0;
    // The least a row takes in this form.
    virtual int64_t MinRowSize() const = 0;

    // Called around the reading of a row; false (and the failure recorded) when
    // the rows nest too deep.
    bool EnterRow();
    void LeaveRow() { --FDepth; }
    // A stored row count, checked against the cap and what is left.
    bool CheckRowCount(int32_t n);
    // Called before each element is read; false (and the failure recorded)
    // past kEqMaxElements elements in this read.
    bool CountElement();

private:
    QString FForm;
    QString FFile;
    bool FFailed = false;
    int32_t FDepth = 0;
    int32_t FElements = 0;
};

class TEqStreamIn final : public TEqIn {
public:
    explicit TEqStreamIn(TStream& Stream, const QString& file = {});
    TStream& Stream() { return FStream; }
    int64_t Offset() const override;
    int64_t Remaining() const override;
    int64_t MinRowSize() const override { return 4; }

    // 0 and the failure recorded at the end of the stream.
    int32_t I32();
    uint32_t U32();
    uint8_t U8();
    float F32();
    QString String();

private:
    bool Bytes(void* to, int64_t count);
    TStream& FStream;
};

class TEqBufferIn final : public TEqIn {
public:
    explicit TEqBufferIn(TByteReader& Reader);
    TByteReader& Reader() { return FReader; }
    int64_t Offset() const override;
    int64_t Remaining() const override;
    int64_t MinRowSize() const override { return 4; }

    int32_t I32();
    uint32_t U32();
    uint8_t U8();
    float F32();
    // The next 32-bit value without moving; false when it is not there.
    bool Peek32(uint32_t& value) const;
    QString String();

private:
    void Check();
    TByteReader& FReader;
};

class TEqTextIn final : public TEqIn {
public:
    TEqTextIn(const QString& St, int32_t& index);
    int64_t Offset() const override { return FIndex; }
    int64_t Remaining() const override;
    int64_t MinRowSize() const override { return 3; }

    int32_t Number();
    QString String();

private:
    const QString& FSt;
    int32_t& FIndex;
};

class TEqTextOut {
public:
    TEqTextOut(QString& St, int32_t& index)
        : FSt(St)
        , FIndex(index)
    {
    }
    void Number(int32_t Value);
    // Strings over the field's limit are cut (and logged); Cut() tells.
    void String(const QString& S);
    bool Cut() const { return FCut; }

private:
    QString& FSt;
    int32_t& FIndex;
    bool FCut = false;
};

} // namespace mirelo
