// The formula functions for variables by name, files, searches and arrays,
// evaluated as formulas against a small scene with a handle table and a
// temporary script folder: argument rules and defaults, the variable rules of
// GET/SET, file round trips through formulas, and refused names.

#include "script/formula_fn_files.h"

#include "engine/vx_obj_base.h"
#include "platform/files.h"
#include "script/formula_eval.h"
#include "script/formula_functions.h"
#include "script/formula_names.h"
#include "script/formula_scanner.h"
#include "script/handle_table.h"
#include "script/script_variables.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace mirelo {
namespace {

// Gives the file functions only what they need: Ball is the only object name that resolves, Table
// is the handle table, Roots are the script file roots, and every other lookup answers empty or
// none.
class TFilesScene final : public TFormulaScene {
public:
    TVXObjBase* GetObjectName(const QString& name) const override
    {
        // Resolves only once SetUp has pointed BallObject at the fixture's Ball.
        return name == QStringLiteral("Ball") ? BallObject : nullptr;
    }
    TVXObjBase* CurrentObj() const override { return nullptr; }
    TVariableList* GlobalVarList() override { return &Globals; }
    TVariableList* AppVarList() override { return &AppVars; }
    double SystemNumber(uint16_t) const override { return 0; }
    QString SystemText(uint16_t) const override { return {}; }
    uint8_t GetODFFieldInfo(TVXObjBase*, const QString&, TFormulaValue&) override { return vk::kNone; }
    TProcedureInfo* GetFunc(const QString&) override { return nullptr; }
    uint8_t RunUserFunction(TProcedureInfo*, const TToken&, TFormulaContext&, TFormulaValue&) override
    {
        return vk::kNone;
    }
    void ScriptLog(const QString&) override {}
    // One table serves every formula in a test, so a handle returned by one Eval still works in
    // the next.
    TVXObjectManager* ObjectManager() override { return &Table; }
    QStringList ScriptFileRoots() const override { return Roots; }

    TVariableList Globals;
    TVariableList AppVars;
    TVXObjectManager Table;
    QStringList Roots;
    TVXObjBase* BallObject = nullptr;
};

// Pairs the kind EvaluateFormula returns with the value it filled.
struct TResult {
    uint8_t Kind = 0;
    TFormulaValue Value;
};

class FormulaFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test when the temporary folder could not be made.
        ASSERT_TRUE(Temp.Valid());
        // Every file name used in a formula resolves against this temporary folder.
        Scene.Roots = QStringList { Temp.Path() };
        Ball.SetObjName(QStringLiteral("Ball"));
        Scene.BallObject = &Ball;
    }
    // Each call parses and prepares a fresh formula and evaluates it with Locals as its variable
    // list, so variables stored by Keep are visible.
    TResult Eval(const QString& text)
    {
        auto f = ParseFormula(text);
        f->Prepare(&Scene);
        TResult r;
        r.Kind = EvaluateFormula(&Scene, nullptr, &Locals, *f, r.Value, &BuiltinFormulaFunctions());
        return r;
    }
    double Num(const QString& text)
    {
        TResult r = Eval(text);
        // Accepts the boolean kind as well, since the existence checks are compared as numbers; on
        // failure the message names the formula and the kind it got.
        EXPECT_TRUE(r.Kind == vk::kNumber || r.Kind == vk::kBoolean) << text.toStdString() << " kind " << int(r.Kind);
        return r.Value.FNumber;
    }
    QString Text(const QString& text)
    {
        TResult r = Eval(text);
        EXPECT_EQ(r.Kind, vk::kText) << text.toStdString();
        return r.Value.FText;
    }
    // Keeps a handle in a local variable for later formulas.
    void Keep(const QString& var, double handle) { Locals.AddVar(var, vk::kNumber, handle); }

    platform::TTempFolder Temp;
    TFilesScene Scene;
    TVariableList Locals;
    TVXObjBase Ball;
};

