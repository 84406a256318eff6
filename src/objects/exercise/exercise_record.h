#pragma once

// Packed exercise records: everything the exercise holder needs to build one
// exercise at run time, kept compressed in memo fields of tables or handed to
// scripts as data buffers.
//
// The stored form is one zlib stream (RFC 1950). Inflated, little-endian:
//   0   21 bytes  not read
//   21  u8        style 1..10 (1 gap filling, 2 multiple choice, 3 status
//                 checking, 4 arranging, 5 matching, 6 multi-check grid,
//                 7 picture worksheet, 8 image map, 9 questioner,
//                 10 picture matching)
//   22  u32       option word, its meaning per style
//   26  u32       D, bytes of exercise data
//   30  u32       R, bytes of the request document (0: none)
//   34  u8        request type (0: a stored formatted document)
//   35  u8        not 0: load the holder's template before the request
//   36  D bytes   exercise data: styles 1..6 a UTF-16LE text ending at the
//                 first NUL or at the end of the data, 7..10 a binary block
//   36+D R bytes  the request document
//
// Records are untrusted: inflation stops at kMaxInflatedRecord bytes and the
// stream must end cleanly; a record that does not inflate, inflates beyond the
// cap or is shorter than 36 + D + R is refused with one log line and nothing
// of it is read.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace mirelo {

inline constexpr size_t kMaxInflatedRecord = size_t(64) * 1024 * 1024;
inline constexpr size_t kExerciseRecordHeader = 36;

struct TExerciseRecord {
    uint8_t Style = 0;
    uint32_t Option = 0;
    QByteArray Data;
    QByteArray Request;
    uint8_t RequestType = 0;
    bool UseTemplate = false;
};

// The record packed in data (size bytes), taken apart; none after one log line
// when it is refused.
std::optional<TExerciseRecord> ReadExerciseRecord(const void* data, size_t size);
inline std::optional<TExerciseRecord> ReadExerciseRecord(const QByteArray& packed)
{
    return ReadExerciseRecord(packed.constData(), size_t(packed.size()));
}

// The text of a style 1..6 record: UTF-16LE characters up to the first NUL or
// the end of the data (an odd last byte is left out).
QString ExerciseRecordText(const QByteArray& data);
// A text as the data of a style 1..6 record (no terminating NUL).
QByteArray ExerciseRecordTextData(const QString& text);

// The packed form of a record (bytes 0..20 zero), as authoring tools store it.
QByteArray PackExerciseRecord(const TExerciseRecord& record);

} // namespace mirelo
