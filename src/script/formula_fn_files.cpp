/*
 * Implements the formula built-ins that read and write application and scene-global variables by a
 * name computed at run time, and the file, directory-search and array functions that work through
 * the scene's handle table. Every function takes a call and an output value, reads its arguments
 * through the call's Evaluate or EvaluateAll, and returns the kind of its result. On a missing
 * argument, a wrong kind, an absent scene or an absent handle table it returns that kind with the
 * output left as it was, so the caller's default stands. Handles and counts are read as numbers
 * and rounded before they reach the handle table, and every file name goes to the table together
 * with the scene's script folders. RegisterFileFunctions, the only function outside the anonymous
 * namespace, binds each function to its formula name.
 */
#include "script/formula_fn_files.h"

#include "engine/vx_obj_base.h"
#include "platform/arith.h"
#include "script/formula_functions.h"
#include "script/formula_names.h"
#include "script/handle_table.h"
#include "script/script_variables.h"

namespace mirelo {

namespace {

// A count, handle or position argument carries a plain number: a number or a date.
bool IsNumberKind(uint8_t kind)
{
    // A date is accepted because the callers read its FNumber exactly as they read a number's.
    return kind == vk::kNumber || kind == vk::kDate;
}

// The formula context's scene, which is null when the formula runs without one; every caller below
// checks it before use.
TFormulaScene* SceneOf(TFormulaCall& call)
{
    return call.Context().FScene;
}

// The scene's object manager, used as the handle table, or null without a scene. A null table
// makes each file and array function return its default.
TVXObjectManager* TableOf(TFormulaCall& call)
{
    TFormulaScene* scene = SceneOf(call);
    return scene ? scene->ObjectManager() : nullptr;
}

// The scene's script folders, passed along with every file name; an empty list when there is no
// scene.
QStringList RootsOf(TFormulaCall& call)
{
    TFormulaScene* scene = SceneOf(call);
    return scene ? scene->ScriptFileRoots() : QStringList();
}

// The first `n` arguments as numbers, read in order while they fit; false
// when there are fewer or one is not a number.
bool Numbers(TFormulaCall& call, int n, double* values)
{
    // Checked first so that no argument is evaluated when too few are given.
    if (!ArgsAtLeast(call, n))
        return false;
    for (int i = 0; i < n; ++i) {
        TFormulaValue v;
        // Evaluation stops at the first misfit, so later arguments are never evaluated. Values
        // already written stay in the caller's array, which the callers ignore when this returns
        // false.
        if (!IsNumberKind(call.Evaluate(i, v)))
            return false;
        values[i] = v.FNumber;
    }
    return true;
}

// The first argument as a text, for functions of at least one argument.
bool FirstText(TFormulaCall& call, QString& text)
{
    if (!ArgsAtLeast(call, 1))
        return false;
    TFormulaValue v;
    // Only a text is taken here; a number is not converted to one.
    if (call.Evaluate(0, v) != vk::kText)
        return false;
    text = v.FText;
    return true;
}

// ---- variables by name -----------------------------------------------------

using TListOf = TVariableList* (*)(TFormulaScene&);

// Adapter used as a TListOf so that the shared helpers below can work on either list: application
// variables here, scene globals in GlobalList.
TVariableList* AppList(TFormulaScene& scene)
{
    return scene.AppVarList();
}

TVariableList* GlobalList(TFormulaScene& scene)
{
    return scene.GlobalVarList();
}

// The variable named by the whole argument list (the one-argument convention);
// `name` is the text, empty when the argument is no text.
TVariableItem* NamedVariable(TFormulaCall& call, TListOf listOf, QString& name, bool& isText)
{
    TFormulaValue v;
    // The list is evaluated as a whole through EvaluateAll rather than as argument 0. isText tells
    // VarStr whether it may fall back to the name.
    isText = call.EvaluateAll(v) == vk::kText;
    if (!isText)
        return nullptr;
    name = v.FText;
    TFormulaScene* scene = SceneOf(call);
    // A missing scene or list gives null, the same result as an unknown name.
    TVariableList* list = scene ? listOf(*scene) : nullptr;
    return list ? list->GetVar(name) : nullptr;
}

uint8_t VarExists(TFormulaCall& call, TFormulaValue& out, TListOf listOf)
{
    QString name;
    bool isText = false;
    // Gives 1 when the list holds a variable of that name and 0 otherwise; a non-text argument
    // also gives 0 rather than leaving the default.
    out.FNumber = NamedVariable(call, listOf, name, isText) ? 1 : 0;
    return vk::kNumber;
}

uint8_t FnAppVarExists(TFormulaCall& call, TFormulaValue& out)
{
    return VarExists(call, out, &AppList);
}

uint8_t FnGlobalVarExists(TFormulaCall& call, TFormulaValue& out)
{
    return VarExists(call, out, &GlobalList);
}

uint8_t FnGetAppVarInt(TFormulaCall& call, TFormulaValue& out)
{
    QString name;
    bool isText = false;
    TVariableItem* var = NamedVariable(call, &AppList, name, isText);
    // Only a numeric variable is read. A text variable, an object variable or a missing one leaves
    // the default number.
    if (var && var->VarType == vk::kNumber)
        out.FNumber = var->Value;
    return vk::kNumber;
}

uint8_t FnGetGlobalVarInt(TFormulaCall& call, TFormulaValue& out)
{
    QString name;
    bool isText = false;
    TVariableItem* var = NamedVariable(call, &GlobalList, name, isText);
    // Unlike the application version, a global that holds an object returns that object with the
    // object kind, so the result's kind depends on the variable.
    if (var && var->VarType == vk::kObject) {
        out.SetObject(var->ObjValue.Get());
        return vk::kObject;
    }
    if (var && var->VarType == vk::kNumber)
        out.FNumber = var->Value;
    return vk::kNumber;
}

uint8_t VarStr(TFormulaCall& call, TFormulaValue& out, TListOf listOf)
{
    QString name;
    bool isText = false;
    TVariableItem* var = NamedVariable(call, listOf, name, isText);
    // A missing or non-text variable under a text argument gives back the name itself, so
    // GETAPPVARSTR("x") is "x" when no text variable x exists. A non-text argument leaves the
    // default text.
    if (var && var->VarType == vk::kText)
        out.FText = var->StValue;
    else if (isText)
        out.FText = name;
    return vk::kText;
}

uint8_t FnGetAppVarStr(TFormulaCall& call, TFormulaValue& out)
{
    return VarStr(call, out, &AppList);
}

uint8_t FnGetGlobalVarStr(TFormulaCall& call, TFormulaValue& out)
{
    return VarStr(call, out, &GlobalList);
}

uint8_t SetVar(TFormulaCall& call, TFormulaValue& out, TListOf listOf)
{
    QString name;
    // Both arguments are needed and the first must be a text. An unknown variable is never created
    // here; only an existing one is updated.
    if (!ArgsAtLeast(call, 2) || !FirstText(call, name))
        return vk::kNumber;
    TFormulaScene* scene = SceneOf(call);
    TVariableList* list = scene ? listOf(*scene) : nullptr;
    TVariableItem* var = list ? list->GetVar(name) : nullptr;
    if (!var)
        return vk::kNumber;
    TFormulaValue value;
    const uint8_t kind = call.Evaluate(1, value);
    // The stored type decides what fits. A number or date goes only into a numeric variable, and a
    // text only into a text variable. An object goes into an object or numeric variable, which
    // then becomes an object variable whose number is ObjectNumber of the object. Any other
    // pairing stores nothing.
    if (IsNumberKind(kind) && var->VarType == vk::kNumber) {
        var->Value = value.FNumber;
    } else if (kind == vk::kText && var->VarType == vk::kText) {
        var->SetText(value.FText);
    } else if (kind == vk::kObject && (var->VarType == vk::kObject || var->VarType == vk::kNumber)) {
        var->VarType = vk::kObject;
        var->ObjValue = value.FObject;
        var->Value = ObjectNumber(value.FObject.Get());
    }
    // The result is 1 whenever the variable exists, even when the value's kind did not fit and
    // nothing was stored.
    out.FNumber = 1;
    return vk::kNumber;
}

uint8_t FnSetAppVar(TFormulaCall& call, TFormulaValue& out)
{
    return SetVar(call, out, &AppList);
}

uint8_t FnSetGlobalVar(TFormulaCall& call, TFormulaValue& out)
{
    return SetVar(call, out, &GlobalList);
}

// ---- files -----------------------------------------------------------------

uint8_t FnFileCreate(TFormulaCall& call, TFormulaValue& out)
{
    QString name;
    TVXObjectManager* table = TableOf(call);
    if (table && FirstText(call, name))
        out.FNumber = table->CreateFile(name, RootsOf(call));
    return vk::kNumber;
}

uint8_t FnFileOpen(TFormulaCall& call, TFormulaValue& out)
{
    TVXObjectManager* table = TableOf(call);
    QString name;
    if (!table || !ArgsAtLeast(call, 2) || !FirstText(call, name))
        return vk::kNumber;
    TFormulaValue mode;
    const uint8_t kind = call.Evaluate(1, mode);
    // A boolean is accepted as the mode as well as a number; any nonzero value sets the flag given
    // to OpenFile.
    if (!IsNumberKind(kind) && kind != vk::kBoolean)
        return vk::kNumber;
    out.FNumber = table->OpenFile(name, mode.FNumber != 0, RootsOf(call));
    return vk::kNumber;
}

uint8_t FnFileClose(TFormulaCall& call, TFormulaValue& out)
{
    double h = 0;
    TVXObjectManager* table = TableOf(call);
    if (table && Numbers(call, 1, &h))
        out.FNumber = table->CloseFile(Round(h)) ? 1 : 0;
    return vk::kNumber;
}

uint8_t FnFilePosition(TFormulaCall& call, TFormulaValue& out)
{
    double h = 0;
    TVXObjectManager* table = TableOf(call);
    if (!table || !Numbers(call, 1, &h))
        return vk::kNumber;
    // The result is the position before any move, so FILEPOSITION(h, p) returns where the file was
    // and then moves it to p.
    out.FNumber = table->FilePosition(Round(h));
    if (call.Count() >= 2) {
        TFormulaValue pos;
        // A second argument that is not a number is ignored silently, and the old position is
        // still returned.
        if (IsNumberKind(call.Evaluate(1, pos)))
            table->FileSetPosition(Round(h), pos.FNumber);
    }
    return vk::kNumber;
}

uint8_t FnFileRead(TFormulaCall& call, TFormulaValue& out)
{
    double a[2] = {};
    TVXObjectManager* table = TableOf(call);
    if (table && Numbers(call, 2, a))
        out.FNumber = table->FileReadValue(Round(a[0]), Round(a[1]));
    return vk::kNumber;
}

uint8_t FnFileReadText(TFormulaCall& call, TFormulaValue& out)
{
    double a[2] = {};
    TVXObjectManager* table = TableOf(call);
    // The count is rounded with Round64, while the handle uses Round.
    if (table && Numbers(call, 2, a))
        out.FText = table->FileReadText(Round(a[0]), Round64(a[1]));
    return vk::kText;
}

uint8_t FnFileReadUText(TFormulaCall& call, TFormulaValue& out)
{
    double a[2] = {};
    TVXObjectManager* table = TableOf(call);
    if (table && Numbers(call, 2, a))
        out.FText = table->FileReadUnicodeText(Round(a[0]), Round64(a[1]));
    return vk::kText;
}

uint8_t FnFileWrite(TFormulaCall& call, TFormulaValue& out)
{
    double a[3] = {};
    TVXObjectManager* table = TableOf(call);
    if (table && Numbers(call, 3, a))
        out.FNumber = table->FileWriteValue(Round(a[0]), a[1], Round(a[2])) ? 1 : 0;
    return vk::kNumber;
}

uint8_t FnFileWriteText(TFormulaCall& call, TFormulaValue& out)
{
    TVXObjectManager* table = TableOf(call);
    if (!table || !ArgsAtLeast(call, 3))
        return vk::kNumber;
    TFormulaValue h;
    TFormulaValue text;
    TFormulaValue count;
    // The arguments are checked in order and evaluation stops at the first misfit, so a bad handle
    // leaves the text and count formulas unevaluated.
    if (!IsNumberKind(call.Evaluate(0, h)) || call.Evaluate(1, text) != vk::kText
        || !IsNumberKind(call.Evaluate(2, count)))
        return vk::kNumber;
    out.FNumber = table->FileWriteText(Round(h.FNumber), text.FText, Round64(count.FNumber)) ? 1 : 0;
    return vk::kNumber;
}

uint8_t FnFileSize(TFormulaCall& call, TFormulaValue& out)
{
    double h = 0;
    TVXObjectManager* table = TableOf(call);
    if (table && Numbers(call, 1, &h))
        out.FNumber = table->FileSize(Round(h));
    return vk::kNumber;
}

uint8_t FnFileExists(TFormulaCall& call, TFormulaValue& out)
{
    QString name;
    if (!FirstText(call, name)) {
        // With no text argument the result is -1, not the default. With no table the result is 0.
        out.FNumber = -1;
        return vk::kNumber;
    }
    TVXObjectManager* table = TableOf(call);
    // FileExists answers with an optional; both nullopt and false become 0.
    const auto exists = table ? table->FileExists(name, RootsOf(call)) : std::nullopt;
    out.FNumber = exists.value_or(false) ? 1 : 0;
    return vk::kNumber;
}

uint8_t FnFileReadLn(TFormulaCall& call, TFormulaValue& out)
{
    double h = 0;
    TVXObjectManager* table = TableOf(call);
    if (table && Numbers(call, 1, &h))
        out.FText = table->FileReadLn(Round(h));
    return vk::kText;
}

uint8_t FnFileWriteLn(TFormulaCall& call, TFormulaValue& out)
{
    TVXObjectManager* table = TableOf(call);
    if (!table || !ArgsAtLeast(call, 2))
        return vk::kNumber;
    TFormulaValue h;
    if (!IsNumberKind(call.Evaluate(0, h)))
        return vk::kNumber;
    TFormulaValue value;
    const uint8_t kind = call.Evaluate(1, value);
    QString line;
    // A number is written as a whole number rounded through Round64. A date, boolean or object
    // writes nothing and gives the default.
    if (kind == vk::kNumber)
        line = QString::number(Round64(value.FNumber));
    else if (kind == vk::kText)
        line = value.FText;
    else
        return vk::kNumber;
    out.FNumber = table->FileWriteLn(Round(h.FNumber), line) ? 1 : 0;
    return vk::kNumber;
}

uint8_t FnFileEof(TFormulaCall& call, TFormulaValue& out)
{
    double h = 0;
    TVXObjectManager* table = TableOf(call);
    if (table && Numbers(call, 1, &h))
        out.FNumber = table->IsEndOfFile(Round(h)) ? 1 : 0;
    return vk::kNumber;
}

uint8_t FnFileDelete(TFormulaCall& call, TFormulaValue& out)
{
    QString name;
    TVXObjectManager* table = TableOf(call);
    if (table && FirstText(call, name))
        out.FNumber = table->FileDelete(name, RootsOf(call)) ? 1 : 0;
    return vk::kNumber;
}

// ---- directory searches ----------------------------------------------------

uint8_t FnFileFindFirst(TFormulaCall& call, TFormulaValue& out)
{
    QString path;
    TVXObjectManager* table = TableOf(call);
    if (table && FirstText(call, path))
        out.FNumber = table->FileFindFirst(path, RootsOf(call));
    return vk::kNumber;
}

uint8_t FnFileFindNext(TFormulaCall& call, TFormulaValue& out)
{
    double h = 0;
    TVXObjectManager* table = TableOf(call);
    // Without a table or a numeric handle the result is -1, whereas the other search functions
    // leave the output untouched.
    out.FNumber = table && Numbers(call, 1, &h) ? table->FileFindNext(Round(h)) : -1;
    return vk::kNumber;
}

uint8_t FnFileFindClose(TFormulaCall& call, TFormulaValue& out)
{
    double h = 0;
    TVXObjectManager* table = TableOf(call);
    if (table && Numbers(call, 1, &h))
        out.FNumber = table->FileFindClose(Round(h));
    return vk::kNumber;
}

uint8_t FnFileFindInfo(TFormulaCall& call, TFormulaValue& out)
{
    double h = 0;
    TVXObjectManager* table = TableOf(call);
    if (!table || !Numbers(call, 1, &h))
        return vk::kNumber;
    int32_t info = 0;
    // Without a second argument the selector stays 0. A second argument that is not a number gives
    // the numeric default.
    if (call.Count() >= 2) {
        TFormulaValue v;
        if (!IsNumberKind(call.Evaluate(1, v)))
            return vk::kNumber;
        info = Round(v.FNumber);
    }
    // Selector 0 returns the found name as text, and any other selector returns a number from
    // FileFindGetInfo, so the result's kind depends on the selector.
    if (info == 0) {
        out.FText = table->FileFindGetName(Round(h));
        return vk::kText;
    }
    out.FNumber = table->FileFindGetInfo(Round(h), info);
    return vk::kNumber;
}

// ---- arrays ----------------------------------------------------------------

// The number of the whole argument list (the one-argument convention); false
// when it is no number.
bool OnlyNumber(TFormulaCall& call, double& value)
{
    // At least one argument is required, and then the whole list is evaluated through EvaluateAll,
    // as for the variable functions.
    TFormulaValue v;
    if (!ArgsAtLeast(call, 1) || !IsNumberKind(call.EvaluateAll(v)))
        return false;
    value = v.FNumber;
    return true;
}

uint8_t FnNewByteArray(TFormulaCall& call, TFormulaValue& out)
{
    double count = 0;
    TVXObjectManager* table = TableOf(call);
    if (table && OnlyNumber(call, count))
        out.FNumber = table->NewByteArray(Round64(count));
    return vk::kNumber;
}

uint8_t FnNewIntArray(TFormulaCall& call, TFormulaValue& out)
{
    double count = 0;
    TVXObjectManager* table = TableOf(call);
    if (table && OnlyNumber(call, count))
        out.FNumber = table->NewIntArray(Round64(count));
    return vk::kNumber;
}

uint8_t FnArray(TFormulaCall& call, TFormulaValue& out)
{
    double a[2] = {};
    TVXObjectManager* table = TableOf(call);
    if (table && Numbers(call, 2, a))
        out.FNumber = table->GetArrayValue(Round(a[0]), Round64(a[1]));
    return vk::kNumber;
}

uint8_t FnArrayLen(TFormulaCall& call, TFormulaValue& out)
{
    double h = 0;
    TVXObjectManager* table = TableOf(call);
    if (table && OnlyNumber(call, h))
        out.FNumber = table->GetArrayLength(Round(h));
    return vk::kNumber;
}

} // namespace

void RegisterFileFunctions(TFormulaFunctionTable& table)
{
    // Each name is bound to its function in the caller's table; the file, search and array groups
    // below follow the same pattern.
    table.Add("APPVAREXISTS", &FnAppVarExists);
    table.Add("GLOBALVAREXISTS", &FnGlobalVarExists);
    table.Add("GETAPPVARINT", &FnGetAppVarInt);
    table.Add("GETAPPVARSTR", &FnGetAppVarStr);
    table.Add("GETGLOBALVARINT", &FnGetGlobalVarInt);
    table.Add("GETGLOBALVARSTR", &FnGetGlobalVarStr);
    table.Add("SETAPPVAR", &FnSetAppVar);
    table.Add("SETGLOBALVAR", &FnSetGlobalVar);

    table.Add("FILECREATE", &FnFileCreate);
    table.Add("FILEOPEN", &FnFileOpen);
    table.Add("FILECLOSE", &FnFileClose);
    table.Add("FILEPOSITION", &FnFilePosition);
    table.Add("FILEREAD", &FnFileRead);
    table.Add("FILEREADTEXT", &FnFileReadText);
    table.Add("FILEREADUTEXT", &FnFileReadUText);
    table.Add("FILEWRITE", &FnFileWrite);
    table.Add("FILEWRITETEXT", &FnFileWriteText);
    table.Add("FILESIZE", &FnFileSize);
    table.Add("FILEEXISTS", &FnFileExists);
    table.Add("FILEREADLN", &FnFileReadLn);
    table.Add("FILEWRITELN", &FnFileWriteLn);
    table.Add("FILEEOF", &FnFileEof);
    table.Add("FILEDELETE", &FnFileDelete);

    table.Add("FILEFINDFIRST", &FnFileFindFirst);
    table.Add("FILEFINDNEXT", &FnFileFindNext);
    table.Add("FILEFINDCLOSE", &FnFileFindClose);
    table.Add("FILEFINDINFO", &FnFileFindInfo);

    table.Add("NEWBYTEARRAY", &FnNewByteArray);
    table.Add("NEWINTARRAY", &FnNewIntArray);
    table.Add("ARRAY", &FnArray);
    table.Add("ARRAYLEN", &FnArrayLen);
}

} // namespace mirelo