TEST_F(FormulaFiles, VariablesByNameFollowTheirTypes)
{
    Scene.AppVars.AddVar(QStringLiteral("$Score"), vk::kNumber, 12);
    Scene.AppVars.AddVar(QStringLiteral("$Name"), vk::kText, 0, QString::fromUtf8("Lan Anh"));
    Scene.Globals.AddVar(QStringLiteral("$Level"), vk::kNumber, 3);
    Scene.Globals.AddVar(QStringLiteral("$Word"), vk::kText, 0, QString::fromUtf8("quả táo"));
    Scene.Globals.AddVar(QStringLiteral("$Target"), vk::kObject, 0, {}, &Ball);

    // "$score" finds "$Score", so names match without regard to case; a global does not count as
    // an app variable, and a number instead of a name gives 0.
    EXPECT_EQ(Num(QStringLiteral("APPVAREXISTS(\"$score\")")), 1);
    EXPECT_EQ(Num(QStringLiteral("APPVAREXISTS(\"$Level\")")), 0);
    EXPECT_EQ(Num(QStringLiteral("APPVAREXISTS(5)")), 0);
    EXPECT_EQ(Num(QStringLiteral("GLOBALVAREXISTS(\"$Level\")")), 1);
    EXPECT_EQ(Num(QStringLiteral("GETAPPVARINT(\"$Score\")")), 12);
    // GETAPPVARINT gives 0 both for a text variable and for a missing one.
    EXPECT_EQ(Num(QStringLiteral("GETAPPVARINT(\"$Name\")")), 0);
    EXPECT_EQ(Num(QStringLiteral("GETAPPVARINT(\"$Missing\")")), 0);
    EXPECT_EQ(Text(QStringLiteral("GETAPPVARSTR(\"$Name\")")), QString::fromUtf8("Lan Anh"));
    // GETAPPVARSTR gives back the name itself when the variable is missing or is not text, and an
    // empty text when the argument is not a text.
    EXPECT_EQ(Text(QStringLiteral("GETAPPVARSTR(\"$Missing\")")), QStringLiteral("$Missing"));
    EXPECT_EQ(Text(QStringLiteral("GETAPPVARSTR(\"$Score\")")), QStringLiteral("$Score"));
    EXPECT_EQ(Text(QStringLiteral("GETAPPVARSTR(1)")), QString());
    EXPECT_EQ(Text(QStringLiteral("GETGLOBALVARSTR(\"$Word\")")), QString::fromUtf8("quả táo"));
    EXPECT_EQ(Num(QStringLiteral("GETGLOBALVARINT(\"$Level\")")), 3);
    // The INT getter on an object variable returns the object kind with the object itself.
    TResult obj = Eval(QStringLiteral("GETGLOBALVARINT(\"$Target\")"));
    EXPECT_EQ(obj.Kind, vk::kObject);
    EXPECT_EQ(obj.Value.FObject.Get(), &Ball);
}

TEST_F(FormulaFiles, SetVarStoresOnlyFittingKindsAndNeverCreates)
{
    TVariableItem* score = Scene.AppVars.AddVar(QStringLiteral("$Score"), vk::kNumber, 1);
    TVariableItem* name = Scene.AppVars.AddVar(QStringLiteral("$Name"), vk::kText, 0, QStringLiteral("a"));
    TVariableItem* level = Scene.Globals.AddVar(QStringLiteral("$Level"), vk::kNumber, 3);

    EXPECT_EQ(Num(QStringLiteral("SETAPPVAR(\"$Score\", 40)")), 1);
    EXPECT_EQ(score->Value, 40);
    // A variable that exists answers 1 even when the value does not fit its kind.
    EXPECT_EQ(Num(QStringLiteral("SETAPPVAR(\"$Name\", 7)")), 1); // exists: 1, but nothing stored
    EXPECT_EQ(name->StValue, QStringLiteral("a"));
    EXPECT_EQ(name->VarType, vk::kText);
    EXPECT_EQ(Num(QStringLiteral("SETAPPVAR(\"$Name\", \"Bình\")")), 1);
    EXPECT_EQ(name->StValue, QString::fromUtf8("Bình"));
    // A missing variable is never created and the call gives 0, as the unchanged count shows.
    EXPECT_EQ(Num(QStringLiteral("SETAPPVAR(\"$New\", 1)")), 0);
    EXPECT_EQ(Scene.AppVars.Count(), 2);
    // Without a value the call gives 0, even for an existing variable.
    EXPECT_EQ(Num(QStringLiteral("SETAPPVAR(\"$Score\")")), 0);
    // A number variable given an object becomes an object variable.
    EXPECT_EQ(Num(QStringLiteral("SETGLOBALVAR(\"$Level\", Ball)")), 1);
    EXPECT_EQ(level->VarType, vk::kObject);
    EXPECT_EQ(level->ObjValue.Get(), &Ball);
    // The type change keeps the variable in place rather than adding a second one.
    EXPECT_EQ(Scene.Globals.Count(), 1);
}

