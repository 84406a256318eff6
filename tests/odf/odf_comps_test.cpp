/*
 * Tests TODFObj, the component that opens a table from a file name, an optional path alias, an
 * open mode, a share mode and an index file name, and re-opens it when any of them changes. It
 * also tests the helpers that read memo text and pass a memo to a document view. SetUp and
 * TearDown reset the area table, and SetUp creates the two folders. Each test builds its tables
 * with MakeKeyTable or MakeMemoTable, then opens them through a component. TFakeView records each
 * call so the tests can check what LoadMemoIntoDocumentView asked of the view.
 */
#include "odf/format_editor.h"
#include "odf/odf_comps.h"
#include "odf/odf_file.h"
#include "odf/odf_index.h"
#include "odf/odf_types.h"

#include "base/general_types.h"
#include "base/path_alias.h"
#include "odf_index_test_support.h"
#include "support/test_support.h"

#include <QDir>

#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace mirelo {

using test::KeysInOrder;
using test::MakeKeyTable;
using test::Texts;

namespace {

// A document view that records what it is asked to do.
class TFakeView final : public IFormatEditor {
public:
    void SetData(const uint8_t* Buf, size_t Size) override
    {
        // Each call is logged by name, so a case can require exactly one SetData or one Clear, in
        // that order.
        Calls << QStringLiteral("SetData");
        // Copies Size bytes into an array the view owns, so the test can compare them after the
        // call returns.
        Data = QByteArray(reinterpret_cast<const char*>(Buf), qsizetype(Size));
    }
    // Clear only logs the call and leaves Data as it was; an empty expected Data depends on the
    // view being reset before each load.
    void Clear() override { Calls << QStringLiteral("Clear"); }

    QStringList Calls;
    QByteArray Data;
};

// Gives the raw UTF-16 code units of text, two bytes each, in host byte order. With terminated it
// adds a two-byte zero; "odd" unterminated is 6 bytes.
QByteArray Wide(const QString& text, bool terminated = true)
{
    QByteArray b(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    if (terminated)
        b.append(2, '\0');
    return b;
}

// Compresses data with ZCompressBuffer, the stored form of the deflated memos (kinds 4 and 10) in
// DocumentsGoToTheView.
QByteArray Deflated(const QByteArray& data)
{
    QByteArray out;
    ZCompressBuffer(data.constData(), uint32_t(data.size()), out);
    return out;
}

} // namespace

class TableComponent : public ::testing::Test {
protected:
    // Resetting the area table first keeps tables from an earlier test out of this one. The
    // ASSERTs stop the test if either folder cannot be made.
    void SetUp() override
    {
        ResetODFAreaTableForTesting();
        ASSERT_TRUE(QDir().mkpath(Folder()));
        ASSERT_TRUE(QDir().mkpath(Other()));
    }
    void TearDown() override { ResetODFAreaTableForTesting(); }

    // Both folder names end in a slash, so a file name can be appended with plain string
    // concatenation.
    QString Folder() const { return FFolder.File(QStringLiteral("data/")); }
    QString Other() const { return FFolder.File(QStringLiteral("other/")); }

    // NAME text, NOTE memo; one record per memo {kind, bytes} (kind 0: none).
    QString MakeMemoTable(const QString& path, const std::vector<std::pair<uint16_t, QByteArray>>& memos)
    {
        // NAME is a 10-byte string field and NOTE is a memo. UpdatePosition is called once every
        // field is added, before the structure is moved into CreateNew.
        auto s = std::make_unique<TODFStructure>();
        s->Add(odfString, QStringLiteral("NAME"), 10, 0);
        s->Add(odfMemo, QStringLiteral("NOTE"), 0, 0);
        s->UpdatePosition();
        auto t = TODFFile::CreateNew(path, std::move(s));
        EXPECT_EQ(t->State(), 0);
        int n = 0;
        for (const auto& [kind, bytes] : memos) {
            EXPECT_TRUE(t->AppendBlank());
            // NAME holds the 1-based record number as text ("1", "2", …), so record n carries the
            // n-th memo of the list.
            t->Setfs(u"NAME", QByteArray::number(++n).constData());
            // Kind 0 leaves NOTE untouched, which gives a record with no memo.
            if (kind != 0) {
                EXPECT_EQ(t->SaveToMemo(u"NOTE", bytes.constData(), uint32_t(bytes.size()), kind), 0);
            }
        }
        // The table t is destroyed when this function returns, before any component opens the
        // file.
        return path;
    }

