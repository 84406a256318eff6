#pragma once

// Reading and writing an object's settings by property code, as scripts do.

#include "engine/vx_obj_base.h"

#include <QString>

#include <cstdint>

namespace mirelo::testing {

inline double Number(TVXObjBase& obj, uint16_t code)
{
    double number = 0;
    QString text;
    TVXObjBase* object = nullptr;
    obj.GetValue(code, number, text, object);
    return number;
}

inline QString Text(TVXObjBase& obj, uint16_t code)
{
    double number = 0;
    QString text;
    TVXObjBase* object = nullptr;
    obj.GetValue(code, number, text, object);
    return text;
}

inline void Write(TVXObjBase& obj, uint16_t code, double number, const QString& text = {})
{
    obj.SetValue(code, number, text, nullptr);
}

} // namespace mirelo::testing