TEST_F(FormulaFiles, FilesRoundTripThroughFormulas)
{
    const double h = Num(QStringLiteral("FILECREATE(\"sub\\\\..\\\\x.txt\")"));
    EXPECT_EQ(h, 0); // ".." is refused even when it would stay inside
    // The handle goes into the local "$h" so that later formulas can pass it on.
    Keep(QStringLiteral("$h"), Num(QStringLiteral("FILECREATE(\"score.bin\")")));
    ASSERT_NE(Num(QStringLiteral("$h")), 0);
    // Size codes 3 and 4 are accepted and 5 is refused, and -2 read back under code 3 comes out as
    // -2.
    EXPECT_EQ(Num(QStringLiteral("FILEWRITE($h, -2, 3)")), 1);
    EXPECT_EQ(Num(QStringLiteral("FILEWRITE($h, 70000, 4)")), 1);
    EXPECT_EQ(Num(QStringLiteral("FILEWRITE($h, 1, 5)")), 0);
    EXPECT_EQ(Num(QStringLiteral("FILEWRITETEXT($h, \"abc\", 5)")), 1);
    // The number 2.5 is written without its fraction and reads back as "2".
    EXPECT_EQ(Num(QStringLiteral("FILEWRITELN($h, 2.5)")), 1);
    EXPECT_EQ(Num(QStringLiteral("FILEWRITELN($h, \"Xin chào\")")), 1);
    // An object cannot be written as a line.
    EXPECT_EQ(Num(QStringLiteral("FILEWRITELN($h, Ball)")), 0);
    // The expected size adds the writes in order: 2 bytes for code 3, 4 for code 4, the text
    // padded to 5, "2" with its line end for 3, then the UTF-8 line with CR LF.
    EXPECT_EQ(Num(QStringLiteral("FILESIZE($h)")), 2 + 4 + 5 + 3 + QByteArray("Xin chào\r\n").size());
    // FILEPOSITION with a second number gives the old position and moves.
    EXPECT_EQ(Num(QStringLiteral("FILEPOSITION($h, 0)")), Num(QStringLiteral("FILESIZE($h)")));
    // After the move, the position is 0, the start of the file.
    EXPECT_EQ(Num(QStringLiteral("FILEPOSITION($h)")), 0);
    EXPECT_EQ(Num(QStringLiteral("FILEREAD($h, 3)")), -2);
    EXPECT_EQ(Num(QStringLiteral("FILEREAD($h, 4)")), 70000);
    EXPECT_EQ(Text(QStringLiteral("FILEREADTEXT($h, 5)")), QStringLiteral("abc"));
    EXPECT_EQ(Text(QStringLiteral("FILEREADLN($h)")), QStringLiteral("2"));
    // End of file is reported only after the last line has been read, and it is still reported
    // once the handle is closed.
    EXPECT_EQ(Num(QStringLiteral("FILEEOF($h)")), 0);
    EXPECT_EQ(Text(QStringLiteral("FILEREADLN($h)")), QString::fromUtf8("Xin chào"));
    EXPECT_EQ(Num(QStringLiteral("FILEEOF($h)")), 1);
    EXPECT_EQ(Num(QStringLiteral("FILECLOSE($h)")), 1);
    // Closing a handle a second time gives 0.
    EXPECT_EQ(Num(QStringLiteral("FILECLOSE($h)")), 0);
    EXPECT_EQ(Num(QStringLiteral("FILEEOF($h)")), 1);

    // FILEEXISTS matches the name without regard to case; a non-text argument gives -1, unlike the
    // 0 for a missing file, and an absolute path outside the roots gives 0.
    EXPECT_EQ(Num(QStringLiteral("FILEEXISTS(\"SCORE.BIN\")")), 1);
    EXPECT_EQ(Num(QStringLiteral("FILEEXISTS(\"none.bin\")")), 0);
    EXPECT_EQ(Num(QStringLiteral("FILEEXISTS(5)")), -1);
    EXPECT_EQ(Num(QStringLiteral("FILEEXISTS(\"/etc/passwd\")")), 0);
    Keep(QStringLiteral("$r"), Num(QStringLiteral("FILEOPEN(\"score.bin\", 0)")));
    EXPECT_NE(Num(QStringLiteral("$r")), 0);
    // A file opened with mode 0 refuses writes.
    EXPECT_EQ(Num(QStringLiteral("FILEWRITE($r, 1, 1)")), 0); // read-only
    // Without a mode argument the test expects 0, and mode 1 on a missing file also gives 0.
    EXPECT_EQ(Num(QStringLiteral("FILEOPEN(\"score.bin\")")), 0);
    EXPECT_EQ(Num(QStringLiteral("FILEOPEN(\"missing.bin\", 1)")), 0);
    // A delete succeeds once and then gives 0; names containing ".." are refused.
    EXPECT_EQ(Num(QStringLiteral("FILEDELETE(\"score.bin\")")), 1);
    EXPECT_EQ(Num(QStringLiteral("FILEDELETE(\"score.bin\")")), 0);
    EXPECT_EQ(Num(QStringLiteral("FILEDELETE(\"..\\\\x\")")), 0);
    EXPECT_EQ(Num(QStringLiteral("FILECREATE(1)")), 0);
}