    test::TempFolder FFolder;
};

TEST_F(TableComponent, StartsInactiveWithItsDefaults)
{
    TODFObj obj;
    EXPECT_FALSE(obj.Active());
    EXPECT_EQ(obj.ODF(), nullptr);
    EXPECT_EQ(obj.Alias(), nullptr);
    EXPECT_EQ(obj.Filename(), "");
    EXPECT_EQ(obj.IndexFilename(), "");
    EXPECT_EQ(obj.OpenMode(), omRead);
    EXPECT_EQ(obj.ShareMode(), osCompat);
    EXPECT_FALSE(obj.IndexInMemory());
    // With no file name, activating fails and the component stays inactive.
    obj.SetActive(true);
    EXPECT_FALSE(obj.Active()) << "no file name";
}

// A content name that is a symbolic link opens for reading, but never for
// writing: a write cannot be sent through a link.
TEST_F(TableComponent, ContentNamesOpenForWritingOnlyWithoutAFinalLink)
{
    MakeKeyTable(Folder() + QStringLiteral("real.odf"), odfString, Texts({ "a", "b" }));
    // The link's target is relative, so it resolves inside the data folder, next to the link.
    ASSERT_EQ(::symlink("real.odf", QFile::encodeName(Folder() + QStringLiteral("link.odf")).constData()), 0);
    ResetODFAreaTableForTesting();

    TComponent owner;
    auto* alias = new TPathAlias(&owner);
    alias->SetPath(Folder());
    auto* obj = new TODFObj(&owner);
    obj->SetAlias(alias);
    obj->SetFilename(QStringLiteral("link.odf"));
    obj->SetActive(true);
    ASSERT_TRUE(obj->Active()) << "reading through the link";
    EXPECT_EQ(obj->ODF()->Reccount(), 2u);
    // Changing the open mode while active re-opens the table; through the link the re-open fails
    // and leaves the component inactive.
    obj->SetOpenMode(omReadWrite);
    EXPECT_FALSE(obj->Active()) << "writing through the link";
    obj->SetFilename(QStringLiteral("real.odf"));
    obj->SetActive(true);
    EXPECT_TRUE(obj->Active());
    EXPECT_FALSE(obj->ODF()->ReadOnly());
}

TEST_F(TableComponent, OpensThroughAnAliasByFileName)
{
    MakeKeyTable(Folder() + QStringLiteral("t.odf"), odfString, Texts({ "in", "alias" }));
    MakeKeyTable(Other() + QStringLiteral("t.odf"), odfString, Texts({ "elsewhere" }));
    ResetODFAreaTableForTesting();

    TComponent owner;
    auto* alias = new TPathAlias(&owner);
    alias->SetPath(Folder());
    auto* obj = new TODFObj(&owner);
    obj->SetAlias(alias);
    // Only "t.odf" is kept, so the alias decides which table opens: the data folder's table has 2
    // records, the other folder's has 1.
    obj->SetFilename(Other() + QStringLiteral("t.odf"));
    EXPECT_EQ(obj->Filename(), "t.odf") << "a full path keeps only its file name";
    obj->SetActive(true);
    ASSERT_TRUE(obj->Active());
    EXPECT_EQ(obj->ODF()->Reccount(), 2u) << "the table of the alias folder";

    // Another alias while active: the table of its folder.
    TPathAlias other;
    other.SetPath(Other());
    // A new alias on an active component re-opens the table in that alias's folder.
    obj->SetAlias(&other);
    ASSERT_TRUE(obj->Active());
    EXPECT_EQ(obj->ODF()->Reccount(), 1u);
    obj->SetAlias(alias);
    EXPECT_EQ(obj->ODF()->Reccount(), 2u);

    // A name given before the alias is cut when the alias comes; content
    // names may differ in letter case.
    TODFObj late;
    // Without an alias the full path is used, and "T.ODF" in that letter case does not open. Once
    // the alias arrives, the cut name finds the alias folder's t.odf.
    late.SetFilename(Other() + QStringLiteral("T.ODF"));
    late.SetActive(true);
    EXPECT_FALSE(late.Active()) << "no such file outside an alias";
    late.SetAlias(alias);
    EXPECT_EQ(late.Filename(), "T.ODF");
    late.SetActive(true);
    ASSERT_TRUE(late.Active());
    EXPECT_EQ(late.ODF()->Reccount(), 2u);

    // The alias goes away: the component forgets it and keeps its table.
    delete alias;
    EXPECT_EQ(obj->Alias(), nullptr);
    EXPECT_EQ(late.Alias(), nullptr);
    EXPECT_TRUE(obj->Active());
}

TEST_F(TableComponent, PropertyChangesReopen)
{
    const QString path = Folder() + QStringLiteral("t.odf");
    MakeKeyTable(path, odfString, Texts({ "a", "b", "c" }));
    ResetODFAreaTableForTesting();
    TODFObj obj;
    obj.SetFilename(path);
    obj.SetActive(true);
    ASSERT_TRUE(obj.Active());
    EXPECT_TRUE(obj.ODF()->ReadOnly());

    obj.ODF()->Go(3);
    obj.SetFilename(path);
    // The record number is still 3 after naming the same file again, which shows the table was not
    // re-opened.
    EXPECT_EQ(obj.ODF()->RecNo(), 3u) << "the same name does not reopen";
    const QString second = Folder() + QStringLiteral("s.odf");
    MakeKeyTable(second, odfString, Texts({ "x" }));
    obj.SetFilename(second);
    ASSERT_TRUE(obj.Active());
    EXPECT_EQ(obj.ODF()->Reccount(), 1u) << "another name reopens";
    obj.SetFilename(path);
    obj.SetOpenMode(omReadWrite);
    EXPECT_FALSE(obj.ODF()->ReadOnly());
    // A new open mode re-opens the table, so the record number is back at 1 and the table is
    // writable.
    EXPECT_EQ(obj.ODF()->RecNo(), 1u) << "reopened";
    obj.ODF()->Go(2);
    obj.SetShareMode(osDenyRead);
    // A share-mode change re-opens the table too: the Go(2) is lost.
    EXPECT_EQ(obj.ODF()->RecNo(), 1u);
    EXPECT_EQ(obj.ODF()->Mode(), fmOpenReadWrite) << "deny-read opens as compatible";
    obj.SetShareMode(osExclusive);
    ASSERT_TRUE(obj.Active()) << "share flags do not keep the table from opening";
    EXPECT_EQ(obj.ODF()->Mode(), fmOpenReadWrite | fmShareExclusive);
    EXPECT_FALSE(obj.ODF()->ReadOnly());

    // An empty name closes the table and frees it.
    obj.SetFilename(QString());
    EXPECT_FALSE(obj.Active());
    EXPECT_EQ(obj.ODF(), nullptr);

    obj.SetFilename(Folder() + QStringLiteral("missing.odf"));
    obj.SetActive(true);
    EXPECT_FALSE(obj.Active());
    EXPECT_EQ(obj.ODF(), nullptr);

    obj.SetFilename(path);
    obj.SetActive(true);
    ASSERT_TRUE(obj.Active());
    obj.SetActive(false);
    EXPECT_EQ(obj.ODF(), nullptr);
}

TEST_F(TableComponent, AnArchiveAlwaysOpensReadOnly)
{
    const QString path = Folder() + QStringLiteral("t.odf");
    {
        // The block ends the table's lifetime before the component opens the archive.
        auto t = MakeKeyTable(path, odfString, Texts({ "a" }));
        ASSERT_TRUE(t->CreateArchive(Folder() + QStringLiteral("t.oda")));
    }
    TODFObj obj;
    obj.SetOpenMode(omReadWrite);
    obj.SetFilename(Folder() + QStringLiteral("t.oda"));
    obj.SetActive(true);
    ASSERT_TRUE(obj.Active());
    // Opening an archive forces OpenMode back to omRead, even though omReadWrite was asked for.
    EXPECT_EQ(obj.OpenMode(), omRead);
    EXPECT_TRUE(obj.ODF()->Archived());

    // A table whose memo file is missing does not open.
    auto s = std::make_unique<TODFStructure>();
    s->Add(odfMemo, QStringLiteral("NOTE"), 0, 0);
    s->UpdatePosition();
    TODFFile::CreateNew(Folder() + QStringLiteral("m.odf"), std::move(s));
    ASSERT_TRUE(QFile::remove(Folder() + QStringLiteral("m.odm")));
    // Naming m.odf on an active component re-opens it; without its .odm memo file the open fails.
    obj.SetFilename(Folder() + QStringLiteral("m.odf"));
    EXPECT_FALSE(obj.Active());
    EXPECT_EQ(obj.ODF(), nullptr);
}

TEST_F(TableComponent, TheIndexFileOrdersTheTable)
{
    const QString path = Folder() + QStringLiteral("t.odf");
    {
        auto t = MakeKeyTable(path, odfString, Texts({ "c", "a", "b" }));
        ASSERT_EQ(t->IndexOn(QStringLiteral("K"), Folder() + QStringLiteral("t.idx")), 0);
    }
    TPathAlias alias;
    alias.SetPath(Folder());
    TODFObj obj;
    obj.SetAlias(&alias);
    obj.SetIndexFilename(Other() + QStringLiteral("t.idx"));
    // A full index path keeps only its file name, which is then looked up in the alias folder.
    EXPECT_EQ(obj.IndexFilename(), "t.idx");
    obj.SetFilename(QStringLiteral("t.odf"));
    obj.SetActive(true);
    ASSERT_TRUE(obj.Active());
    EXPECT_EQ(KeysInOrder(*obj.ODF()), (QStringList { "a", "b", "c" }));
    ASSERT_NE(obj.ODF()->Indexer(), nullptr);
    // When IndexInMemory is false, MemoryIndex() reports true (read in place). After
    // SetIndexInMemory(true) and a reload, it reports false.
    EXPECT_TRUE(obj.ODF()->Indexer()->MemoryIndex()) << "read in place";

    // While open, a new index file name takes effect at once.
    obj.SetIndexInMemory(true);
    obj.SetIndexFilename(QStringLiteral("missing.idx"));
    // An index name that cannot be loaded drops the old index instead of keeping it.
    EXPECT_FALSE(obj.ODF()->Indexing()) << "an index that cannot be loaded leaves none";
    obj.SetIndexFilename(QStringLiteral("t.idx"));
    ASSERT_NE(obj.ODF()->Indexer(), nullptr);
    EXPECT_FALSE(obj.ODF()->Indexer()->MemoryIndex()) << "loaded into memory";
}

TEST_F(TableComponent, EventsAndTablesAreHandedOver)
{
    const QString path = Folder() + QStringLiteral("t.odf");
    MakeKeyTable(path, odfString, Texts({ "a" }));
    ResetODFAreaTableForTesting();
    TODFObj obj;
    // A handler set before opening is passed on at open; handlers set while open reach the table
    // at once.
    obj.SetOnStrComp([](TObject*, const QString&, const QString&, int32_t&) {});
    obj.SetFilename(path);
    obj.SetActive(true);
    ASSERT_TRUE(obj.Active());
    ASSERT_TRUE(obj.ODF()->OnStrComp);
    EXPECT_FALSE(obj.ODF()->OnStringIndex);
    obj.SetOnStringIndex([](TObject*, const QString&, TIdxRec&) {});
    EXPECT_TRUE(obj.ODF()->OnStringIndex);
    obj.SetOnNumberIndex([](TObject*, const QString&, TIdxRecNum&) {});
    obj.SetOnStrNearComp([](TObject*, const QString&, const QString&, int32_t, int32_t&) {});
    EXPECT_TRUE(obj.ODF()->OnNumberIndex);
    EXPECT_TRUE(obj.ODF()->OnStrNearComp);

    // A table handed in: active when it is open; names stay.
    obj.SetODF(TODFFile::Create(Folder() + QStringLiteral("none.odf"), fmOpenRead));
    EXPECT_FALSE(obj.Active());
    obj.SetODF(TODFFile::Create(path, fmOpenRead));
    EXPECT_TRUE(obj.Active());
    EXPECT_EQ(obj.Filename(), path);
    obj.SetODF(nullptr);
    EXPECT_FALSE(obj.Active());

    // Taken back by the caller, or borrowed: one owner at every moment.
    obj.SetODF(TODFFile::Create(path, fmOpenRead));
    TODFFile* owned = obj.ODF();
    // TakeODF hands ownership back to the caller and leaves the component empty and inactive.
    std::unique_ptr<TODFFile> taken = obj.TakeODF();
    EXPECT_EQ(taken.get(), owned);
    EXPECT_EQ(obj.ODF(), nullptr);
    EXPECT_FALSE(obj.Active());
    // A borrowed table makes the component active, but TakeODF still returns null for it.
    obj.SetBorrowedODF(taken.get());
    EXPECT_TRUE(obj.Active());
    EXPECT_EQ(obj.ODF(), owned);
    EXPECT_EQ(obj.TakeODF(), nullptr) << "a borrowed table is not the component's to give";
    obj.SetActive(false); // lets go of the borrowed table without closing it
    EXPECT_EQ(obj.ODF(), nullptr);
    // State 0 shows the borrowed table is still open after the component let it go.
    EXPECT_EQ(taken->State(), 0);
}

TEST_F(TableComponent, MemoTextHelpers)
{
    const QString path = MakeMemoTable(Folder() + QStringLiteral("m.odf"),
        {
            { 1, QByteArray("hello\0tail", 10) }, // 1: 8-bit text, ends at its zero byte
            { 7, Wide(QStringLiteral("Xin ch\u00E0o")) }, // 2: UTF-16 text
            { 1, QByteArray("no end") }, // 3: no zero byte: the data bounds it
            { 7, Wide(QStringLiteral("odd"), false) + QByteArray("!") }, // 4: an odd last byte
            { 0, {} }, // 5: no memo
        });
    ResetODFAreaTableForTesting();
    TODFObj obj;
    obj.SetFilename(path);
    // An inactive component gives an empty string, not an error.
    EXPECT_EQ(GetMemoAnsiText(&obj, 1, QStringLiteral("NOTE")), "") << "inactive";
    obj.SetActive(true);
    ASSERT_TRUE(obj.Active());
    EXPECT_EQ(GetMemoAnsiText(&obj, 1, QStringLiteral("NOTE")), "hello");
    // The field is named in lower case here, so field names match regardless of letter case.
    EXPECT_EQ(GetMemoWideText(&obj, 2, QStringLiteral("note")), QStringLiteral("Xin ch\u00E0o"));
    EXPECT_EQ(GetMemoAnsiText(&obj, 3, QStringLiteral("NOTE")), "no end");
    // The 7 bytes hold 3 whole UTF-16 units; the odd last byte is dropped.
    EXPECT_EQ(GetMemoWideText(&obj, 4, QStringLiteral("NOTE")), "odd");
    EXPECT_EQ(GetMemoWideText(&obj, 5, QStringLiteral("NOTE")), "");
    EXPECT_EQ(GetMemoAnsiText(&obj, 1, QStringLiteral("NAME")), "") << "not a memo field";

    obj.ODF()->Go(2);
    // Record numbers 0, 6 (past the 5 records) and -1 give empty text, and the current record
    // stays at 2.
    for (int32_t n : { 0, 6, -1 }) {
        EXPECT_EQ(GetMemoWideText(&obj, n, QStringLiteral("NOTE")), "");
        EXPECT_EQ(GetMemoAnsiText(&obj, n, QStringLiteral("NOTE")), "");
        EXPECT_EQ(obj.ODF()->RecNo(), 2u) << "the table does not move";
    }
}

TEST_F(TableComponent, DocumentsGoToTheView)
{
    // doc is a 3000-byte buffer; record 3 uses only its first 100 bytes.
    const QByteArray doc = test::PatternBytes(3000, 5);
    const QString path = MakeMemoTable(Folder() + QStringLiteral("d.odf"),
        {
            { 2, doc }, // 1: stored as it is
            { 4, Deflated(doc) }, // 2: deflated
            { 10, Deflated(doc.left(100)) }, // 3: deflated
            { 1, QByteArray("text") }, // 4: another kind
            { 4, QByteArray("not a zlib stream") }, // 5: does not inflate
            { 0, {} }, // 6: no memo
        });
    ResetODFAreaTableForTesting();
    TODFObj obj;
    obj.SetFilename(path);
    TFakeView view;
    LoadMemoIntoDocumentView(&obj, 1, &view, QStringLiteral("NOTE"));
    // When the component is inactive, the view gets neither SetData nor Clear.
    EXPECT_TRUE(view.Calls.isEmpty()) << "inactive: the view keeps its document";

    obj.SetActive(true);
    ASSERT_TRUE(obj.Active());
    struct TCase {
        int32_t N;
        const char* Field;
        QStringList Calls;
        QByteArray Data;
    };
    // Stored (kind 2) and deflated (kinds 4 and 10) memos reach SetData as the original bytes. Any
    // other kind, a stream that will not inflate, no memo, a field that is not a memo, an unknown
    // field, or record 0 or 7 (past 6) each produce one Clear.
    const TCase cases[] = {
        { 1, "NOTE", { "SetData" }, doc },
        { 2, "note", { "SetData" }, doc },
        { 3, "NOTE", { "SetData" }, doc.left(100) },
        { 4, "NOTE", { "Clear" }, {} },
        { 5, "NOTE", { "Clear" }, {} },
        { 6, "NOTE", { "Clear" }, {} },
        { 1, "NAME", { "Clear" }, {} },
        { 1, "NONE", { "Clear" }, {} },
        { 0, "NOTE", { "Clear" }, {} },
        { 7, "NOTE", { "Clear" }, {} },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "record " << c.N << " field " << c.Field);
        // A fresh view for each case means Calls and Data reflect this load only.
        view = TFakeView {};
        LoadMemoIntoDocumentView(&obj, c.N, &view, QString::fromLatin1(c.Field));
        EXPECT_EQ(view.Calls, c.Calls);
        EXPECT_EQ(view.Data, c.Data);
    }
}

} // namespace mirelo
