/*
 * Implements the formula built-ins that act on scene objects through their kind interfaces: data
 * tables, sound players, exercise holders, database tables with memo fields, trackers and script
 * pictures. Object arguments are cast to the wanted interface with dynamic_cast. Evaluating a
 * later argument may free an earlier object, so each function keeps a weak reference (TVXObjRef)
 * and casts it again once all arguments are evaluated, treating a null result as failure. Content
 * names are resolved inside the scene's script folders before any file is opened, and new pictures
 * are handed to the scene's script picture list. A failure leaves the output as it was and returns
 * the function's kind; RegisterMediaFunctions binds each function to its formula name.
 */
#include "script/formula_fn_media.h"

#include "engine/kind_services.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"
#include "graphics/vx_dib_obj.h"
#include "graphics/vx_memo.h"
#include "odf/odf_comps.h"
#include "odf/odf_file.h"
#include "platform/codepage.h"
#include "script/script_log.h"
#include "platform/arith.h"
#include "platform/paths.h"
#include "script/formula_functions.h"
#include "script/formula_names.h"
#include "graphics/resource_file.h"
#include "script/handle_table.h"
#include "script/script_pictures.h"

#include <exception>

namespace mirelo {

namespace {

// Same rule as in the file functions: a date counts as a number because its FNumber is read the
// same way.
bool IsNumberKind(uint8_t kind)
{
    return kind == vk::kNumber || kind == vk::kDate;
}

// Argument i as an object of interface K; the weak reference is kept so the
// caller can read it again after evaluating later arguments.
template<typename K>
K* KindArg(TFormulaCall& call, int i, TVXObjRef& ref)
{
    // A non-object argument gives null without touching ref. An object of another interface also
    // gives null, but ref is left set.
    TFormulaValue v;
    if (call.Evaluate(i, v) != vk::kObject)
        return nullptr;
    ref = v.FObject;
    return dynamic_cast<K*>(ref.Get());
}

// The same object, read again: null when it was freed meanwhile.
template<typename K>
K* Again(const TVXObjRef& ref)
{
    // ref.Get yields null once the object is gone, and the cast then gives null as well.
    return dynamic_cast<K*>(ref.Get());
}

// The resolved path of a content file name from a script, inside the scene's
// script folders; empty when refused or when the scene gives none.
QString ResolveScriptFile(TFormulaCall& call, const QString& name)
{
    TFormulaScene* scene = call.Context().FScene;
    const QStringList roots = scene ? scene->ScriptFileRoots() : QStringList();
    // No folders or an empty name give an empty path at once.
    if (roots.isEmpty() || name.isEmpty())
        return {};
    // The first root is the base for the name and the whole list bounds where it may lead. A
    // refused name is the optional's empty value and becomes an empty string, which every caller
    // treats as failure.
    return platform::ResolveContentPath(name, roots.front(), roots).value_or(QString());
}

// ---- data tables ----------------------------------------------------------

// A column argument: a number (counted from 1) or a name.
struct TColumn {
    // True when the argument was a text; FName is then used and FNumber stays 0.
    bool FByName = false;
    int32_t FNumber = 0;
    QString FName;
};

TColumn ColumnArg(TFormulaCall& call, int i)
{
    TFormulaValue v;
    TColumn c;
    if (call.Evaluate(i, v) == vk::kText) {
        c.FByName = true;
        c.FName = v.FText;
    } else {
        // Any non-text value is rounded from its FNumber, so a boolean or object argument gives
        // whatever number that field holds.
        c.FNumber = Round(v.FNumber);
    }
    return c;
}

// Rounds argument i's number without checking its kind, unlike Numbers in the file functions.
int32_t RoundedArg(TFormulaCall& call, int i)
{
    TFormulaValue v;
    call.Evaluate(i, v);
    return Round(v.FNumber);
}

uint8_t FnGetTableData(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsAtLeast(call, 3))
        return vk::kNumber;
    TVXObjRef ref;
    // Checked first so that a non-table argument stops before the column and row formulas are
    // evaluated.
    if (!KindArg<IVXDataTableKind>(call, 0, ref))
        return vk::kNumber;
    const TColumn column = ColumnArg(call, 1);
    const int32_t row = RoundedArg(call, 2);
    // Read again here because the column or row formulas may have freed the table.
    auto* table = Again<IVXDataTableKind>(ref);
    if (!table)
        return vk::kNumber;
    double number = 0;
    QString text;
    // A numbered column is passed as given, still counted from 1.
    const uint8_t kind = column.FByName ? table->GetData(column.FName, row, number, text)
                                        : table->GetData(column.FNumber, row, number, text);
    if (kind == vk::kText) {
        // Text longer than kMaxFormulaText is cut to that length.
        out.FText = text.left(kMaxFormulaText);
        return vk::kText;
    }
    if (kind == vk::kNumber) {
        out.FNumber = number;
        return vk::kNumber;
    }
    // A cell of any other kind returns no value at all, not the numeric default.
    return vk::kNone;
}

uint8_t FnSetTableData(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsAtLeast(call, 4))
        return vk::kNumber;
    TVXObjRef ref;
    if (!KindArg<IVXDataTableKind>(call, 0, ref))
        return vk::kNumber;
    const TColumn column = ColumnArg(call, 1);
    const int32_t row = RoundedArg(call, 2);
    TFormulaValue value;
    // A number or date stores its number with an empty text; any other kind stores its FText with
    // the number 0.
    const bool isNumber = IsNumberKind(call.Evaluate(3, value));
    const double number = isNumber ? value.FNumber : 0;
    const QString text = isNumber ? QString() : value.FText;
    auto* table = Again<IVXDataTableKind>(ref);
    if (!table)
        return vk::kNumber;
    const bool done = column.FByName ? table->SetData(column.FName, row, number, text)
                                     : table->SetData(column.FNumber, row, number, text);
    // SetData's own success becomes 1 or 0.
    out.FNumber = done ? 1 : 0;
    return vk::kNumber;
}

