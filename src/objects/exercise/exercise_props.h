#pragma once

// Property-table rows for settings that an exercise kind keeps in its model.
//
// ModelProp<&TModel::Getter, &TModel::Setter>(code, key) is a row like
// Prop<&K::FField>(code, key), but the value lives in the object's model: the
// property text writes the getter's value in the key's form, text in and
// script values go through the setter, and scripts read the getter. Getter and
// setter may also be the kind's own (a value the kind keeps in a part of the
// model, such as one setting of a font). Kinds copy such settings themselves
// (their copies differ), so the rows are not copied.

#include "engine/vx_properties.h"
#include "objects/exercise/vx_exercise.h"

#include <type_traits>

namespace mirelo {

namespace exercise_props_detail {

// The model, or (for accessors of the kind itself) the object.
template<typename M> M* TargetOf(const TVXObjBase& obj)
{
    if constexpr (std::is_base_of_v<TVXObjBase, M>)
        return const_cast<M*>(static_cast<const M*>(&obj));
    else
        return static_cast<M*>(static_cast<const TVXObjExercise&>(obj).Model());
}

template<auto Getter, auto Setter> struct TModelOps {
    using G = props_detail::TMemberFn<decltype(Getter)>;
    using S = props_detail::TMemberFn<decltype(Setter)>;
    using M = typename S::Class;
    using T = typename G::Result;
    using A = typename S::Arg;

    static void Write(const TVXProperty& p, const TVXObjBase& obj, QString& text)
    {
        const M* model = TargetOf<M>(obj);
        props_detail::ToText(p, text, model ? T((model->*Getter)()) : T {});
    }
    static void Read(const TVXProperty& p, TVXObjBase& obj, const QString& value)
    {
        if (M* model = TargetOf<M>(obj))
            (model->*Setter)(props_detail::FromText<A>(p, value));
    }
    static void Set(const TVXProperty& p, TVXObjBase& obj, const TVXSetArgs& a)
    {
        if (M* model = TargetOf<M>(obj))
            (model->*Setter)(props_detail::FromScript<A>(p, a));
    }
    static TValueKind Get(const TVXProperty&, TVXObjBase& obj, TVXGetArgs& out)
    {
        const M* model = TargetOf<M>(obj);
        return props_detail::ToScript(out, model ? T((model->*Getter)()) : T {});
    }
};

} // namespace exercise_props_detail

template<auto Getter, auto Setter> TVXProperty ModelProp(uint16_t code, std::u16string_view key = {})
{
    using Ops = exercise_props_detail::TModelOps<Getter, Setter>;
    TVXProperty p = Prop(code, key);
    if (!key.empty()) {
        p.WriteText = &Ops::Write;
        p.ReadText = &Ops::Read;
    }
    if (code != 0) {
        p.SetFn = &Ops::Set;
        p.GetFn = &Ops::Get;
    }
    return p;
}

} // namespace mirelo
