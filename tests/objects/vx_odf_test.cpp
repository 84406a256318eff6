// The table object over tables made by our own table writer: where it looks
// for the table (and which names it refuses), the field table of every type
// both ways, read-only tables refusing writes, writes that reach the file at
// once, log lines, CreateNewODF kept inside the content folders, the script
// path (Obj.$Field, odfAppendBlank), the property text and record.

#include "objects/vx_odf.h"

#include "engine/property_codes.h"
#include "engine/testing/test_kind.h"
#include "object_scene.h"
#include "odf/odf_comps.h"
#include "odf/odf_field.h"
#include "odf/odf_file.h"
#include "odf/odf_format.h"
#include "platform/paths.h"
#include "platform/stream.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace mirelo {
namespace {

// A table of every field type with records blank records; the first field
// NAME holds tag in the first record.
void MakeTable(const QString& path, int records, const QString& tag = {})
{
    // Twelve fields, one per type the table object handles. Only the string and wide string fields
    // take a width (20), and only the real and double fields take 2 decimals; the rest pass 0 for
    // both.
    auto s = std::make_unique<TODFStructure>();
    s->Add(odfString, QStringLiteral("NAME"), 20, 0);
    s->Add(odfChar, QStringLiteral("CH"), 0, 0);
    s->Add(odfByte, QStringLiteral("BY"), 0, 0);
    s->Add(odfWord, QStringLiteral("WO"), 0, 0);
    s->Add(odfSmallInt, QStringLiteral("SI"), 0, 0);
    s->Add(odfLongInt, QStringLiteral("LI"), 0, 0);
    s->Add(odfReal, QStringLiteral("RE"), 0, 2);
    s->Add(odfLogical, QStringLiteral("OK"), 0, 0);
    s->Add(odfDate, QStringLiteral("DAY"), 0, 0);
    s->Add(odfMemo, QStringLiteral("NOTE"), 0, 0);
    s->Add(odfDouble, QStringLiteral("DBL"), 0, 2);
    s->Add(odfWideString, QStringLiteral("WIDE"), 20, 0);
    // UpdatePosition runs once, after the last Add and before the structure moves into CreateNew.
    s->UpdatePosition();
    // CreateNew takes ownership of the structure, and the new file stays open in table until the
    // helper returns.
    std::unique_ptr<TODFFile> table = TODFFile::CreateNew(path, std::move(s));
    // A failed ASSERT here only returns from the helper, so the calling test goes on. State 0 is
    // what the open checks in these tests take as success.
    ASSERT_EQ(table->State(), 0) << path.toStdString();
    for (int i = 0; i < records; ++i)
        ASSERT_TRUE(table->AppendBlank());
    if (!tag.isEmpty()) {
        // Records are numbered from 1, as pcRecno is in the tests below.
        table->Go(1);
        table->GetStructOfName(u"NAME")->SetDataString(tag);
        // Flushing before table closes puts the tag in the file for the handles opened later.
        ASSERT_TRUE(table->Flush());
    }
}

// The first record's field as another handle reads it from the file.
QString FieldInFile(const QString& path, const char* field)
{
    // A second, read-only handle reads what reached the file, not what the object's own open table
    // holds.
    std::unique_ptr<TODFFile> table = TODFFile::Create(path, fmOpenRead);
    // A marker in place of a field value makes the comparing EXPECT fail with readable text when
    // the file cannot be opened.
    if (table->State() != 0)
        return QStringLiteral("<not open>");
    table->Go(1);
    return table->GetStructOfName(QString::fromLatin1(field))->GetDataStr();
}

// Content: data/ (the data folder), data/scene/ (the scene folder),
// data/tables/ and, outside the content, outside/.
class TableObject : public ::testing::Test {
protected:
    testing::TObjectScene world;
    QString data, scene, tables, outside;

    void SetUp() override
    {
        ASSERT_TRUE(world.Loaded);
        // Each test starts from an empty list of content roots.
        platform::SetContentRoots({});
        const QString root = world.folder.Path();
        data = root + QStringLiteral("/data/");
        scene = data + QStringLiteral("scene/");
        tables = data + QStringLiteral("tables/");
        outside = root + QStringLiteral("/outside/");
        // Every path ends in a slash, so file names can be appended directly; mkpath also makes
        // any missing parent.
        for (const QString& dir : {data, scene, tables, outside})
            ASSERT_TRUE(QDir().mkpath(dir));
        // Relative names in the lookup and in CreateNewODF resolve against these two scene
        // folders, as the tests below show.
        world.scene.DataPath = data;
        world.scene.ScenePath = scene;
    }