uint8_t FnTableDataNewRow(TFormulaCall& call, TFormulaValue& out)
{
    TVXObjRef ref;
    if (!ArgsAtLeast(call, 1))
        return vk::kNumber;
    // No second lookup is needed, because nothing is evaluated between the cast and the call.
    if (auto* table = KindArg<IVXDataTableKind>(call, 0, ref))
        out.FNumber = table->AddNewRow();
    return vk::kNumber;
}

using TRowOp = int32_t (IVXDataTableKind::*)(int32_t);

template<TRowOp Op>
uint8_t FnTableDataRow(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsAtLeast(call, 2))
        return vk::kNumber;
    TVXObjRef ref;
    if (!KindArg<IVXDataTableKind>(call, 0, ref))
        return vk::kNumber;
    const int32_t row = RoundedArg(call, 1);
    // The row formula may have freed the table, hence the second lookup.
    if (auto* table = Again<IVXDataTableKind>(ref))
        out.FNumber = (table->*Op)(row);
    return vk::kNumber;
}

uint8_t FnTableDataClear(TFormulaCall& call, TFormulaValue&)
{
    TVXObjRef ref;
    if (!ArgsAtLeast(call, 1))
        return vk::kNumber;
    // Clears the table and returns the numeric default; no result is written.
    if (auto* table = KindArg<IVXDataTableKind>(call, 0, ref))
        table->ClearData();
    return vk::kNumber;
}

uint8_t FnIndexOf(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsAtLeast(call, 3))
        return vk::kNumber;
    TVXObjRef ref;
    if (!KindArg<IVXDataTableKind>(call, 0, ref))
        return vk::kNumber;
    const TColumn column = ColumnArg(call, 1);
    TFormulaValue value;
    const uint8_t kind = call.Evaluate(2, value);
    // A number is matched as text with two decimals, so INDEXOF(t, c, 5) searches for "5.00";
    // other kinds pass their text.
    const QString text = IsNumberKind(kind) ? QString::number(value.FNumber, 'f', 2) : value.FText;
    auto* table = Again<IVXDataTableKind>(ref);
    if (!table)
        return vk::kNumber;
    // A numbered column is converted here from counting from 1 to counting from 0, so column 3
    // becomes 2, whereas GetData and SetData receive the number unchanged.
    out.FNumber = column.FByName ? table->IndexOf(column.FName, text) : table->IndexOf(column.FNumber - 1, text);
    return vk::kNumber;
}

