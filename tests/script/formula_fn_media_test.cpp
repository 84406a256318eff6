// The data table, sound player, exercise holder and new-table functions of the
// formula language, reaching their kinds through the kind interfaces (fakes
// that record calls), with a real table written by our own table writer.

#include "engine/kind_services.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"
#include "platform/bitmap.h"
#include "graphics/vx_dib_obj.h"
#include "graphics/vx_memo.h"
#include "odf/odf_comps.h"
#include "odf/odf_field.h"
#include "odf/odf_file.h"
#include "platform/files.h"
#include "script/formula_eval.h"
#include "script/formula_functions.h"
#include "script/formula_names.h"
#include "script/formula_scanner.h"
#include "script/handle_table.h"
#include "script/scene_script_state.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace mirelo {
namespace {

// Records each call in Calls as a short line and answers by fixed rules: only rows 1 and 2 hold
// data, column 1 gives row times 1.5 as a number, other columns give "r<row>c<column>", and reads
// by column name echo the name.
class TFakeDataTable final : public TVXObjBase, public IVXDataTableKind {
public:
    uint8_t GetData(int32_t column, int32_t row, double& number, QString& text) override
    {
        Calls << QStringLiteral("get %1 %2").arg(column).arg(row);
        // Rows outside 1 to 2 return 0 and leave number and text untouched.
        if (row < 1 || row > 2)
            return 0;
        if (column == 1) {
            number = row * 1.5;
            return 2;
        }
        text = QStringLiteral("r%1c%2").arg(row).arg(column);
        return 3;
    }
    uint8_t GetData(const QString& column, int32_t row, double&, QString& text) override
    {
        Calls << QStringLiteral("get %1 %2").arg(column).arg(row);
        text = column;
        return 3;
    }
    bool SetData(int32_t column, int32_t row, double number, const QString& text) override
    {
        Calls << QStringLiteral("set %1 %2 %3 [%4]").arg(column).arg(row).arg(number).arg(text);
        // Writes by column number succeed only on row 1, while writes by column name always
        // succeed.
        return row == 1;
    }
    bool SetData(const QString& column, int32_t row, double number, const QString& text) override
    {
        Calls << QStringLiteral("set %1 %2 %3 [%4]").arg(column).arg(row).arg(number).arg(text);
        return true;
    }
    int32_t AddNewRow() override
    {
        Calls << QStringLiteral("add");
        // Fixed answers (3 here, 2 and 4 from the IndexOf overloads) let the test check that
        // results pass through unchanged.
        return 3;
    }
    int32_t InsertNewRowAt(int32_t row) override
    {
        Calls << QStringLiteral("insert %1").arg(row);
        return 1;
    }
    int32_t DeleteRow(int32_t row) override
    {
        Calls << QStringLiteral("delete %1").arg(row);
        return 1;
    }
    void ClearData() override { Calls << QStringLiteral("clear"); }
    int32_t IndexOf(int32_t column, const QString& value) override
    {
        Calls << QStringLiteral("index %1 [%2]").arg(column).arg(value);
        return 2;
    }
    int32_t IndexOf(const QString& column, const QString& value) override
    {
        Calls << QStringLiteral("index %1 [%2]").arg(column, value);
        return 4;
    }
    QStringList Calls;
};

// Logs opened file names and memo fields and keeps the table it was handed, so the test can
// compare it with the component.
class TFakeSoundPlayer final : public TVXObjBase, public IVXSoundPlayerKind {
public:
    bool OpenFromFile(const QString& fileName) override
    {
        Calls << QStringLiteral("open ") + fileName;
        return true;
    }
    bool LoadFromODFMemo(TODFObj* table, const QString& field) override
    {
        Calls << QStringLiteral("memo ") + field;
        Table = table;
        return true;
    }
    void Stop() override {}
    void Close() override {}
    QStringList Calls;
    TODFObj* Table = nullptr;
};

class TFakeExerHolder final : public TVXObjBase, public IVXExerHolderKind {
public:
    void Clear() override {}
    TVXObjBase* AddExerciseFromID(int32_t handle, const QString& helpText) override
    {
        Calls << QStringLiteral("add %1 [%2]").arg(handle).arg(helpText);
        // Succeeds with a non-null object only for a positive handle.
        return handle > 0 ? this : nullptr;
    }
    QStringList Calls;
};

class TFakeTable final : public TVXObjBase, public IVXTableKind {
public:
    // The component is never null; tests open it by setting a file name and activating it, and
    // CreateNewODF only records the path it was asked for.
    TODFObj* TableFile() const override { return Component.get(); }
    uint8_t GetField(const QString&, double&, QString&) override { return 0; }
    void SetField(const QString&, double, const QString&) override {}
    bool CreateNewODF(const QString& fileName) override
    {
        Created << fileName;
        return true;
    }
    std::unique_ptr<TODFObj> Component = std::make_unique<TODFObj>();
    QStringList Created;
};

struct TEvaluated {
    uint8_t Kind = 0;
    TFormulaValue Value;
};

class MediaFunctions : public ::testing::Test {
protected:
    template<typename T>
    T* Add(const char* name)
    {
        auto obj = std::make_unique<T>();
        obj->SetObjName(QString::fromLatin1(name));
        // The scene takes ownership; the cast relies on AddObject returning the same object it was
        // given.
        return static_cast<T*>(scene.AddObject(std::move(obj)));
    }