    // Inside the tests this member hides the free MakeTable, so the tests call mirelo::MakeTable
    // to build a file and MakeTable for the object. Every object is named T, the name that the log
    // lines and scripts below expect. The scene owns the object, and the pointer stays usable
    // until the object is deleted and freed.
    TVXObjODF* MakeTable(const QString& file, bool readOnly = false, const QString& path = {})
    {
        auto obj = std::make_unique<TVXObjODF>();
        obj->FFileName = file;
        obj->FODFPath = path;
        obj->FReadOnly = readOnly;
        return world.Add(std::move(obj), QStringLiteral("T"));
    }

    // Reads a property through the generic GetValue and keeps only the number; a code that sets no
    // number reads as 0.
    static double Number(TVXObjBase* obj, uint16_t code)
    {
        double number = 0;
        QString text;
        TVXObjBase* object = nullptr;
        obj->GetValue(code, number, text, object);
        return number;
    }
};

TEST_F(TableObject, LooksInItsFolderThenTheSceneFolderThenTheDataFolder)
{
    // Four copies with different record counts, so Reccount tells which one opened: 1 in tables, 2
    // in scene, 3 in data and 9 outside, which no case expects.
    mirelo::MakeTable(tables + QStringLiteral("Scores.odf"), 1);
    mirelo::MakeTable(scene + QStringLiteral("Scores.odf"), 2);
    mirelo::MakeTable(data + QStringLiteral("Scores.odf"), 3);
    mirelo::MakeTable(outside + QStringLiteral("Scores.odf"), 9);
    const struct {
        const char* Path;
        const char* File;
        int Reccount;
        const char* What;
    } cases[] = {
        {"tables", "Scores.odf", 1, "its own folder first"},
        {"", "Scores.odf", 2, "then the scene folder"},
        {"", "..\\..\\outside\\scores.ODF", 2, "only the file-name part, any letter case"},
        {"../../outside", "Scores.odf", 2, "a folder outside the content is not searched"},
        {"/", "Scores.odf", 2, "nor is the root"},
        {"missing", "Scores.odf", 2, "a folder that does not exist"},
        {"", "Nothing.odf", 0, "no table anywhere: stays off"},
        {"", "..", 0, "no file name"},
    };
    // Each case gets a fresh read-only T, switched on through pcActive as a script would do it.
    // The object is then deleted, and a frame runs before the next case adds its own T.
    for (const auto& c : cases) {
        TVXObjODF* t = MakeTable(QString::fromLatin1(c.File), true, QString::fromLatin1(c.Path));
        t->SetValue(pcActive, 1, {}, nullptr);
        // The object reports active only when a table opened, so a failed lookup leaves it off.
        EXPECT_EQ(t->Active(), c.Reccount > 0) << c.What;
        EXPECT_EQ(Number(t, pcReccount), c.Reccount) << c.What;
        world.scene.DeleteThis(t);
        world.Frame();
    }
    // The data folder last.
    QFile::remove(scene + QStringLiteral("Scores.odf"));
    // With the scene copy removed, the search falls through to the data folder, the copy with 3
    // records.
    TVXObjODF* t = MakeTable(QStringLiteral("Scores.odf"), true);
    t->SetActive(true);
    EXPECT_EQ(t->Reccount(), 3);
    // OpenedPath joins the data folder and the file name as given.
    EXPECT_EQ(t->OpenedPath(), data + QStringLiteral("Scores.odf"));
}

TEST_F(TableObject, EveryFieldTypeReadsAndWritesAsTheTableSays)
{
    const QString file = data + QStringLiteral("all.odf");
    mirelo::MakeTable(file, 1);
    // Not read-only, so the SetField calls below reach the table.
    TVXObjODF* t = MakeTable(QStringLiteral("all.odf"));
    t->SetActive(true);
    ASSERT_TRUE(t->IsOpen());
    // Kind is the value GetField returns for the field: the cases expect 3 for the text fields, 2
    // for the numeric fields and the memo, 5 for the logical and 0 for the date. ReadNumber and
    // ReadText are what is read back after the write.
    const struct {
        const char* Field;
        double Number;
        QString Text;
        uint8_t Kind;
        double ReadNumber;
        QString ReadText;
    } cases[] = {
        {"NAME", 0, QStringLiteral(u"caf\u00e9 \u20ac"), 3, 0, QStringLiteral(u"caf\u00e9 \u20ac")},      // Windows-1252 both ways
        {"NAME", 0, QStringLiteral(u"a much longer text than twenty"), 3, 0, QStringLiteral(u"a much longer text t")},
        {"NAME", 0, QStringLiteral(u"cut\u0000here"), 3, 0, QStringLiteral(u"cut")},
        {"CH", 0, QStringLiteral(u"\u00e9t\u00e9"), 3, 0, QStringLiteral(u"\u00e9")},
        {"CH", 0, QString(), 3, 0, QStringLiteral(u"\u0000")},                                  // the zero byte as its character
        {"BY", 300, QString(), 2, 44, QString()},                                    // cut to 8 bits
        {"WO", 70000, QString(), 2, 4464, QString()},
        {"SI", -40000, QString(), 2, 25536, QString()},
        {"LI", 3, QString(), 2, 3, QString()},
        {"RE", 12, QString(), 2, 12, QString()},
        {"OK", 5, QString(), 5, 1, QString()},
        {"OK", 0, QString(), 5, 0, QString()},
        {"DBL", -7, QString(), 2, -7, QString()},
        {"WIDE", 0, QStringLiteral(u"Ti\u1ebfng Vi\u1ec7t"), 3, 0, QStringLiteral(u"Ti\u1ebfng Vi\u1ec7t")},
        {"DAY", 5, QStringLiteral(u"x"), 0, 0, QString()},                                    // dates: no value, not written
        {"NOTE", 5, QStringLiteral(u"x"), 2, 0, QString()},                                   // memos: their size, not written
    };
    // The cases run in order on the same first record, so a later write to NAME or CH replaces the
    // earlier one. Numbers wrap to the field's size: BY 300 reads 44 (300 − 256), WO 70000 reads
    // 4464 (70000 − 65536) and SI −40000 reads 25536 (−40000 + 65536).
    for (const auto& c : cases) {
        const QString field = QString::fromLatin1(c.Field);
        t->SetField(field, c.Number, c.Text);
        // Starting from -1 and "?" shows that GetField overwrites both outputs, even the one the
        // field type does not use, which then reads 0 or empty.
        double number = -1;
        QString text = QStringLiteral("?");
        EXPECT_EQ(t->GetField(field, number, text), c.Kind) << c.Field << " " << c.Text.toStdString();
        EXPECT_EQ(number, c.ReadNumber) << c.Field;
        EXPECT_EQ(text, c.ReadText) << c.Field;
    }
    // Through a script the number arrives rounded: 2.6 is stored as 3.
    ExecuteMacroText(world.scene, nullptr, QStringLiteral("T.$LI := 2.6"));
    double number = 0;
    QString text;
    // Read back through the object, the script's write is already there.
    t->GetField(QStringLiteral("LI"), number, text);
    EXPECT_EQ(number, 3);
    // Every write is in the file already, without odfFlush.
    EXPECT_EQ(FieldInFile(file, "LI"), QStringLiteral("3"));
    EXPECT_EQ(FieldInFile(file, "WIDE"), QStringLiteral(u"Ti\u1ebfng Vi\u1ec7t"));
    // None of the writes above left a log line, not even those to the date and the memo.
    EXPECT_TRUE(world.log.isEmpty()) << world.log.join(u'\n').toStdString();
}

TEST_F(TableObject, UnknownFieldsAreLoggedAndClosedTablesAnswerNothing)
{
    // T is made but not switched on, so its table is closed.
    mirelo::MakeTable(data + QStringLiteral("t.odf"), 2);
    TVXObjODF* t = MakeTable(QStringLiteral("t.odf"));
    double number = 0;
    QString text;
    // A closed table answers 0 and ignores writes without logging, unlike an open table asked for
    // an unknown field.
    EXPECT_EQ(t->GetField(QStringLiteral("NAME"), number, text), 0);
    t->SetField(QStringLiteral("NAME"), 0, QStringLiteral("x"));
    // The record number, the count and the delete mark all read 0 while the table is closed.
    for (uint16_t code : {pcRecno, pcReccount, pcDeleted})
        EXPECT_EQ(Number(t, code), 0);
    EXPECT_TRUE(world.log.isEmpty());
    t->SetActive(true);
    // Each field name that does not exist logs one line, the GetField line first and then the
    // SetField line.
    EXPECT_EQ(t->GetField(QStringLiteral("Nope"), number, text), 0);
    t->SetField(QStringLiteral("Other"), 1, {});
    // TakeSaid returns the log lines in order and clears them, so later checks start from an empty
    // log.
    EXPECT_EQ(world.TakeSaid(), (QStringList {"Field not found: Nope", "Field not found: Other"}));
    // Record moves: 1-based, out-of-range positions ignored; the delete mark.
    t->SetValue(pcRecno, 2, {}, nullptr);
    EXPECT_EQ(Number(t, pcRecno), 2);
    // 5 is past the end and -1 is before the first record; neither moves off record 2.
    t->SetValue(pcRecno, 5, {}, nullptr);
    t->SetValue(pcRecno, -1, {}, nullptr);
    EXPECT_EQ(Number(t, pcRecno), 2);
    // T is writable here, so the delete mark is set and reads back as 1.
    t->SetValue(pcDeleted, 1, {}, nullptr);
    EXPECT_EQ(Number(t, pcDeleted), 1);
    // Switching on twice opens once.
    TODFObj* component = t->ODF();
    t->SetValue(pcActive, 1, {}, nullptr);
    EXPECT_EQ(t->ODF(), component);
    // Switching off releases the component.
    t->SetValue(pcActive, 0, {}, nullptr);
    EXPECT_EQ(t->ODF(), nullptr);
}

TEST_F(TableObject, AReadOnlyTableRefusesWritesWithALogLine)
{
    const QString file = data + QStringLiteral("ro.odf");
    // The first record's NAME holds the tag, which the refused write below must leave unchanged.
    mirelo::MakeTable(file, 1, QStringLiteral("kept"));
    TVXObjODF* t = MakeTable(QStringLiteral("ro.odf"), true);
    t->SetActive(true);
    ASSERT_TRUE(t->IsOpen());
    // Each refused write, to the field and to the delete mark, logs the object's name.
    t->SetField(QStringLiteral("NAME"), 0, QStringLiteral("changed"));
    t->SetValue(pcDeleted, 1, {}, nullptr);
    EXPECT_EQ(world.TakeSaid(), (QStringList {"Table is read-only: T", "Table is read-only: T"}));
    double number = 0;
    QString text;
    t->GetField(QStringLiteral("NAME"), number, text);
    // The field still reads the tag, so nothing was written.
    EXPECT_EQ(text, QStringLiteral("kept"));
    // ReadOnly changes nothing until the table opens again.
    t->SetValue(pcReadOnly, 0, {}, nullptr);
    t->SetField(QStringLiteral("NAME"), 0, QStringLiteral("changed"));
    EXPECT_EQ(world.TakeSaid().size(), 1);
    // Reopening applies the cleared flag.
    t->SetActive(false);
    t->SetActive(true);
    t->SetValue(pcReadOnly, 1, {}, nullptr); // open for writing until it opens again
    t->SetField(QStringLiteral("NAME"), 0, QStringLiteral("changed"));
    EXPECT_TRUE(world.TakeSaid().isEmpty());
    // The file is checked after T closes, and it shows the write made while the table was open for
    // writing.
    t->SetActive(false);
    EXPECT_EQ(FieldInFile(file, "NAME"), QStringLiteral("changed"));
}

TEST_F(TableObject, NewTablesOnlyInsideTheContentAndNeverOverAnother)
{
    // Two records and a tag, so a refused overwrite that still went through would show as a
    // changed record count.
    mirelo::MakeTable(data + QStringLiteral("base.odf"), 2, QStringLiteral("results"));
    TVXObjODF* t = MakeTable(QStringLiteral("base.odf"));
    // A closed table cannot supply the structure, so nothing is made.
    EXPECT_FALSE(t->CreateNewODF(QStringLiteral("new.odf"))); // not open
    t->SetActive(true);
    // An empty name is refused.
    EXPECT_FALSE(t->CreateNewODF(QString()));
    // A relative name that climbs out of the content is refused and leaves no file behind, as the
    // next line checks.
    EXPECT_FALSE(t->CreateNewODF(QStringLiteral("../../outside/evil.odf")));
    EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("evil.odf")));
    // An absolute path outside the content is refused too.
    EXPECT_FALSE(t->CreateNewODF(outside + QStringLiteral("evil.odf")));
    // The table itself, by any letter case: refused, its records kept.
    EXPECT_FALSE(t->CreateNewODF(QStringLiteral("BASE.odf")));
    // Still 2 records, so the open table was not replaced.
    EXPECT_EQ(t->Reccount(), 2);
    // A backslash separator is accepted, and the name resolves under the data folder to
    // data/tables/copy.odf.
    EXPECT_TRUE(t->CreateNewODF(QStringLiteral("tables\\copy.odf")));
    std::unique_ptr<TODFFile> copy = TODFFile::Create(tables + QStringLiteral("copy.odf"), fmOpenRead);
    ASSERT_EQ(copy->State(), 0);
    // The copy has the same twelve fields as the source but none of its records.
    EXPECT_EQ(copy->Reccount(), 0u);
    EXPECT_EQ(copy->FieldCount(), 12);
    // The formula function, through the scene's script folders.
    ExecuteMacroText(world.scene, nullptr, QStringLiteral("$r := CREATENEWODFFROM(T, \"second.odf\")\n"
                                                          "odfAppendBlank T"));
    // The script's relative name also resolves under the data folder.
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("second.odf")));
    // odfAppendBlank added one record to T's table, so 2 becomes 3.
    EXPECT_EQ(t->Reccount(), 3);
}