// ---- sound players, exercises, new tables -----------------------------------

uint8_t FnMediaLoadFromFile(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsAtLeast(call, 2))
        return vk::kNumber;
    TVXObjRef ref;
    if (!KindArg<IVXSoundPlayerKind>(call, 0, ref))
        return vk::kNumber;
    TFormulaValue name;
    if (call.Evaluate(1, name) != vk::kText)
        return vk::kNumber;
    // The name is resolved before the player is read again; an empty path, from a refused name or
    // a scene without folders, gives the default.
    const QString path = ResolveScriptFile(call, name.FText);
    auto* player = Again<IVXSoundPlayerKind>(ref);
    if (path.isEmpty() || !player)
        return vk::kNumber;
    out.FNumber = player->OpenFromFile(path) ? 1 : 0;
    return vk::kNumber;
}

// The table component of a table object whose table is open, or null.
TODFObj* OpenTable(const TVXObjRef& ref)
{
    // Null unless the object has the table interface and a table component, and that component is
    // Active.
    auto* table = dynamic_cast<IVXTableKind*>(ref.Get());
    TODFObj* component = table ? table->TableFile() : nullptr;
    return component && component->Active() ? component : nullptr;
}

uint8_t FnMediaLoadFromODF(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsAtLeast(call, 3))
        return vk::kNumber;
    TVXObjRef playerRef;
    TVXObjRef tableRef;
    // The player and the table are both kept as references and read again after the field formula
    // runs.
    if (!KindArg<IVXSoundPlayerKind>(call, 0, playerRef) || !KindArg<IVXTableKind>(call, 1, tableRef))
        return vk::kNumber;
    TFormulaValue field;
    if (call.Evaluate(2, field) != vk::kText)
        return vk::kNumber;
    auto* player = Again<IVXSoundPlayerKind>(playerRef);
    TODFObj* component = OpenTable(tableRef);
    if (!player || !component)
        return vk::kNumber;
    out.FNumber = player->LoadFromODFMemo(component, field.FText) ? 1 : 0;
    return vk::kNumber;
}

uint8_t FnAddExercise(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsAtLeast(call, 2))
        return vk::kNumber;
    TVXObjRef ref;
    if (!KindArg<IVXExerHolderKind>(call, 0, ref))
        return vk::kNumber;
    // The exercise handle is rounded without a kind check.
    const int32_t handle = RoundedArg(call, 1);
    QString help;
    if (call.Count() >= 3) {
        TFormulaValue v;
        // A help argument that is not a text leaves help empty.
        if (call.Evaluate(2, v) == vk::kText)
            help = v.FText;
    }
    bool keep = false;
    if (call.Count() >= 4) {
        TFormulaValue v;
        call.Evaluate(3, v);
        // A fourth argument equal to 0 keeps the handle's data; a missing or nonzero fourth
        // argument lets it be freed.
        keep = v.FNumber == 0;
    }
    if (auto* holder = Again<IVXExerHolderKind>(ref))
        out.FNumber = holder->AddExerciseFromID(handle, help) ? 1 : 0;
    TFormulaScene* scene = call.Context().FScene;
    TVXObjectManager* handles = scene ? scene->ObjectManager() : nullptr;
    // Unless keep is set, the data is freed even when the holder vanished meanwhile or adding
    // failed.
    if (!keep && handles)
        handles->FreeData(handle);
    return vk::kNumber;
}

