#pragma once

// Fixtures of the index and seek tests: one-field tables made by our writer
// and the keys of a table in its current order.

#include "odf/odf_field.h"
#include "odf/odf_file.h"
#include "odf/odf_format.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace mirelo::test {

// A table of the field K of the given type (texts 20 long, two decimals for
// real numbers) and Q (32-bit) holding the record number, one record per
// value; left open for reading and writing.
inline std::unique_ptr<TODFFile> MakeKeyTable(const QString& path, uint8_t type, const std::vector<TODFValue>& values)
{
    auto s = std::make_unique<TODFStructure>();
    const uint16_t length = type == odfString || type == odfWideString ? 20 : 0;
    EXPECT_TRUE(s->Add(type, QStringLiteral("K"), length, type == odfReal || type == odfDouble ? 2 : 0));
    EXPECT_TRUE(s->Add(odfLongInt, QStringLiteral("Q"), 0, 0));
    s->UpdatePosition();
    auto t = TODFFile::CreateNew(path, std::move(s));
    EXPECT_EQ(t->State(), 0);
    int32_t n = 0;
    for (const TODFValue& v : values) {
        EXPECT_TRUE(t->AppendBlank());
        t->SetValue(u"K", v);
        t->Setfl(u"Q", ++n);
    }
    t->Flush();
    return t;
}

inline std::vector<TODFValue> Texts(std::initializer_list<const char*> texts)
{
    std::vector<TODFValue> v;
    for (const char* text : texts)
        v.emplace_back(QString::fromUtf8(text));
    return v;
}

// The display texts of field name at positions 1..Reccount.
inline QStringList KeysInOrder(TODFFile& t, const char16_t* name = u"K")
{
    QStringList keys;
    const TStructItem* field = t.GetStructOfName(name);
    for (uint32_t i = 1; i <= t.Reccount(); ++i) {
        t.Go(i);
        keys << field->GetDataStr();
    }
    return keys;
}

// The record numbers (field Q) at positions 1..Reccount.
inline std::vector<int32_t> RecordsInOrder(TODFFile& t)
{
    std::vector<int32_t> records;
    for (uint32_t i = 1; i <= t.Reccount(); ++i) {
        t.Go(i);
        records.push_back(t.fl(u"Q"));
    }
    return records;
}

} // namespace mirelo::test
