/*
 * Binds the name tokens of a formula to what they refer to and reads their values during
 * evaluation. Prepare splits a name such as "Ball.X" into an object part and a property part. The
 * object part becomes this, current, named or variable, and the property part becomes a property
 * code or a data field; user-function tokens are bound to their procedure. GetNameValue later uses
 * that binding: it first reads a "$" variable, caching the scene's global and application lists in
 * the context, then reads a system value or the object's property, or returns the object itself.
 * Prepare must run before any evaluation, because evaluation only reads what Prepare stored.
 */
#include "script/formula_names.h"

#include "engine/property_codes.h"
#include "engine/vx_obj_base.h"
#include "platform/clock.h"
#include "platform/locale_services.h"
#include "script/formula_scanner.h"
#include "script/script_variables.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace mirelo {

namespace {

// std::binary_search in IsFormulaSystemValue needs these codes in ascending order, so the array
// must stay sorted by code value.
constexpr std::array<uint16_t, 33> kSystemValues = {
    pcSysValue1, pcSysValue2, pcSysValue3, pcSysEventValue1, pcSysEventValue2, pcSysHour, pcSysMinute,
    pcSysSecond, pcSysMilisecond, pcSysEventString, pcSysODFField, pcSysDataPath, pcSysPositionX, pcSysPositionY,
    pcSysCharPath, pcSysScenePath, pcSysCurrentX, pcSysCurrentY, pcSysThisIsSubScene, pcSysViewWidth,
    pcSysViewHeight, pcSysEnableSizeX, pcSysEnableSizeY, pcSysDecimalChar, pcSysBoundLeft, pcSysBoundTop,
    pcSysBoundRight, pcSysBoundBottom, pcSysIsPhone, pcSysTesting, pcSysSceneWidth, pcSysSceneHeight,
    pcSysDesigning,
};

// Hour, minute, second and millisecond of the clock's local time.
int TimePart(uint16_t code)
{
    double now = platform::Now();
    // The fractional part of the date value is the time of day. For example, 0.75 is 64,800,000
    // ms, which gives hour 18, minute 0.
    double fraction = now - std::floor(now);
    int64_t ms = int64_t(std::llround(fraction * 86400000.0));
    // Rounding a fraction just below 1 could give 86,400,000 ms, which would read as hour 24. The
    // clamp keeps the result at 23:59:59.999 at most.
    ms = std::clamp<int64_t>(ms, 0, 86400000 - 1);
    switch (code) {
    case pcSysHour: return int(ms / 3600000);
    case pcSysMinute: return int(ms / 60000 % 60);
    case pcSysSecond: return int(ms / 1000 % 60);
    // The millisecond code, and any other code, falls through to here.
    default: return int(ms % 1000);
    }
}

uint8_t ReadSystemValue(uint16_t code, const TToken& token, TVXObjBase* obj, TFormulaContext& context,
                        TFormulaValue& out)
{
    TFormulaScene* scene = context.FScene;
    switch (code) {
    case pcSysHour:
    case pcSysMinute:
    case pcSysSecond:
    case pcSysMilisecond: out.FNumber = TimePart(code); return vk::kNumber;
    case pcSysEventString:
    case pcSysDataPath:
    case pcSysCharPath:
    case pcSysScenePath:
        // Without a scene, text values are empty and number values below are 0.
        out.FText = scene ? scene->SystemText(code) : QString();
        return vk::kText;
    case pcSysODFField:
        if (!scene)
            return vk::kNumber;
        // Without a scene, a data field reads as number 0. The outputs stay as the caller cleared
        // them.
        return scene->GetODFFieldInfo(obj, token.ttkFieldname, out);
    case pcSysDecimalChar: out.FText = QString(platform::DecimalSeparator()); return vk::kText;
    case pcSysTesting:
    case pcSysDesigning: out.FNumber = 0; return vk::kNumber;
    case pcSysPositionX:
    // Positions are reported without their sign.
    case pcSysPositionY: out.FNumber = scene ? std::fabs(scene->SystemNumber(code)) : 0; return vk::kNumber;
    default: out.FNumber = scene ? scene->SystemNumber(code) : 0; return vk::kNumber;
    }
}

uint16_t PropertyCode(const QString& name)
{
    int32_t code = GetPropertyCode(name);
    // Codes outside 1 to 65535 become 0. In GetNameValue, 0 means the name has no property and
    // stands for the object itself.
    return code > 0 && code <= 0xFFFF ? uint16_t(code) : 0;
}

} // namespace

bool IsFormulaSystemValue(uint16_t code)
{
    return std::binary_search(kSystemValues.begin(), kSystemValues.end(), code);
}

uint8_t TToken::ResolveObject(TFormulaScene* scene, const QString& part)
{
    // THIS and CURRENT are matched in any letter case, and before the scene check, so they resolve
    // even without a scene.
    QString upper = part.toUpper();
    if (upper == QLatin1String("THIS")) {
        ttkObj.Reset();
        return os::kThis;
    }
    if (upper == QLatin1String("CURRENT"))
        return os::kCurrent;
    // Without a scene or an object name, the style is still "named" but no object is bound, so the
    // name evaluates as having no object.
    if (!scene || part.isEmpty()) {
        ttkObj.Reset();
        return os::kNamed;
    }
    if (part.startsWith(u'$')) {
        ttkObj.Reset();
        return os::kVariable;
    }
    ttkObj = TVXObjRef(scene->GetObjectName(part));
    return os::kNamed;
}