uint8_t FnCreateNewODFFrom(TFormulaCall& call, TFormulaValue& out)
{
    // Exactly two arguments are required; extra ones give the default rather than being ignored.
    if (!ArgsExactly(call, 2))
        return vk::kNumber;
    TVXObjRef ref;
    if (!KindArg<IVXTableKind>(call, 0, ref))
        return vk::kNumber;
    TFormulaValue name;
    if (call.Evaluate(1, name) != vk::kText)
        return vk::kNumber;
    const QString path = ResolveScriptFile(call, name.FText);
    auto* table = Again<IVXTableKind>(ref);
    // Besides a live table object, its table must be open.
    if (path.isEmpty() || !table || !OpenTable(ref))
        return vk::kNumber;
    out.FNumber = table->CreateNewODF(path) ? 1 : 0;
    return vk::kNumber;
}

// ---- table objects ----------------------------------------------------------

// Exactly `count` arguments: a table object whose table is open and a text;
// the component, or null (the function's default).
TODFObj* TableAndText(TFormulaCall& call, int count, int first, QString& text)
{
    // `count` includes the arguments before `first`, so LOADMEMODIBTOTRACKER passes 3 and 1 to
    // skip its tracker argument.
    if (!ArgsExactly(call, count))
        return nullptr;
    TVXObjRef ref;
    if (!KindArg<IVXTableKind>(call, first, ref))
        return nullptr;
    TFormulaValue v;
    if (call.Evaluate(first + 1, v) != vk::kText)
        return nullptr;
    text = v.FText;
    TODFObj* component = OpenTable(ref);
    // The open component must also have an ODF file, so callers may use ODF() without checking it.
    return component && component->ODF() ? component : nullptr;
}

uint8_t FnSeek(TFormulaCall& call, TFormulaValue& out)
{
    QString key;
    TODFObj* table = TableAndText(call, 2, 0, key);
    if (!table)
        return vk::kNumber;
    TODFFile* file = table->ODF();
    // Index field types other than 0 and 11 leave the default result.
    const int32_t type = file->GetIndexFieldType();
    if (type == 0) {
        // For type 0 the key is cut at the first NUL character and then to 255 characters, and
        // converted to Windows-1252 bytes before seeking; a 300-character key seeks with its first
        // 255.
        const qsizetype zero = key.indexOf(QChar(0));
        if (zero >= 0)
            key.truncate(zero);
        const QByteArray bytes = platform::StringToCp1252(key.left(255));
        out.FNumber = file->Seek(bytes.constData());
    } else if (type == 11) {
        // For type 11 the key is passed as the full QString.
        out.FNumber = file->Seek(key);
    }
    return vk::kNumber;
}

uint8_t FnFind(TFormulaCall& call, TFormulaValue& out)
{
    QString expression;
    if (TODFObj* table = TableAndText(call, 2, 0, expression))
        out.FNumber = table->ODF()->Find(expression);
    return vk::kNumber;
}

uint8_t FnGetMemoText(TFormulaCall& call, TFormulaValue& out)
{
    QString field;
    if (TODFObj* table = TableAndText(call, 2, 0, field))
        out.FText = ReadMemoText(table->ODF(), field).left(kMaxFormulaText);
    return vk::kText;
}

uint8_t FnGetMemoSize(TFormulaCall& call, TFormulaValue& out)
{
    QString field;
    if (TODFObj* table = TableAndText(call, 2, 0, field))
        out.FNumber = table->ODF()->GetFm(field).mfSize;
    return vk::kNumber;
}

uint8_t FnGetMemoData(TFormulaCall& call, TFormulaValue& out)
{
    QString field;
    TODFObj* table = TableAndText(call, 2, 0, field);
    TFormulaScene* scene = call.Context().FScene;
    TVXObjectManager* handles = scene ? scene->ObjectManager() : nullptr;
    if (!table || !handles)
        return vk::kNumber;
    // An empty optional leaves the default; otherwise the bytes move into the handle table and
    // their handle becomes the result.
    std::optional<QByteArray> bytes = table->ODF()->ReadFromMemo(field);
    if (bytes)
        out.FNumber = handles->AddDataFromBuffer(std::move(*bytes));
    return vk::kNumber;
}