    TEvaluated Eval(const QString& text)
    {
        auto formula = ParseFormula(text);
        // The formula host comes from the scene's script state, so GETOBJECT reaches the objects
        // added to the scene and handles land in that state's handle table.
        TFormulaScene& host = TSceneScriptState::Of(scene).Formulas();
        formula->Prepare(&host);
        TEvaluated result;
        result.Kind = EvaluateFormula(&host, nullptr, nullptr, *formula, result.Value, &BuiltinFormulaFunctions());
        return result;
    }

    TVXScene scene;
};

TEST_F(MediaFunctions, DataTablesCountRowsAndColumnsFromOne)
{
    TFakeDataTable* table = Add<TFakeDataTable>("T");
    Add<TVXObjBase>("Plain");
    struct TCase {
        const char* Formula;
        uint8_t Kind;
        double Number;
        const char* Text;
        const char* Call; // null: the table hears nothing
    };
    // A row of 2.4 reaches the table as 2, and row 0 reaches it but comes back as none; without a
    // row, or on a plain object, the result is number 0 and the table hears nothing. A number
    // value arrives with empty text, a text value arrives with number 0, and a missing value makes
    // no call.
    const TCase cases[] = {
        { "GETTABLEDATA(GETOBJECT(\"T\"), 1, 1)", vk::kNumber, 1.5, "", "get 1 1" },
        { "GETTABLEDATA(GETOBJECT(\"T\"), 2, 2.4)", vk::kText, 0, "r2c2", "get 2 2" },
        { "GETTABLEDATA(GETOBJECT(\"T\"), \"Score\", 1)", vk::kText, 0, "Score", "get Score 1" },
        { "GETTABLEDATA(GETOBJECT(\"T\"), 1, 0)", vk::kNone, 0, "", "get 1 0" },
        { "GETTABLEDATA(GETOBJECT(\"T\"), 1)", vk::kNumber, 0, "", nullptr },
        { "GETTABLEDATA(GETOBJECT(\"Plain\"), 1, 1)", vk::kNumber, 0, "", nullptr },
        { "SETTABLEDATA(GETOBJECT(\"T\"), 1, 1, 2.5)", vk::kNumber, 1, "", "set 1 1 2.5 []" },
        { "SETTABLEDATA(GETOBJECT(\"T\"), 1, 5, \"x\")", vk::kNumber, 0, "", "set 1 5 0 [x]" },
        { "SETTABLEDATA(GETOBJECT(\"T\"), \"Name\", 2, \"Lan\")", vk::kNumber, 1, "", "set Name 2 0 [Lan]" },
        { "SETTABLEDATA(GETOBJECT(\"T\"), 1, 1)", vk::kNumber, 0, "", nullptr },
        { "TABLEDATANEWROW(GETOBJECT(\"T\"))", vk::kNumber, 3, "", "add" },
        { "TABLEDATAINSERTROW(GETOBJECT(\"T\"), 2)", vk::kNumber, 1, "", "insert 2" },
        { "TABLEDATADELETEROW(GETOBJECT(\"T\"), 1.6)", vk::kNumber, 1, "", "delete 2" },
        { "TABLEDATADELETEROW(GETOBJECT(\"T\"))", vk::kNumber, 0, "", nullptr },
        { "TABLEDATACLEAR(GETOBJECT(\"T\"))", vk::kNumber, 0, "", "clear" },
        { "INDEXOF(GETOBJECT(\"T\"), 1, 7)", vk::kNumber, 2, "", "index 0 [7.00]" },
        { "INDEXOF(GETOBJECT(\"T\"), 3, \"cat\")", vk::kNumber, 2, "", "index 2 [cat]" },
        { "INDEXOF(GETOBJECT(\"T\"), \"Word\", 1.255)", vk::kNumber, 4, "", "index Word [1.25]" },
        { "INDEXOF(GETOBJECT(\"Plain\"), 1, 7)", vk::kNumber, 0, "", nullptr },
    };
    // A row of 1.6 is deleted as row 2. INDEXOF passes column numbers one lower (1 becomes 0, 3
    // becomes 2) and turns a number value into text with two decimals: 7 becomes "7.00" and 1.255
    // becomes "1.25".
    for (const TCase& t : cases) {
        // Clearing the log before each case makes every expectation see only that case's calls.
        table->Calls.clear();
        const TEvaluated r = Eval(QString::fromLatin1(t.Formula));
        EXPECT_EQ(r.Kind, t.Kind) << t.Formula;
        if (t.Kind == vk::kText)
            EXPECT_EQ(r.Value.FText, QString::fromLatin1(t.Text)) << t.Formula;
        else
            EXPECT_DOUBLE_EQ(r.Value.FNumber, t.Number) << t.Formula;
        // A null Call means the formula must not reach the table at all.
        EXPECT_EQ(table->Calls, t.Call ? QStringList { QString::fromLatin1(t.Call) } : QStringList()) << t.Formula;
    }
}

TEST_F(MediaFunctions, AddExerciseFreesTheDataHandleUnlessAskedToKeepIt)
{
    TFakeExerHolder* holder = Add<TFakeExerHolder>("H");
    TFakeExerHolder* other = Add<TFakeExerHolder>("H2");
    TVXObjectManager* handles = TSceneScriptState::Of(scene).Formulas().ObjectManager();
    ASSERT_NE(handles, nullptr);
    // The buffer handle lives in the same handle table the formulas use.
    const int32_t data = handles->AddDataFromBuffer(QByteArray("exercise"));
    ASSERT_NE(data, 0);

    // With a trailing 0 the holder gets the help text and the handle is left in the table.
    EXPECT_EQ(Eval(QStringLiteral("ADDEXERCISE(GETOBJECT(\"H\"), %1, \"help\", 0)").arg(data)).Value.FNumber, 1);
    EXPECT_NE(handles->GetData(data), nullptr) << "kept";
    // The third argument 5 is not a text, so it reaches the holder as empty help, and without a
    // fourth argument the handle is freed.
    EXPECT_EQ(Eval(QStringLiteral("ADDEXERCISE(GETOBJECT(\"H2\"), %1, 5)").arg(data)).Value.FNumber, 1);
    EXPECT_EQ(handles->GetData(data), nullptr) << "freed after the second holder";
    EXPECT_EQ(holder->Calls, QStringList { QStringLiteral("add %1 [help]").arg(data) });
    EXPECT_EQ(other->Calls, QStringList { QStringLiteral("add %1 []").arg(data) });
    // Handle 0 makes the holder return null, and an unknown object gives 0 without any call.
    EXPECT_EQ(Eval(QStringLiteral("ADDEXERCISE(GETOBJECT(\"H\"), 0)")).Value.FNumber, 0);
    EXPECT_EQ(Eval(QStringLiteral("ADDEXERCISE(GETOBJECT(\"Nobody\"), 1)")).Value.FNumber, 0);
}

TEST_F(MediaFunctions, SoundPlayersAndNewTablesUseResolvedNamesAndOpenTables)
{
    platform::TTempFolder folder;
    // Relative names in these formulas resolve under this folder.
    scene.SetDataPath(folder.Path());
    TFakeSoundPlayer* player = Add<TFakeSoundPlayer>("P");
    TFakeTable* table = Add<TFakeTable>("Tab");

    // The backslash becomes "/" in the path the player receives, a name climbing with ".." is
    // refused, and a table object is no player, so only one open call arrives.
    EXPECT_EQ(Eval(QStringLiteral("MEDIALOADFROMFILE(GETOBJECT(\"P\"), \"sounds\\\\a.wav\")")).Value.FNumber, 1);
    EXPECT_EQ(Eval(QStringLiteral("MEDIALOADFROMFILE(GETOBJECT(\"P\"), \"../../etc/passwd\")")).Value.FNumber, 0);
    EXPECT_EQ(Eval(QStringLiteral("MEDIALOADFROMFILE(GETOBJECT(\"Tab\"), \"a.wav\")")).Value.FNumber, 0);
    ASSERT_EQ(player->Calls.size(), 1);
    EXPECT_EQ(player->Calls[0], QStringLiteral("open ") + folder.Path() + QStringLiteral("/sounds/a.wav"));

    // A closed table: nothing reaches the player or the table.
    EXPECT_EQ(Eval(QStringLiteral("MEDIALOADFROMODF(GETOBJECT(\"P\"), GETOBJECT(\"Tab\"), \"NOTE\")")).Value.FNumber, 0);
    EXPECT_EQ(Eval(QStringLiteral("CREATENEWODFFROM(GETOBJECT(\"Tab\"), \"copy.odf\")")).Value.FNumber, 0);
    EXPECT_EQ(player->Calls.size(), 1);
    EXPECT_TRUE(table->Created.isEmpty());

    // Builds a real table with a text field and the memo field NOTE and one blank record; the
    // scope closes the file before the component opens it.
    auto structure = std::make_unique<TODFStructure>();
    structure->Add(odfString, QStringLiteral("NAME"), 10, 0);
    structure->Add(odfMemo, QStringLiteral("NOTE"), 0, 0);
    structure->UpdatePosition();
    const QString path = folder.FilePath(QStringLiteral("words.odf"));
    {
        auto file = TODFFile::CreateNew(path, std::move(structure));
        ASSERT_EQ(file->State(), 0);
        ASSERT_TRUE(file->AppendBlank());
    }
    table->Component->SetFilename(path);
    table->Component->SetActive(true);
    ASSERT_TRUE(table->Component->Active());

    // The player receives the component itself rather than a copy of the memo.
    EXPECT_EQ(Eval(QStringLiteral("MEDIALOADFROMODF(GETOBJECT(\"P\"), GETOBJECT(\"Tab\"), \"NOTE\")")).Value.FNumber, 1);
    EXPECT_EQ(player->Table, table->Component.get());
    EXPECT_EQ(Eval(QStringLiteral("CREATENEWODFFROM(GETOBJECT(\"Tab\"), \"copy.odf\")")).Value.FNumber, 1);
    // An absolute path is refused, and so is a third argument of 1, so only the relative copy,
    // resolved under the data folder, is created.
    EXPECT_EQ(Eval(QStringLiteral("CREATENEWODFFROM(GETOBJECT(\"Tab\"), \"/tmp/x.odf\")")).Value.FNumber, 0);
    EXPECT_EQ(Eval(QStringLiteral("CREATENEWODFFROM(GETOBJECT(\"Tab\"), \"copy.odf\", 1)")).Value.FNumber, 0);
    EXPECT_EQ(table->Created, QStringList { folder.FilePath(QStringLiteral("copy.odf")) });
}

// Table objects read through a table written by our own table writer: NAME
// (8-bit text), NUM (whole number) and NOTE (memo, a text on record 2).
TEST_F(MediaFunctions, TableObjectsSeekFindAndReadMemos)
{
    platform::TTempFolder folder;
    scene.SetDataPath(folder.Path());
    TFakeTable* table = Add<TFakeTable>("Tab");
    Add<TVXObjBase>("Plain");
    const QString path = folder.FilePath(QStringLiteral("fruit.odf"));
    {
        auto structure = std::make_unique<TODFStructure>();
        structure->Add(odfString, QStringLiteral("NAME"), 10, 0);
        structure->Add(odfLongInt, QStringLiteral("NUM"), 4, 0);
        structure->Add(odfMemo, QStringLiteral("NOTE"), 0, 0);
        structure->UpdatePosition();
        auto file = TODFFile::CreateNew(path, std::move(structure));
        ASSERT_EQ(file->State(), 0);
        // n numbers the records 1 to 3, so NUM holds 1, 2, 3, record 2 gets the text memo and
        // record 3 the picture memo.
        int n = 0;
        for (const char* name : { "pear", "apple", "fig" }) {
            ASSERT_TRUE(file->AppendBlank());
            file->Setfs(u"NAME", name);
            file->Setfl(u"NUM", ++n);
            if (n == 2)
                ASSERT_EQ(file->SaveToMemo(u"NOTE", "hello", 5, 1), 0);
            if (n == 3) {
                TBitmap bm(3, 2);
                bm.Clear(0xFF102030u);
                QByteArray png;
                ASSERT_TRUE(bm.Encode(png, "PNG"));
                ASSERT_EQ(file->SaveToMemo(u"NOTE", png.constData(), uint32_t(png.size()), kMemoPictureFile), 0);
            }
        }
        // Flushing before the scope ends lets the component see all three records.
        ASSERT_TRUE(file->Flush());
    }
    // Closed: every function gives its default.
    EXPECT_EQ(Eval(QStringLiteral("GETMEMOTEXT(GETOBJECT(\"Tab\"), \"NOTE\")")).Kind, vk::kText);
    EXPECT_EQ(Eval(QStringLiteral("GETMEMOTEXT(GETOBJECT(\"Tab\"), \"NOTE\")")).Value.FText, QString());
    EXPECT_EQ(Eval(QStringLiteral("FIND(GETOBJECT(\"Tab\"), \"NUM=2\")")).Value.FNumber, 0);

    table->Component->SetFilename(path);
    table->Component->SetActive(true);
    ASSERT_TRUE(table->Component->Active());
    // The raw file lets the test set the current record directly with Go.
    TODFFile* file = table->Component->ODF();

    struct TCase {
        const char* Formula;
        uint8_t Kind;
        double Number;
        const char* Text;
    };
    // Order matters because FIND moves the current record and the memo functions read that record.
    // Without an index SEEK gives 0; NUM=3 lands on the picture memo, which reads as empty text;
    // record 1 has no memo, so its size is 0; record 2 gives "hello". An extra argument of 1, a
    // plain object, no match or a missing expression all give the default.
    const TCase unindexed[] = {
        { "SEEK(GETOBJECT(\"Tab\"), \"apple\")", vk::kNumber, 0, "" },
        { "FIND(GETOBJECT(\"Tab\"), \"NUM=3\")", vk::kNumber, 3, "" },
        { "GETMEMOTEXT(GETOBJECT(\"Tab\"), \"NOTE\")", vk::kText, 0, "" },
        { "FIND(GETOBJECT(\"Tab\"), \"NUM=1\")", vk::kNumber, 1, "" },
        { "GETMEMOTEXT(GETOBJECT(\"Tab\"), \"NOTE\")", vk::kText, 0, "" },
        { "GETMEMOSIZE(GETOBJECT(\"Tab\"), \"NOTE\")", vk::kNumber, 0, "" },
        { "FIND(GETOBJECT(\"Tab\"), \"NUM=2\")", vk::kNumber, 2, "" },
        { "GETMEMOTEXT(GETOBJECT(\"Tab\"), \"NOTE\")", vk::kText, 0, "hello" },
        { "GETMEMOTEXT(GETOBJECT(\"Tab\"), \"NOTE\", 1)", vk::kText, 0, "" },
        { "GETMEMOTEXT(GETOBJECT(\"Plain\"), \"NOTE\")", vk::kText, 0, "" },
        { "FIND(GETOBJECT(\"Tab\"), \"NUM>9\")", vk::kNumber, 0, "" },
        { "FIND(GETOBJECT(\"Tab\"))", vk::kNumber, 0, "" },
    };
    for (const TCase& t : unindexed) {
        const TEvaluated r = Eval(QString::fromLatin1(t.Formula));
        EXPECT_EQ(r.Kind, t.Kind) << t.Formula;
        if (t.Kind == vk::kText)
            EXPECT_EQ(r.Value.FText, QString::fromLatin1(t.Text)) << t.Formula;
        else
            EXPECT_DOUBLE_EQ(r.Value.FNumber, t.Number) << t.Formula;
    }

    // Go(2) puts the current record on the one holding "hello".
    file->Go(2);
    // GETMEMOSIZE should agree with the size stored in the memo field.
    EXPECT_EQ(Eval(QStringLiteral("GETMEMOSIZE(GETOBJECT(\"Tab\"), \"NOTE\")")).Value.FNumber,
        double(file->GetFm(u"NOTE").mfSize));
    EXPECT_GT(file->GetFm(u"NOTE").mfSize, 0u);
    TVXObjectManager* handles = TSceneScriptState::Of(scene).Formulas().ObjectManager();
    // GETMEMODATA returns a handle to a buffer in the scene's handle table holding the memo bytes.
    const int32_t data = int32_t(Eval(QStringLiteral("GETMEMODATA(GETOBJECT(\"Tab\"), \"NOTE\")")).Value.FNumber);
    ASSERT_NE(handles->GetData(data), nullptr);
    EXPECT_EQ(handles->GetData(data)->Buffer(), QByteArray("hello"));

    // Record 2 holds a text, record 3 a picture.
    EXPECT_EQ(Eval(QStringLiteral("GETMEMODIB(GETOBJECT(\"Tab\"), \"NOTE\")")).Value.FNumber, 0);
    file->Go(3);
    const int32_t pic = int32_t(Eval(QStringLiteral("GETMEMODIB(GETOBJECT(\"Tab\"), \"NOTE\")")).Value.FNumber);
    ASSERT_NE(pic, 0);
    ASSERT_NE(handles->Find<TDibObject>(pic), nullptr);
    EXPECT_EQ(handles->Find<TDibObject>(pic)->Width(), 3);
    EXPECT_EQ(handles->Find<TDibObject>(pic)->Height(), 2);

    // The same picture into a scene picture entry; a text memo or a missing
    // entry loads nothing.
    ASSERT_EQ(scene.AddDib(std::make_unique<TDibObject>(), QStringLiteral("slot")), 0);
    EXPECT_EQ(Eval(QStringLiteral("LOADMEMODIBTOENTRY(GETOBJECT(\"Tab\"), \"NOTE\", 5)")).Value.FNumber, 0);
    EXPECT_EQ(Eval(QStringLiteral("LOADMEMODIBTOENTRY(GETOBJECT(\"Tab\"), \"NOTE\", 0)")).Value.FNumber, 1);
    ASSERT_NE(scene.GetDib(0), nullptr);
    EXPECT_EQ(scene.GetDib(0)->Width(), 3);
    // Pixel (2, 1) is the bottom-right corner of the 3 by 2 picture and should keep the fill
    // colour.
    EXPECT_EQ(scene.GetDib(0)->Image()->Pixel(2, 1), 0xFF102030u);
    file->Go(2);
    // On the text memo the load fails and the entry keeps the earlier picture, width 3.
    EXPECT_EQ(Eval(QStringLiteral("LOADMEMODIBTOENTRY(GETOBJECT(\"Tab\"), \"NOTE\", 0)")).Value.FNumber, 0);
    EXPECT_EQ(scene.GetDib(0)->Width(), 3);

    ASSERT_EQ(file->IndexOn(QStringLiteral("NAME"), folder.FilePath(QStringLiteral("name.idx"))), 0);
    // With the NAME index, the expected results follow sorted order (apple 1, fig 2, pear 3)
    // rather than record numbers (apple is record 2, pear record 1).
    EXPECT_EQ(Eval(QStringLiteral("SEEK(GETOBJECT(\"Tab\"), \"apple\")")).Value.FNumber, 1);
    EXPECT_EQ(Eval(QStringLiteral("SEEK(GETOBJECT(\"Tab\"), \"pear\")")).Value.FNumber, 3);
    EXPECT_EQ(Eval(QStringLiteral("SEEK(GETOBJECT(\"Tab\"), \"kiwi\")")).Value.FNumber, 0);
    // An extra argument of 1 makes SEEK give 0.
    EXPECT_EQ(Eval(QStringLiteral("SEEK(GETOBJECT(\"Tab\"), \"apple\", 1)")).Value.FNumber, 0);
    ASSERT_EQ(file->IndexOn(QStringLiteral("NUM"), folder.FilePath(QStringLiteral("num.idx"))), 0);
    EXPECT_EQ(Eval(QStringLiteral("SEEK(GETOBJECT(\"Tab\"), \"2\")")).Value.FNumber, 0) << "numeric index";
}

TEST_F(MediaFunctions, PlaceholdersNeverEvaluateTheirArguments)
{
    TFakeDataTable* table = Add<TFakeDataTable>("T");
    // If the argument were evaluated, TABLEDATANEWROW would log "add" on the table, so the empty
    // log checked below shows it was not.
    const TEvaluated dib = Eval(QStringLiteral("DIBFROMJPGLIB(TABLEDATANEWROW(GETOBJECT(\"T\")))"));
    EXPECT_EQ(dib.Kind, vk::kObject);
    EXPECT_EQ(dib.Value.FObject.Get(), nullptr);
    const TEvaluated width = Eval(QStringLiteral("DIBTEXTWIDTH(TABLEDATANEWROW(GETOBJECT(\"T\")))"));
    // The width placeholder gives number 0 just as the picture placeholder gives a null object.
    EXPECT_EQ(width.Kind, vk::kNumber);
    EXPECT_EQ(width.Value.FNumber, 0);
    EXPECT_TRUE(table->Calls.isEmpty());
}

} // namespace
} // namespace mirelo