void TToken::Prepare(TFormulaScene* scene)
{
    if (ttkType == kUserFunctionCode || ttkType == kUserFunctionArgsCode) {
        // User-function tokens are looked up by their field name. Without a scene they stay
        // unbound, and CallUserFunction then gives no value.
        ttkProc = scene ? scene->GetFunc(ttkFieldname) : nullptr;
        return;
    }
    if (ttkType != tk::kName || ttkChildExpr || ttkString.isEmpty())
        return;
    if (ttkString.startsWith(u'@')) {
        // The whole text, including the "@", is looked up as a property code, and no object is
        // bound.
        ttkFunction = PropertyCode(ttkString);
        ttkObj.Reset();
        ttkObjStyle = os::kSystem;
        return;
    }
    // Only the first dot splits the name. For example, "Ball.X" gives object "Ball" and property
    // "X".
    qsizetype dot = ttkString.indexOf(u'.');
    if (dot >= 0) {
        QString objectPart = ttkString.left(dot);
        QString propertyPart = ttkString.mid(dot + 1);
        ttkObjStyle = ResolveObject(scene, objectPart);
        if (ttkObjStyle == os::kVariable)
            ttkString = objectPart;
        if (!propertyPart.isEmpty()) {
            if (propertyPart.startsWith(u'$')) {
                // A property written as "$Name" reads the data field "Name" through the system
                // code.
                ttkFieldname = propertyPart.mid(1);
                ttkFunction = pcSysODFField;
            } else {
                ttkFunction = PropertyCode(propertyPart);
            }
        }
    } else {
        ttkObjStyle = ResolveObject(scene, ttkString);
        // A plain name has no property, so it evaluates to the object itself.
        ttkFunction = 0;
    }
}

void TFormula::Prepare(TFormulaScene* scene)
{
    // All tokens of this formula are prepared before the child expressions. BuildPlan runs only
    // after both steps are done.
    for (auto& token : FList)
        token->Prepare(scene);
    for (auto& token : FList) {
        if (token->ttkChildExpr)
            token->ttkChildExpr->Prepare(scene);
    }
    BuildPlan();
}

uint8_t TToken::GetNameValue(TFormulaContext& context, TFormulaValue& out) const
{
    out.Clear();
    uint8_t kind = vk::kNumber;
    TVXObjBase* varObject = nullptr;
    TFormulaScene* scene = context.FScene;
    // A "$" name reads a variable only when the context has a local variable list.
    if (!ttkString.isEmpty() && ttkString.front() == u'$' && context.FVarList) {
        // The global and application lists are fetched once per scene. They are fetched again only
        // when the context's scene changes.
        if (scene && context.FListsOf != scene) {
            context.FGlobalVars = scene->GlobalVarList();
            context.FAppVars = scene->AppVarList();
            context.FListsOf = scene;
        }
        TVariableItem* item = FindVariable(context.FVarList, scene ? context.FGlobalVars : nullptr,
                                           scene ? context.FAppVars : nullptr, ttkString, ttkVarCache);
        if (!item) {
            if (scene)
                scene->ScriptLog(QStringLiteral("Variable not found: ") + ttkString);
            // A missing variable is logged and evaluates to number 0.
            return vk::kNumber;
        }
        switch (item->VarType) {
        case vk::kNumber: out.FNumber = item->Value; break;
        case vk::kText: out.FText = item->StValue; break;
        case vk::kObject: out.SetObject(item->ObjValue.Get()); break;
        default: break;
        }
        kind = item->VarType;
        // A variable holding an object, written with a property as in "$v.Width", goes on to read
        // that property from the variable's object. Any other variable returns its own value here.
        if (!(ttkObjStyle == os::kVariable && ttkFunction != 0))
            return kind;
        varObject = item->ObjValue.Get();
    }
    TVXObjBase* obj = nullptr;
    switch (ttkObjStyle) {
    case os::kNamed: obj = ttkObj.Get(); break;
    case os::kThis: obj = context.FRunningObject; break;
    case os::kCurrent: obj = scene ? scene->CurrentObj() : nullptr; break;
    case os::kVariable: obj = varObject; break;
    default: break;
    }
    // System values are checked before the null-object test, so they need no object.
    if (IsFormulaSystemValue(ttkFunction)) {
        out.Clear();
        return ReadSystemValue(ttkFunction, *this, obj, context, out);
    }
    // With no object, the number output is 0 and the kind found so far is kept: the number kind,
    // or the variable's kind.
    if (!obj) {
        out.FNumber = 0;
        out.FObject.Reset();
        return kind;
    }
    if (ttkFunction != 0) {
        out.Clear();
        TVXObjBase* result = nullptr;
        // The property's own kind is returned, and its object output, if any, is stored as a
        // reference.
        TValueKind k = obj->GetValue(ttkFunction, out.FNumber, out.FText, result);
        out.FObject = TVXObjRef(result);
        return uint8_t(k);
    }
    out.SetObject(obj);
    return vk::kObject;
}

uint8_t TToken::CallUserFunction(TFormulaContext& context, TFormulaValue& out) const
{
    out.Clear();
    // Without a bound procedure or a scene, a user-function call gives no value.
    if (!ttkProc || !context.FScene)
        return vk::kNone;
    return context.FScene->RunUserFunction(ttkProc, *this, context, out);
}

} // namespace mirelo