uint8_t FnGetMemoDib(TFormulaCall& call, TFormulaValue& out)
{
    QString field;
    TODFObj* table = TableAndText(call, 2, 0, field);
    TFormulaScene* scene = call.Context().FScene;
    TVXObjectManager* handles = scene ? scene->ObjectManager() : nullptr;
    if (!table || !handles)
        return vk::kNumber;
    // A picture the reader rejects by throwing is logged and gives the default, and a null picture
    // also gives the default.
    try {
        if (std::unique_ptr<TDibObject> picture = ReadMemoPicture(table->ODF(), field))
            out.FNumber = handles->AddObject(std::move(picture));
    } catch (const std::exception& e) {
        qCWarning(lcScript) << "memo picture refused:" << field << e.what();
    }
    return vk::kNumber;
}

uint8_t FnLoadMemoDibToEntry(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsExactly(call, 3))
        return vk::kNumber;
    TFormulaScene* host = call.Context().FScene;
    TVXScene* scene = host ? host->VXScene() : nullptr;
    TVXObjRef ref;
    if (!scene || !KindArg<IVXTableKind>(call, 0, ref))
        return vk::kNumber;
    TFormulaValue field;
    if (call.Evaluate(1, field) != vk::kText)
        return vk::kNumber;
    TFormulaValue entry;
    // The entry number is rounded without checking its kind.
    call.Evaluate(2, entry);
    // OpenTable casts the reference again, so a table freed by the field or entry formulas gives
    // the default.
    if (TODFObj* table = OpenTable(ref))
        out.FNumber = scene->LoadDibMemoToEntry(table, field.FText, Round(entry.FNumber));
    return vk::kNumber;
}

uint8_t FnLoadMemoDibToTracker(TFormulaCall& call, TFormulaValue&)
{
    if (!ArgsExactly(call, 3))
        return vk::kNumber;
    TVXObjRef trackerRef;
    if (!KindArg<IVXTrackerKind>(call, 0, trackerRef))
        return vk::kNumber;
    QString field;
    TODFObj* table = TableAndText(call, 3, 1, field);
    // The tracker is read again because TableAndText evaluates the table and field after it.
    auto* tracker = Again<IVXTrackerKind>(trackerRef);
    if (!table || !tracker)
        return vk::kNumber;
    try {
        // The tracker keeps a copy; ours is freed here.
        std::unique_ptr<TDibObject> picture = ReadMemoPicture(table->ODF(), field);
        if (picture)
            tracker->SetImage(picture.get());
    } catch (const std::exception& e) {
        qCWarning(lcScript) << "memo picture refused:" << field << e.what();
    }
    return vk::kNumber;
}

// ---- pictures ------------------------------------------------------------

TScriptPictures* PictureList(TFormulaCall& call)
{
    TFormulaScene* scene = call.Context().FScene;
    TVXObjectManager* handles = scene ? scene->ObjectManager() : nullptr;
    // Null without a scene or handle table; GivePicture and ScaledPicture then return no object.
    return handles ? &handles->Pictures() : nullptr;
}

// Argument i as a script picture, with the reference kept for reading again.
TDibObject* PictureArg(TFormulaCall& call, int i, TVXObjRef& ref)
{
    TFormulaValue v;
    if (call.Evaluate(i, v) != vk::kObject)
        return nullptr;
    ref = v.FObject;
    // Only objects that ScriptPictureOf recognises count, so any other object gives null.
    return ScriptPictureOf(ref.Get());
}

// The new picture becomes the script's, and the result; no object when none
// was made or the scene's pictures are full.
uint8_t GivePicture(TFormulaCall& call, std::unique_ptr<TDibObject> picture, TFormulaValue& out)
{
    TScriptPictures* pictures = PictureList(call);
    // When there is no list, the picture is destroyed with its unique_ptr on return.
    if (picture && pictures)
        out.SetObject(pictures->Adopt(std::move(picture)));
    return vk::kObject;
}

