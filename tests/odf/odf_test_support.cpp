/*
 * Provides fixtures for the table tests: a structure holding one field of each type, whole-file
 * reads and writes, little-endian 16- and 32-bit access into byte arrays, field descriptors, and
 * version-2 table images built from a header, descriptors and records. BuildV2Table fills its
 * header fields through the same Put helpers that tests can use to patch a file read with
 * ReadFileBytes before writing it back with WriteFileBytes. The gtest checks inside these helpers
 * report any failure against the test that called them.
 */
#include "odf_test_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

namespace mirelo::test {

std::unique_ptr<TODFStructure> AllTypesStructure()
{
    auto s = std::make_unique<TODFStructure>();
    // Each Add is checked, so a refused field fails the test instead of quietly giving a shorter
    // structure. Lengths are given only for the two string fields, and decimals only for RE and
    // DBL.
    EXPECT_TRUE(s->Add(odfString, QStringLiteral("NAME"), 12, 0));
    EXPECT_TRUE(s->Add(odfChar, QStringLiteral("CH"), 0, 0));
    EXPECT_TRUE(s->Add(odfByte, QStringLiteral("BY"), 0, 0));
    EXPECT_TRUE(s->Add(odfWord, QStringLiteral("WO"), 0, 0));
    EXPECT_TRUE(s->Add(odfSmallInt, QStringLiteral("SI"), 0, 0));
    EXPECT_TRUE(s->Add(odfLongInt, QStringLiteral("LI"), 0, 0));
    EXPECT_TRUE(s->Add(odfReal, QStringLiteral("RE"), 0, 3));
    EXPECT_TRUE(s->Add(odfLogical, QStringLiteral("OK"), 0, 0));
    EXPECT_TRUE(s->Add(odfDate, QStringLiteral("DAY"), 0, 0));
    EXPECT_TRUE(s->Add(odfMemo, QStringLiteral("NOTE"), 0, 0));
    EXPECT_TRUE(s->Add(odfDouble, QStringLiteral("DBL"), 0, 2));
    EXPECT_TRUE(s->Add(odfWideString, QStringLiteral("WIDE"), 8, 0));
    // Runs once, after every field is added, so that the positions cover the whole list.
    s->UpdatePosition();
    return s;
}

QByteArray ReadFileBytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened yields an empty array, the same answer as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // An ASSERT in a void helper returns only from the helper. The calling test goes on unless it
    // checks for a fatal failure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

uint16_t U16At(const QByteArray& bytes, qsizetype offset)
{
    // Each byte is cast to uint8_t before shifting so that a negative char is not sign-extended.
    // For example, bytes E5 07 give 0x07E5.
    return uint16_t(uint8_t(bytes[offset]) | (uint8_t(bytes[offset + 1]) << 8));
}

uint32_t U32At(const QByteArray& bytes, qsizetype offset)
{
    // The low half comes first, so bytes 01 02 03 04 give 0x04030201.
    return uint32_t(U16At(bytes, offset)) | (uint32_t(U16At(bytes, offset + 2)) << 16);
}

void PutU16At(QByteArray& bytes, qsizetype offset, uint16_t value)
{
    // The array must already hold both bytes, because indexing does not grow it. char(value) keeps
    // the low byte.
    bytes[offset] = char(value);
    bytes[offset + 1] = char(value >> 8);
}

void PutU32At(QByteArray& bytes, qsizetype offset, uint32_t value)
{
    PutU16At(bytes, offset, uint16_t(value));
    PutU16At(bytes, offset + 2, uint16_t(value >> 16));
}

TODFField Descriptor(const char* name, uint8_t type, uint32_t position, uint8_t length, uint8_t decimals)
{
    TODFField f;
    // Names longer than NameSize - 1 bytes are cut to that length.
    std::strncpy(f.ofName.data(), name, TODFField::NameSize - 1);
    f.ofType = type;
    f.ofPosition = position;
    f.ofLength = length;
    f.ofDecimal = decimals;
    return f;
}

QByteArray BuildV2Table(bool qz, const std::vector<TODFField>& fields, uint16_t recordSize,
    const std::vector<QByteArray>& records, uint32_t deleteds)
{
    // The header starts as StoredSize zero bytes, so any header field not set below stays zero.
    QByteArray file(TODFHeaderV2::StoredSize, '\0');
    const char* signature = qz ? odfSignatureQZ : odfSignatureV2;
    // Copies the signature together with its terminating zero.
    std::memcpy(file.data(), signature, std::strlen(signature) + 1);
    // Only the non-QZ form stores the deleted count at offset 13. In a QZ header those four bytes
    // stay zero.
    if (!qz)
        PutU32At(file, 13, deleteds);
    PutU32At(file, 19, uint32_t(records.size()));
    // Offset 23 holds where the records begin: the header size plus one odfFieldSize per
    // descriptor.
    PutU16At(file, 23, uint16_t(TODFHeaderV2::StoredSize + odfFieldSize * fields.size()));
    PutU16At(file, 25, recordSize);
    for (const TODFField& f : fields) {
        uint8_t bytes[TODFField::StoredSize];
        // The descriptors follow the header back to back, each serialized into StoredSize bytes.
        f.WriteTo(bytes);
        file.append(reinterpret_cast<const char*>(bytes), sizeof(bytes));
    }
    for (const QByteArray& record : records) {
        // Uses EXPECT rather than ASSERT, so a record of the wrong size is still appended and the
        // file still comes out whole.
        EXPECT_EQ(record.size(), recordSize);
        file.append(record);
    }
    return file;
}

} // namespace mirelo::test
