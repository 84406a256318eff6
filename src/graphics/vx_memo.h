#pragma once

// Memo readers: the memo field of a table's current record as a picture or a
// text, by the memo's kind byte.
//
// Memo kinds read here:
//   1  short 8-bit text (bytes up to the first zero byte, each byte its
//      character code)
//   3  device-independent bitmap without its 14-byte file header
//   5, 12  a picture file in any format the bitmap codecs read
//   7  UTF-16 text (up to the first zero character)
//   9  a DEX picture block
//
// Memo bytes come from table files and are untrusted: every scan stops at the
// end of the bytes read, DIB headers are checked against the byte count before
// decoding, and pictures stay within the picture limits (picture_budget.h).
// Nothing is kept between calls; returned pictures belong to the caller.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>

namespace mirelo {

class TBitmap;
class TDibObject;
class TODFFile;

// Memo kinds (the first byte of a memo reference).
enum : uint8_t {
    kMemoAnsiText = 1,
    kMemoDib = 3,
    kMemoPictureFile = 5,
    kMemoUnicodeText = 7,
    kMemoDex = 9,
    kMemoPictureFileAlt = 12,
};

// The picture in memo field FieldName of the table's current record; null
// when the table is null, the field is missing or not a memo field, the memo
// has no data, or its kind is not a picture kind (3, 5, 9, 12).
// Kind 3: null (and a log line) when the bitmap is not a valid DIB.
// Kind 9: a bad DEX block gives a new, empty picture (and a log line).
// Kinds 5 and 12: data the codecs cannot decode (or a picture over the
// limits) raises EInvalidGraphic to the caller, after a log line.
std::unique_ptr<TDibObject> ReadMemoPicture(TODFFile* Table, QStringView FieldName);

// The text in memo field FieldName (kinds 1 and 7); an empty text for a null
// table, a missing or non-memo field, another kind or missing data.
QString ReadMemoText(TODFFile* Table, QStringView FieldName);

// The memo data of field FieldName decoded by the codecs, whatever the memo's
// kind; null when the field is missing, not a memo field or has no data.
// Data that does not decode raises EInvalidGraphic, after a log line.
std::unique_ptr<TBitmap> ReadMemoBitmap(TODFFile* Table, QStringView FieldName);

// The byte-level halves of the readers above, for memo bytes already read.
// Source and Offset name the data in log lines (the memo file and the place
// of the memo in it; an empty name for memory).
std::unique_ptr<TDibObject> MemoBytesToPicture(
    uint8_t Kind, const QByteArray& Data, const QString& Source = {}, int64_t Offset = 0);
QString MemoBytesToText(uint8_t Kind, const QByteArray& Data);
std::unique_ptr<TBitmap> MemoBytesToBitmap(const QByteArray& Data, const QString& Source = {}, int64_t Offset = 0);

} // namespace mirelo
