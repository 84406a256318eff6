#pragma once

// Reading and writing an object's property codes as a script does.

#include "engine/vx_obj_base.h"

#include <QString>

#include <cstdint>

namespace mirelo::testing {

inline double CodeNumber(TVXObjBase& obj, uint16_t code)
{
    double number = 0;
    QString text;
    TVXObjBase* object = nullptr;
    obj.GetValue(code, number, text, object);
    return number;
}

inline QString CodeText(TVXObjBase& obj, uint16_t code)
{
    double number = 0;
    QString text;
    TVXObjBase* object = nullptr;
    obj.GetValue(code, number, text, object);
    return text;
}

inline void WriteCode(TVXObjBase& obj, uint16_t code, double number, const QString& text = {})
{
    obj.SetValue(code, number, text, nullptr);
}

} // namespace mirelo::testing