TEST_F(TableObject, PropertyTextRecordAndClone)
{
    // A bare object outside the scene is enough for the text and the record.
    TVXObjODF t;
    // A new table object starts read-only.
    EXPECT_TRUE(t.FReadOnly);
    const struct {
        const char* Value;
        bool ReadOnly;
    } flags[] = {{"", true}, {"1", true}, {"yes", true}, {"0", false}, {"0 and more", false}};
    // The cases run in order on one object, so the last one leaves ReadOnly false, which the text
    // below shows as ReadOnly:0.
    for (const auto& f : flags) {
        t.SetPropertyFromText(QStringLiteral("ReadOnly"), QString::fromLatin1(f.Value));
        EXPECT_EQ(t.FReadOnly, f.ReadOnly) << f.Value;
    }
    t.SetPropertyFromText(QStringLiteral("Path"), QStringLiteral("tables"));
    t.SetPropertyFromText(QStringLiteral("Filename"), QStringLiteral("dir\\Scores.odf"));
    t.SetPropertyFromText(QStringLiteral("IdxPath"), QStringLiteral("idx"));
    t.SetPropertyFromText(QStringLiteral("IdxFile"), QStringLiteral("Scores.idx"));
    t.SetPropertyFromText(QStringLiteral("Active"), QStringLiteral("1"));
    // Properties are separated by carriage returns, and the folder, file, index and read-only
    // entries come last, in this order.
    const QString text = t.PropertiesToText();
    EXPECT_TRUE(text.endsWith(
        QStringLiteral("\rPath:tables\rFilename:dir\\Scores.odf\rIdxPath:idx\rIdxFile:Scores.idx\rReadOnly:0\r")));
    // RecordOf gives the object's stored record; reading it back at the current scene file version
    // must give the same kind of object.
    const QByteArray record = testing::RecordOf(t);
    TMemoryStream stream(record);
    auto read = world.scene.ReadAnObject(stream, SceneFile::Version);
    auto* back = dynamic_cast<TVXObjODF*>(read.get());
    ASSERT_NE(back, nullptr);
    // Stored active, but closed until switched off and on.
    EXPECT_TRUE(back->Active());
    EXPECT_EQ(back->ODF(), nullptr);
    // Writing the read object again gives the same bytes.
    EXPECT_EQ(testing::RecordOf(*back), record);
    double number = 0;
    QString value;
    TVXObjBase* object = nullptr;
    // The name set as IdxFile reads back as text through pcIndexFilename.
    EXPECT_EQ(back->GetValue(pcIndexFilename, number, value, object), TValueKind::Text);
    EXPECT_EQ(value, QStringLiteral("Scores.idx"));

    // An open table object, to show what NewFrom copies.
    mirelo::MakeTable(data + QStringLiteral("c.odf"), 1);
    TVXObjODF* open = MakeTable(QStringLiteral("c.odf"));
    open->SetActive(true);
    auto* copy = dynamic_cast<TVXObjODF*>(world.scene.NewFrom(open));
    ASSERT_NE(copy, nullptr);
    // The copy starts switched off and without a table, even though its source is open.
    EXPECT_FALSE(copy->Active());
    EXPECT_EQ(copy->ODF(), nullptr);
    // The file name and the read-only flag are copied; the flag is false because the fixture's
    // MakeTable passed false.
    EXPECT_EQ(copy->FFileName, QStringLiteral("c.odf"));
    EXPECT_FALSE(copy->FReadOnly);
}

} // namespace
} // namespace mirelo