template<int32_t (TDibObject::*Side)() const>
uint8_t FnDibSide(TFormulaCall& call, TFormulaValue& out)
{
    TVXObjRef ref;
    // A missing argument or a non-picture object leaves the numeric default.
    if (ArgsAtLeast(call, 1))
        if (const TDibObject* picture = PictureArg(call, 0, ref))
            out.FNumber = (picture->*Side)();
    return vk::kNumber;
}

// A scaled copy of source at Round(width) x Round(height), within the limits.
uint8_t ScaledPicture(TFormulaCall& call, const TDibObject* source, double width, double height, TFormulaValue& out)
{
    TScriptPictures* pictures = PictureList(call);
    // The sizes are rounded before the checks.
    const int32_t w = Round(width);
    const int32_t h = Round(height);
    if (!source || !pictures)
        return vk::kObject;
    // The size check comes before scaling, so an oversized request never makes a picture; it is
    // logged and gives no object.
    if (!pictures->CanTake(w, h)) {
        qCWarning(lcScript) << "scaled picture refused:" << w << "x" << h;
        return vk::kObject;
    }
    return GivePicture(call, source->CreateScale(w, h), out);
}

uint8_t FnScaleDib(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsAtLeast(call, 3))
        return vk::kObject;
    TVXObjRef ref;
    if (!PictureArg(call, 0, ref))
        return vk::kObject;
    TFormulaValue w;
    TFormulaValue h;
    call.Evaluate(1, w);
    call.Evaluate(2, h);
    // The sizes' formulas may have freed the picture.
    return ScaledPicture(call, ScriptPictureOf(ref.Get()), w.FNumber, h.FNumber, out);
}

uint8_t FnScaleDibID(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsAtLeast(call, 3))
        return vk::kObject;
    TFormulaScene* host = call.Context().FScene;
    TVXScene* scene = host ? host->VXScene() : nullptr;
    TFormulaValue id;
    // The id must be a number or date, and a scene is required.
    if (!IsNumberKind(call.Evaluate(0, id)) || !scene)
        return vk::kObject;
    const int32_t entry = Round(id.FNumber);
    TFormulaValue w;
    TFormulaValue h;
    call.Evaluate(1, w);
    call.Evaluate(2, h);
    // Width and height are evaluated before the zero check, so their formulas still run when entry
    // 0 returns no object.
    if (entry == 0)
        return vk::kObject;
    // A null result from GetDib becomes no object in ScaledPicture.
    return ScaledPicture(call, scene->GetDib(entry), w.FNumber, h.FNumber, out);
}

uint8_t FnDibFromLib(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsAtLeast(call, 2))
        return vk::kObject;
    TFormulaValue name;
    TFormulaValue number;
    // Neither argument's kind is checked; the name's text and the number's value are used as they
    // stand.
    call.Evaluate(0, name);
    call.Evaluate(1, number);
    const QString path = ResolveScriptFile(call, name.FText);
    if (path.isEmpty())
        return vk::kObject;
    try {
        // Opened for this call only.
        TKRVResourceFile library(path);
        // The library is closed when `library` leaves scope, after the picture has been handed
        // over.
        return GivePicture(call, library.GetDibObject(Round(number.FNumber)), out);
    } catch (const std::exception& e) {
        // An exception from opening the library or reading the picture is logged and gives no
        // object.
        qCWarning(lcScript) << "library picture refused:" << path << Round(number.FNumber) << e.what();
    }
    return vk::kObject;
}

