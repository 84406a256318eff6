/*
 * Turns built-in function names into numeric codes and back, using one fixed name table where a
 * name's code is its position plus 6. TFormulaFunctionTable stores a handler for each built-in
 * code. Add(name) goes through GetFunctionCode and then Add(code), and evaluation looks handlers
 * up with Find. TFixedFormulaCall serves argument values that are already known and counts how
 * often each one is read. RefuseArgumentCount is the logging half of the ArgsAtLeast and
 * ArgsExactly guards.
 */
#include "script/formula_functions.h"

#include "engine/vx_obj_base.h"
#include "platform/clock.h"
#include "script/script_log.h"

#include <cstdint>

namespace mirelo {

namespace {

// The built-in names in code order, from code 6 on.
constexpr const char* kFunctionNames[] = {
    "INT", "ROUND", "SIN", "COS", "TAN", "COTAN", "ABS", "PI",
    "ARCTAN", "ARCSIN", "ARCCOS", "SQR", "SQRT", "LN", "RADIAN", "LEFT",
    "RIGHT", "IIF", "LEN", "SPACE", "REPLICATE", "UPPER", "LOWER", "HEX",
    "BIN", "AT", "RAT", "SUBSTR", "REPLACE", "STR", "VAL", "LTRIM",
    "RTRIM", "TRIM", "VUPPER", "VLOWER", "TODAY", "DATESTR", "STRDATE", "DAY",
    "MONTH", "YEAR", "DOW", "RGB", "HLS", "NOT", "SEEK", "FIND",
    "GETMEMODIB", "GETMEMOTEXT", "GETMEMODATA", "COLLIDED", "LEADSTR", "GETOBJECT", "SCALEDIB", "GETDIBWIDTH",
    "GETDIBHEIGHT", "DIBFROMLIB", "DIBFROMJPGLIB", "ITEMS", "ITEMDATA", "DIBTEXTWIDTH", "CHR", "ORD",
    "STRINGS", "SHUFFLESTR", "GETCONTAINER", "GETFOCUS", "CURSORVISIBLE", "CURSORCOUNT", "ADDCURSOR", "REPLACECURSOR",
    "APPVAREXISTS", "NEWBYTEARRAY", "NEWINTARRAY", "ARRAY", "RND", "INTERSECT", "TEXTOUT", "TEXTWIDTH",
    "TEXTHEIGHT", "PTINRECT", "SCALEDIBID", "GETAPPVARINT", "GETAPPVARSTR", "ARRAYLEN", "SETAPPVAR", "FILECREATE",
    "FILEOPEN", "FILECLOSE", "FILEPOSITION", "FILEREAD", "FILEREADTEXT", "FILEREADUTEXT", "FILEWRITE", "FILEWRITETEXT",
    "FILESIZE", "FILEEXISTS", "FILEREADLN", "FILEWRITELN", "FILEEOF", "FILEFINDFIRST", "FILEFINDNEXT", "FILEFINDCLOSE",
    "FILEFINDINFO", "GETTABLEDATA", "CHARDRAW", "GETOBJCOUNT", "GETOBJECTOF", "PLATFORMNAME", "GLOBALVAREXISTS", "GETGLOBALVARINT",
    "GETGLOBALVARSTR", "SETGLOBALVAR", "CREATEDIBFROMTEXT", "GETDIBALPHA", "MOVEONLINE", "NEWOBJECTFROM", "SETTABLEDATA", "TABLEDATANEWROW",
    "TABLEDATAINSERTROW", "TABLEDATADELETEROW", "TABLEDATACLEAR", "SETCHARINSTRING", "INDEXOF", "VALUEOF", "ENDLINEPOINTOFANGLE", "ANGLEOFLINE",
    "LINELENGTH", "MOVEBYPATH", "WORDINTEXTATPOS", "MEDIALOADFROMFILE", "MEDIALOADFROMODF", "ADDEXERCISE", "STRDELETE", "ALPHAAT",
    "REQUIREBUFFER", "ITEMICON", "ITEMTRAILICON", "ISINVIEW", "NOW", "QUERYVALUE", "QUERYSTRING", "FILEDELETE",
    "GETMEMOSIZE", "LOADMEMODIBTOENTRY", "HEXTODEC", "RNDNUMBERS", "LOADMEMODIBTOTRACKER", "CREATENEWODFFROM", "SCENEEXISTS", "SETANIMATEVALUE",
    "GETANIMATEVALUE", "ISSAMEEXPRESS", "CANADDTEXT", "SOUNDIDOF", "PROC", "FUNC1", "FUNC2",
};

// The table has 159 names, covering codes 6 to 164 inclusive (164 - 6 + 1). The static_assert
// stops the build if a name is added or dropped without moving the code constants.
constexpr int kFunctionNameCount = int(sizeof(kFunctionNames) / sizeof(kFunctionNames[0]));
static_assert(kFunctionNameCount == kUserFunctionArgsCode - kFirstFunctionCode + 1);

// Only the letters of `a` are folded to upper case, so `b` must be written in upper case, as every
// table name is. For example, "left" matches "LEFT", but "LEFTX" does not, because the terminator
// of `b` is met at index 4.
bool SameAsciiNoCase(const QString& a, const char* b)
{
    int n = int(a.size());
    for (int i = 0; i < n; ++i) {
        char16_t c = a[i].unicode();
        char bc = b[i];
        // Stops before reading past the end of `b` when `a` is the longer string.
        if (bc == 0)
            return false;
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
        if (c != char16_t(static_cast<unsigned char>(bc)))
            return false;
    }
    // When `a` is a prefix of `b`, as "LEF" is of "LEFT", the names are not equal.
    return b[n] == 0;
}

} // namespace

// Always returns false after logging, so the `||` inside ArgsAtLeast and ArgsExactly yields false.
// The handler then gives its default result.
bool RefuseArgumentCount(const TFormulaCall& call, int needed, bool exactly)
{
    qCWarning(lcScript).noquote() << QStringLiteral("formula function %1 refused: %2 argument(s) given, %3%4 needed")
                                         .arg(FunctionName(call.Code()))
                                         .arg(call.Count())
                                         .arg(exactly ? QString() : QStringLiteral("at least "))
                                         .arg(needed);
    return false;
}

void TFormulaValue::SetObject(TVXObjBase* obj)
{
    // The number output mirrors the object so that arithmetic and comparisons see its reference
    // value.
    FObject = TVXObjRef(obj);
    FNumber = ObjectNumber(obj);
}

double ObjectNumber(const TVXObjBase* obj)
{
    return obj ? obj->ObjectValue() : 0;
}

platform::TRandom& TFormulaContext::Random() const
{
    // Uses the injected generator when a context has one, which lets tests fix the sequence, and
    // falls back to the global generator otherwise.
    return FRandom ? *FRandom : platform::GlobalRandom();
}

TDateTime TFormulaContext::Now() const
{
    return platform::Now();
}

uint16_t GetFunctionCode(const QString& name)
{
    // Names are at most 20 characters; anything longer cannot match.
    if (name.isEmpty() || name.size() > 32)
        return kUserFunctionCode;
    // This is a linear search, and the first match wins. For example, "Left" sits at index 15 and
    // gets code 21. The trailing "PROC", "FUNC1" and "FUNC2" give 162, 163 and 164.
    for (int i = 0; i < kFunctionNameCount; ++i) {
        if (SameAsciiNoCase(name, kFunctionNames[i]))
            return uint16_t(i + kFirstFunctionCode);
    }
    return kUserFunctionCode;
}

QString FunctionName(uint16_t code)
{
    if (code < kFirstFunctionCode || code > kUserFunctionArgsCode)
        return {};
    return QString::fromLatin1(kFunctionNames[code - kFirstFunctionCode]);
}

bool TFormulaFunctionTable::Add(const char* name, TFormulaHandler handler)
{
    if (!name)
        return false;
    // An unknown name yields 163, and so do "PROC" and the last two names. All of these are above
    // kLastBuiltinCode, so the code overload rejects them.
    return Add(GetFunctionCode(QString::fromLatin1(name)), handler);
}

bool TFormulaFunctionTable::Add(uint16_t code, TFormulaHandler handler)
{
    // The range check also keeps the index inside FHandlers, which holds entries 0 to 161. Codes
    // below 6 are never set and stay null.
    if (!handler || code < kFirstFunctionCode || code > kLastBuiltinCode)
        return false;
    FHandlers[code] = handler;
    return true;
}

TFormulaHandler TFormulaFunctionTable::Find(uint16_t code) const
{
    // Codes 162 and up, including user-function codes, have no handler and give null.
    if (code >= FHandlers.size())
        return nullptr;
    return FHandlers[code];
}

int TFormulaFunctionTable::RegisteredCount() const
{
    int n = 0;
    for (TFormulaHandler h : FHandlers)
        n += h ? 1 : 0;
    return n;
}

// FReads is sized from FArgs after the move. This works because FArgs is declared before FReads,
// so it is already filled when FReads is built.
TFixedFormulaCall::TFixedFormulaCall(uint16_t code, std::vector<TArg> args, TFormulaContext context)
    : FCode(code)
    , FArgs(std::move(args))
    , FReads(FArgs.size(), 0)
    , FContext(context)
{
}

uint8_t TFixedFormulaCall::Evaluate(int index, TFormulaValue& out)
{
    // Clearing first means an out-of-range index returns kind 0 with clear outputs, as
    // TFormulaCall promises.
    out.Clear();
    if (index < 0 || index >= int(FArgs.size()))
        return vk::kNone;
    ++FReads[size_t(index)];
    out = FArgs[size_t(index)].FValue;
    return FArgs[size_t(index)].FKind;
}

uint8_t TFixedFormulaCall::EvaluateAll(TFormulaValue& out)
{
    out.Clear();
    // An empty argument list counts as a number 0, and no read is recorded.
    if (FArgs.empty())
        return vk::kNumber;
    // Every argument is counted as read, because the whole list runs as one formula. Only the
    // first argument supplies the value.
    for (int& r : FReads)
        ++r;
    out = FArgs.front().FValue;
    return FArgs.front().FKind;
}

TFixedFormulaCall::TArg TFixedFormulaCall::Number(double v)
{
    TArg a;
    a.FKind = vk::kNumber;
    a.FValue.FNumber = v;
    return a;
}

TFixedFormulaCall::TArg TFixedFormulaCall::Text(const QString& s)
{
    TArg a;
    a.FKind = vk::kText;
    a.FValue.FText = s;
    return a;
}

TFixedFormulaCall::TArg TFixedFormulaCall::Boolean(bool b)
{
    TArg a;
    a.FKind = vk::kBoolean;
    // A boolean is carried in the number output as 1 or 0.
    a.FValue.FNumber = b ? 1 : 0;
    return a;
}

TFixedFormulaCall::TArg TFixedFormulaCall::Date(double d)
{
    TArg a;
    a.FKind = vk::kDate;
    a.FValue.FNumber = d;
    return a;
}

TFixedFormulaCall::TArg TFixedFormulaCall::Object(TVXObjBase* obj)
{
    TArg a;
    a.FKind = vk::kObject;
    // Goes through SetObject so the number output holds the object's reference value, just as
    // evaluated object arguments do.
    a.FValue.SetObject(obj);
    return a;
}

TFixedFormulaCall::TArg TFixedFormulaCall::None()
{
    TArg a;
    // The kind is 0, and the value keeps its default cleared outputs.
    a.FKind = vk::kNone;
    return a;
}

} // namespace mirelo