TEST_F(FormulaFiles, SearchesThroughFormulas)
{
    // Created in the order b1, a2, c3, four bytes each, so the search order seen below cannot come
    // from creation order.
    for (const char* name : {"b1.txt", "a2.txt", "c3.txt"}) {
        QFile f(Temp.FilePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1234");
    }
    // "*.TXT" finds ".txt" files, so the pattern ignores case.
    Keep(QStringLiteral("$s"), Num(QStringLiteral("FILEFINDFIRST(\"*.TXT\")")));
    ASSERT_NE(Num(QStringLiteral("$s")), 0);
    QStringList names { Text(QStringLiteral("FILEFINDINFO($s)")) };
    // A missing selector or 0 gives the name, 1 gives the size, and a text selector gives 0.
    EXPECT_EQ(Text(QStringLiteral("FILEFINDINFO($s, 0)")), names[0]);
    EXPECT_EQ(Num(QStringLiteral("FILEFINDINFO($s, 1)")), 4);
    EXPECT_EQ(Num(QStringLiteral("FILEFINDINFO($s, \"x\")")), 0);
    // The loop collects names until FILEFINDNEXT stops answering 1; the expected list shows they
    // come sorted by name.
    while (Num(QStringLiteral("FILEFINDNEXT($s)")) == 1)
        names << Text(QStringLiteral("FILEFINDINFO($s)"));
    EXPECT_EQ(names, (QStringList { QStringLiteral("a2.txt"), QStringLiteral("b1.txt"), QStringLiteral("c3.txt") }));
    // A non-number handle gives -1 rather than 0.
    EXPECT_EQ(Num(QStringLiteral("FILEFINDNEXT(\"x\")")), -1);
    EXPECT_EQ(Num(QStringLiteral("FILEFINDCLOSE($s)")), 1);
    EXPECT_EQ(Num(QStringLiteral("FILEFINDCLOSE($s)")), 0);
    // Absolute patterns and non-text patterns are refused with 0.
    EXPECT_EQ(Num(QStringLiteral("FILEFINDFIRST(\"/*\")")), 0);
    EXPECT_EQ(Num(QStringLiteral("FILEFINDFIRST(3)")), 0);
}

TEST_F(FormulaFiles, ArraysThroughFormulas)
{
    Keep(QStringLiteral("$a"), Num(QStringLiteral("NEWINTARRAY(4)")));
    // The first handle in the fresh table is 1, and a new array starts zeroed.
    EXPECT_EQ(Num(QStringLiteral("$a")), 1);
    EXPECT_EQ(Num(QStringLiteral("ARRAYLEN($a)")), 4);
    EXPECT_EQ(Num(QStringLiteral("ARRAY($a, 3)")), 0);
    // Writing straight into the handle table shows that ARRAY reads the table's live value.
    Scene.Table.SetArrayValue(1, 3, -9);
    EXPECT_EQ(Num(QStringLiteral("ARRAY($a, 3)")), -9);
    // Index 4 lies past the end of this 4-element array and reads 0.
    EXPECT_EQ(Num(QStringLiteral("ARRAY($a, 4)")), 0);
    // Length 0 and a text length are refused; 2.5 makes a 2-element array, which also takes handle
    // 2, so ARRAYLEN(2) checks both.
    EXPECT_EQ(Num(QStringLiteral("NEWBYTEARRAY(0)")), 0);
    EXPECT_EQ(Num(QStringLiteral("NEWBYTEARRAY(\"5\")")), 0);
    EXPECT_EQ(Num(QStringLiteral("NEWBYTEARRAY(2.5)")), 2);
    EXPECT_EQ(Num(QStringLiteral("ARRAYLEN(2)")), 2);
    EXPECT_EQ(Num(QStringLiteral("ARRAYLEN(\"x\")")), 0);
    // An unknown handle gives -1, while a text argument gives 0.
    EXPECT_EQ(Num(QStringLiteral("ARRAYLEN(77)")), -1);
    EXPECT_EQ(Num(QStringLiteral("NEWINTARRAY(1e12)")), 0); // beyond the array limit
    // A file handle is no array.
    Keep(QStringLiteral("$f"), Num(QStringLiteral("FILECREATE(\"f.bin\")")));
    // Handle kinds are kept apart: a file handle is no array and an array handle has no file size.
    EXPECT_EQ(Num(QStringLiteral("ARRAYLEN($f)")), -1);
    EXPECT_EQ(Num(QStringLiteral("FILESIZE($a)")), 0);
}

TEST(FormulaFilesNoScene, EveryFunctionGivesItsDefaultWithoutAHandleTable)
{
    const struct {
        const char* Text;
        uint8_t Kind;
        double Number;
    } cases[] = {
        {"FILECREATE(\"a.txt\")", vk::kNumber, 0}, {"FILEEXISTS(\"a.txt\")", vk::kNumber, 0},
        {"FILEEXISTS(1)", vk::kNumber, -1},        {"FILEFINDNEXT(1)", vk::kNumber, -1},
        {"FILEEOF(1)", vk::kNumber, 0},            {"FILEREADLN(1)", vk::kText, 0},
        {"NEWBYTEARRAY(3)", vk::kNumber, 0},       {"APPVAREXISTS(\"$a\")", vk::kNumber, 0},
        {"GETAPPVARSTR(\"$a\")", vk::kText, 0},
    };
    // With a null scene and a null variable list, each function returns its listed kind; the text
    // cases only check that the number stays 0.
    for (const auto& c : cases) {
        auto f = ParseFormula(QString::fromUtf8(c.Text));
        f->Prepare(nullptr);
        TFormulaValue v;
        EXPECT_EQ(EvaluateFormula(nullptr, nullptr, nullptr, *f, v, &BuiltinFormulaFunctions()), c.Kind) << c.Text;
        EXPECT_EQ(v.FNumber, c.Number) << c.Text;
    }
}

} // namespace
} // namespace mirelo