uint8_t FnCreateDibFromText(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsAtLeast(call, 3))
        return vk::kObject;
    TFormulaScene* host = call.Context().FScene;
    TVXScene* scene = host ? host->VXScene() : nullptr;
    TFormulaValue obj;
    TFormulaValue text;
    TFormulaValue colour;
    call.Evaluate(0, obj);
    call.Evaluate(1, text);
    // All three arguments are evaluated before any check, and none of their kinds is tested.
    call.Evaluate(2, colour);
    TVXObjBase* source = obj.FObject.Get();
    // The source must be a live object that is not itself a script picture.
    if (!scene || !source || ScriptPictureOf(source))
        return vk::kObject;
    // The colour is rounded and converted to uint32_t, so a negative value wraps: -1 becomes
    // 0xFFFFFFFF.
    return GivePicture(call, scene->CreateDibFromText(source, text.FText, uint32_t(Round(colour.FNumber))), out);
}

uint8_t FnGetDibAlpha(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsAtLeast(call, 3))
        return vk::kNumber;
    TVXObjRef ref;
    if (!PictureArg(call, 0, ref))
        return vk::kNumber;
    TFormulaValue x;
    TFormulaValue y;
    call.Evaluate(1, x);
    call.Evaluate(2, y);
    // Read again because the x and y formulas may have freed the picture.
    if (const TDibObject* picture = ScriptPictureOf(ref.Get()))
        out.FNumber = picture->AlphaAt(Round(x.FNumber), Round(y.FNumber));
    return vk::kNumber;
}

// Neither evaluates its arguments.
uint8_t FnNoPicture(TFormulaCall&, TFormulaValue&)
{
    // Registered for DIBFROMJPGLIB, where it gives no object.
    return vk::kObject;
}

uint8_t FnZero(TFormulaCall&, TFormulaValue&)
{
    // Registered for DIBTEXTWIDTH, where it gives the numeric default.
    return vk::kNumber;
}

} // namespace

void RegisterMediaFunctions(TFormulaFunctionTable& table)
{
    table.Add("GETTABLEDATA", &FnGetTableData);
    table.Add("SETTABLEDATA", &FnSetTableData);
    table.Add("TABLEDATANEWROW", &FnTableDataNewRow);
    // Two instances of FnTableDataRow share one body and differ only in the member they call.
    table.Add("TABLEDATAINSERTROW", &FnTableDataRow<&IVXDataTableKind::InsertNewRowAt>);
    table.Add("TABLEDATADELETEROW", &FnTableDataRow<&IVXDataTableKind::DeleteRow>);
    table.Add("TABLEDATACLEAR", &FnTableDataClear);
    table.Add("INDEXOF", &FnIndexOf);
    table.Add("MEDIALOADFROMFILE", &FnMediaLoadFromFile);
    table.Add("MEDIALOADFROMODF", &FnMediaLoadFromODF);
    table.Add("ADDEXERCISE", &FnAddExercise);
    table.Add("CREATENEWODFFROM", &FnCreateNewODFFrom);
    table.Add("SEEK", &FnSeek);
    table.Add("FIND", &FnFind);
    table.Add("GETMEMOTEXT", &FnGetMemoText);
    table.Add("GETMEMOSIZE", &FnGetMemoSize);
    table.Add("GETMEMODATA", &FnGetMemoData);
    table.Add("GETMEMODIB", &FnGetMemoDib);
    table.Add("LOADMEMODIBTOENTRY", &FnLoadMemoDibToEntry);
    table.Add("LOADMEMODIBTOTRACKER", &FnLoadMemoDibToTracker);
    // Width and Height each instantiate FnDibSide.
    table.Add("GETDIBWIDTH", &FnDibSide<&TDibObject::Width>);
    table.Add("GETDIBHEIGHT", &FnDibSide<&TDibObject::Height>);
    table.Add("SCALEDIB", &FnScaleDib);
    table.Add("SCALEDIBID", &FnScaleDibID);
    table.Add("DIBFROMLIB", &FnDibFromLib);
    table.Add("CREATEDIBFROMTEXT", &FnCreateDibFromText);
    table.Add("GETDIBALPHA", &FnGetDibAlpha);
    table.Add("DIBFROMJPGLIB", &FnNoPicture);
    table.Add("DIBTEXTWIDTH", &FnZero);
}

} // namespace mirelo
