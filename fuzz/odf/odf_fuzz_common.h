/*
 * Gives the table fuzz targets a shared scratch folder, file helpers and seed inputs. SeedTable
 * builds one table with our own writer on first use, then keeps the table, memo and two archive
 * files as bytes. SeedV2Table assembles a smaller table byte by byte. ReadEverything walks an open
 * table record by record, calling every field accessor and the memo calls on memo fields. Targets
 * write seed or fuzzed bytes into the folder with PutFile, then open them by path.
 */
#pragma once

// Shared by the table fuzz targets: a private folder, file helpers, seed
// tables made by our own writers, and a reader that visits every record,
// field and memo of an open table.

#include "odf/odf_file.h"
#include "odf/odf_filter.h"
#include "odf/odf_types.h"
#include "platform/stream.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>

namespace mirelo::fuzz {

inline QString Folder()
{
    // Created on the first call and shared by every helper for the life of the process;
    // QTemporaryDir removes it when it is destroyed at exit.
    static QTemporaryDir dir;
    return dir.path() + u'/';
}

inline QString FilePath(const char* name) { return Folder() + QString::fromLatin1(name); }

inline void PutFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed open writes nothing and reports nothing.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

inline QByteArray GetFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every field of every record (at most 4000), memos included.
inline void ReadEverything(TODFFile& t)
{
    // The cap bounds the work when a header claims a huge record count.
    const uint32_t count = std::min<uint32_t>(t.Reccount(), 4000);
    for (uint32_t i = 1; i <= count; ++i) {
        t.Go(i);
        (void)t.Deleted();
        for (int32_t f = 0; f < t.FieldCount(); ++f) {
            const TStructItem* item = t.Fields(f);
            const QString name = item->Fieldname();
            (void)item->GetDataStr();
            (void)item->Value();
            (void)t.GetStringValue(name);
            (void)item->fr();
            (void)item->fu();
            if (item->FieldType() == odfMemo) {
                uint32_t size = 0;
                (void)t.ReadFromMemo(name, &size);
                TMemoryStream out;
                (void)t.ReadMemoToStream(&out, name);
                (void)t.IsMemoContiguous(name);
                (void)t.MemoPositionInFile(name);
            }
        }
    }
}

// A table of every field type with records and memos, made by our writer.
struct TSeedTable {
    QByteArray Table;
    QByteArray Memo;
    QByteArray Archive;
    QByteArray ArchivePart; // without two fields
};

inline const TSeedTable& SeedTable()
{
    // Built once, on the first call; every later call returns the same bytes.
    static const TSeedTable seed = [] {
        ResetODFAreaTableForTesting();
        TSeedTable s;
        const QString path = FilePath("seed.odf");
        auto st = std::make_unique<TODFStructure>();
        st->Add(odfString, QStringLiteral("NAME"), 12, 0);
        st->Add(odfChar, QStringLiteral("CH"), 0, 0);
        st->Add(odfByte, QStringLiteral("BY"), 0, 0);
        st->Add(odfWord, QStringLiteral("WO"), 0, 0);
        st->Add(odfSmallInt, QStringLiteral("SI"), 0, 0);
        st->Add(odfLongInt, QStringLiteral("LI"), 0, 0);
        st->Add(odfReal, QStringLiteral("RE"), 0, 2);
        st->Add(odfLogical, QStringLiteral("OK"), 0, 0);
        st->Add(odfDate, QStringLiteral("DAY"), 0, 0);
        st->Add(odfMemo, QStringLiteral("NOTE"), 0, 0);
        st->Add(odfDouble, QStringLiteral("DBL"), 0, 2);
        st->Add(odfWideString, QStringLiteral("WIDE"), 6, 0);
        st->UpdatePosition();
        {
            auto t = TODFFile::CreateNew(path, std::move(st));
            // Record i gets a memo of 40 × i copies of 'a' + i, so record 1 holds 40 'b' and
            // record 4 holds 160 'e'.
            for (int i = 1; i <= 4; ++i) {
                t->AppendBlank();
                t->Setfs(u"NAME", i == 1 ? "twelve chars" : "abc");
                t->Setfl(u"LI", -i);
                t->Setfr(u"RE", 2.5 * i);
                t->Setfd(u"DAY", { uint16_t(2020 + i), 2, 28 });
                t->Setfe(u"DBL", 0.125 * i);
                t->Setfu(u"WIDE", u"Vi\u1EC7t");
                QByteArray data(40 * i, char('a' + i));
                t->SaveToMemo(u"NOTE", data.constData(), uint32_t(data.size()), uint16_t(i));
            }
            // Record 2 loses its memo and is flagged deleted; record 3's 120-byte memo is replaced
            // by a longer one of 300 bytes.
            t->Go(2);
            t->DeleteMemo(u"NOTE");
            t->SetDeleted(true);
            t->Go(3);
            QByteArray longer(300, 'z');
            t->SaveToMemo(u"NOTE", longer.constData(), uint32_t(longer.size()), 9);
            t->CreateArchive(FilePath("seed.oda"));
            // The second archive is made with CH and NOTE disabled, so it is the ArchivePart
            // without two fields.
            t->SetFieldEnabled(u"CH", false);
            t->SetFieldEnabled(u"NOTE", false);
            t->CreateArchive(FilePath("seedpart.oda"));
        }
        // Read only after the block above has closed and destroyed the table.
        s.Table = GetFile(path);
        s.Memo = GetFile(FilePath("seed.odm"));
        s.Archive = GetFile(FilePath("seed.oda"));
        s.ArchivePart = GetFile(FilePath("seedpart.oda"));
        return s;
    }();
    return seed;
}

// A version-2 table (both signatures): NAME text 6 and N word, three records.
inline QByteArray SeedV2Table(bool qz)
{
    QByteArray file(28, '\0');
    const char* signature = qz ? odfSignatureQZ : odfSignatureV2;
    // The copy includes the terminating zero.
    std::memcpy(file.data(), signature, std::strlen(signature) + 1);
    auto put32 = [&file](int at, uint32_t v) { std::memcpy(file.data() + at, &v, 4); };
    auto put16 = [&file](int at, uint16_t v) { std::memcpy(file.data() + at, &v, 2); };
    if (!qz)
        put32(13, 1);
    put32(19, 3);
    // 28 header bytes plus two 18-byte field entries; 9 is one leading byte, six bytes of NAME and
    // two of N, which matches offsets 1 and 7 below.
    put16(23, 28 + 36);
    put16(25, 9);
    for (const TODFField& f : { TODFField { { 'N', 'A', 'M', 'E' }, odfString, 1, 6, 0 },
             TODFField { { 'N' }, odfWord, 7, 2, 0 } }) {
        uint8_t d[18];
        f.WriteTo(d);
        file.append(reinterpret_cast<const char*>(d), 18);
    }
    // Each record is 9 bytes, and its last two bytes are N in little-endian order, so the three
    // records hold N = 1, 2 and 3.
    file += QByteArray("\0abc\0\0\0\x01\0", 9) + QByteArray("\x01zz\0\0\0\0\x02\0", 9)
        + QByteArray("\0abcdef\x03\0", 9);
    return file;
}

} // namespace mirelo::fuzz
