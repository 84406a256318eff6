#pragma once

// What the kinds that run an animation model (TAnimationModel) share: the
// property animation (kind 59) tweens a property of another object through
// its model, the skew object (kind 41) swings its angle through one. Both
// reach the model through their Model().
//
// ModelProp makes a row of a kind's property table for a setting kept in the
// model, given the model's getter and setter:
//
//     ModelProp<TVXObjSkew, &TAnimationModel::AutoReverse, &TAnimationModel::SetAutoReverse>(pcAutoReverse,
//                                                                                            u"AutoReverse")
//
// Script values: a truth for bool settings (not 0), the rounded number
// (halves to even) for integer ones, the number for floats; reads answer the
// setting as a number. Text lines: "1"/"0", decimal integers, floats with
// two decimals; text that does not convert reads as readDefault (rounded for
// integer settings). Clones copy the whole model, so the rows copy nothing.

#include "engine/vx_animation.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "engine/vx_types.h"
#include "platform/arith.h"

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace mirelo {

namespace tween_detail {

template<typename F> struct TSetterArg;
template<typename A> struct TSetterArg<void (TAnimationModel::*)(A)> {
    using Type = std::remove_cvref_t<A>;
};

template<typename K, auto Getter, auto Setter> struct TModelRow {
    using A = typename TSetterArg<decltype(Setter)>::Type;

    static A Value(double number)
    {
        if constexpr (std::is_same_v<A, bool>)
            return number != 0;
        else if constexpr (std::is_floating_point_v<A>)
            return A(number);
        else
            return A(Round(number));
    }

    static void Set(const TVXProperty&, TVXObjBase& obj, const TVXSetArgs& a)
    {
        (static_cast<K&>(obj).Model().*Setter)(Value(a.Number));
    }
    static TValueKind Get(const TVXProperty&, TVXObjBase& obj, TVXGetArgs& out)
    {
        out.Number = double((static_cast<const K&>(obj).Model().*Getter)());
        return TValueKind::Number;
    }
    static void Read(const TVXProperty& p, TVXObjBase& obj, const QString& value)
    {
        if constexpr (std::is_same_v<A, bool>)
            (static_cast<K&>(obj).Model().*Setter)(PropStrToBool(value));
        else
            (static_cast<K&>(obj).Model().*Setter)(Value(PropStrToFloatDef(value, p.ReadDefault)));
    }
    static void Write(const TVXProperty& p, const TVXObjBase& obj, QString& text)
    {
        props_detail::ToText(p, text, (static_cast<const K&>(obj).Model().*Getter)());
    }
};

} // namespace tween_detail

template<typename K, auto Getter, auto Setter>
TVXProperty ModelProp(uint16_t code, std::u16string_view key = {}, double readDefault = 0)
{
    using Row = tween_detail::TModelRow<K, Getter, Setter>;
    TVXProperty p = Prop(code, key);
    p.ReadDefault = readDefault;
    p.SetFn = &Row::Set;
    p.GetFn = &Row::Get;
    p.ReadText = &Row::Read;
    p.WriteText = &Row::Write;
    return p;
}

// SetActive of a kind that runs its model: stores the state; in a scene that
// is not being designed, switching on runs start and switching off stops the
// model where it stands.
template<typename K, typename Start> void SetTweenActive(K& obj, bool value, Start start)
{
    if (value == obj.FActive)
        return;
    obj.FActive = value;
    if (!obj.FParent || obj.FParent->Designing)
        return;
    if (value)
        start();
    else
        obj.Model().StopAtCurrent();
}

} // namespace mirelo
