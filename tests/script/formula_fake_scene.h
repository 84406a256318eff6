/*
 * Supplies a TFormulaScene whose lookups answer from public containers that a test fills directly:
 * objects by exact name, user functions by upper-cased name, and scene numbers and texts by code.
 * Every field read yields the number 42 and is recorded in FieldReads as "object.field", and
 * script log lines collect in Log, so a test can check what a formula touched. User functions are
 * parsed in AddFunction and run by RunUserFunction. GetFunc hands out a TFunction pointer cast to
 * TProcedureInfo and RunUserFunction casts it back, so only pointers from this scene's GetFunc may
 * be passed to it.
 */
#pragma once

// A small scene for formula tests: named objects, a current object, global and
// application variables, scene values by code, table fields and user functions
// whose bodies are formulas.

#include "engine/vx_obj_base.h"
#include "script/formula_eval.h"
#include "script/formula_names.h"
#include "script/formula_scanner.h"
#include "script/script_variables.h"

#include <QHash>
#include <QStringList>

#include <map>
#include <memory>

namespace mirelo::testing {

class TFakeFormulaScene final : public TFormulaScene {
public:
    // A user function: its body is a formula over the parameter "$p" (the
    // first argument, a number); it returns `ReturnType`.
    struct TFunction {
        uint8_t ReturnType = 2;
        std::unique_ptr<TFormula> Body;
        // Counts every RunUserFunction call on this function, recursive calls included.
        int Calls = 0;
    };

    TVXObjBase* AddObject(const QString& name)
    {
        auto obj = std::make_unique<TVXObjBase>();
        obj->SetObjName(name);
        TVXObjBase* raw = obj.get();
        // The scene owns the object; adding a name again destroys the earlier object with that
        // name.
        Objects[name] = std::move(obj);
        return raw;
    }
    void AddFunction(const QString& name, const QString& body, uint8_t returnType = 2)
    {
        auto f = std::make_unique<TFunction>();
        f->ReturnType = returnType;
        f->Body = ParseFormula(body);
        TFormula* formula = f->Body.get();
        // Upper-casing the key makes GetFunc case-insensitive, and a second function whose name
        // differs only in case replaces the first.
        Functions[name.toUpper()] = std::move(f);
        formula->Prepare(this); // after adding, so that a body can call its own function
    }

    TVXObjBase* GetObjectName(const QString& name) const override
    {
        // Object names match exactly, unlike function names.
        auto it = Objects.find(name);
        return it == Objects.end() ? nullptr : it->second.get();
    }
    TVXObjBase* CurrentObj() const override { return Current; }
    TVariableList* GlobalVarList() override { return &Globals; }
    TVariableList* AppVarList() override { return &AppVars; }
    // Codes that were never set give 0 or an empty text.
    double SystemNumber(uint16_t code) const override { return Numbers.value(code, 0); }
    QString SystemText(uint16_t code) const override { return Texts.value(code); }
    uint8_t GetODFFieldInfo(TVXObjBase* obj, const QString& field, TFormulaValue& out) override
    {
        // A null object is recorded as "-", for example "-.SCORE".
        FieldReads.append((obj ? obj->ObjName() : QStringLiteral("-")) + QStringLiteral(".") + field);
        out.FNumber = 42;
        return vk::kNumber;
    }
    TProcedureInfo* GetFunc(const QString& name) override
    {
        auto it = Functions.find(name.toUpper());
        return it == Functions.end() ? nullptr : reinterpret_cast<TProcedureInfo*>(it->second.get());
    }
    uint8_t RunUserFunction(TProcedureInfo* proc, const TToken& call, TFormulaContext& context,
                            TFormulaValue& out) override
    {
        auto* f = reinterpret_cast<TFunction*>(proc);
        ++f->Calls;
        TVariableList locals;
        TFormulaValue arg;
        // Only the first argument is evaluated; any further arguments are ignored, and with none
        // the parameter takes arg's initial number.
        const TToken* first = call.ttkChildExpr ? call.ttkChildExpr->GetItems(0) : nullptr;
        if (first)
            first->GetValue(context, arg);
        locals.AddVar(QStringLiteral("$p"), vk::kNumber, arg.FNumber);
        // The copy leaves the caller's variable list and depth untouched; each nested call raises
        // FDepth by one.
        TFormulaContext inner = context;
        inner.FVarList = &locals;
        ++inner.FDepth;
        TFormulaValue result;
        f->Body->GetValue(inner, result);
        // Only the field matching ReturnType is copied and the other is cleared, so a text
        // function gives FNumber 0.
        out.FNumber = f->ReturnType == vk::kNumber ? result.FNumber : 0;
        out.FText = f->ReturnType == vk::kText ? result.FText : QString();
        return f->ReturnType;
    }
    void ScriptLog(const QString& line) override { Log.append(line); }

    std::map<QString, std::unique_ptr<TVXObjBase>> Objects;
    TVXObjBase* Current = nullptr;
    TVariableList Globals;
    TVariableList AppVars;
    QHash<uint16_t, double> Numbers;
    QHash<uint16_t, QString> Texts;
    std::map<QString, std::unique_ptr<TFunction>> Functions;
    QStringList FieldReads;
    QStringList Log;
};

} // namespace mirelo::testing
