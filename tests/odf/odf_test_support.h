#pragma once

// Fixtures of the table tests: field lists, byte access to files, and a
// builder for version-2 tables (which this program never creates).

#include "odf/odf_field.h"
#include "odf/odf_format.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo::test {

// One field of every type in type order (NAME, CH, BY, WO, SI, LI, RE, OK,
// DAY, NOTE, DBL, WIDE), positions assigned.
std::unique_ptr<TODFStructure> AllTypesStructure();

QByteArray ReadFileBytes(const QString& path);
void WriteFileBytes(const QString& path, const QByteArray& bytes);
uint16_t U16At(const QByteArray& bytes, qsizetype offset);
uint32_t U32At(const QByteArray& bytes, qsizetype offset);
void PutU16At(QByteArray& bytes, qsizetype offset, uint16_t value);
void PutU32At(QByteArray& bytes, qsizetype offset, uint32_t value);

// A version-2 table: the 28-byte header ("QZ Database File" when qz, else
// "Vostrela DBF" with the deleted count), the descriptors of fields and the
// records, each of recordSize bytes.
QByteArray BuildV2Table(bool qz, const std::vector<TODFField>& fields, uint16_t recordSize,
    const std::vector<QByteArray>& records, uint32_t deleteds = 0);

TODFField Descriptor(const char* name, uint8_t type, uint32_t position, uint8_t length, uint8_t decimals = 0);

} // namespace mirelo::test
