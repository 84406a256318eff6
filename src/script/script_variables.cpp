#include "script/script_variables.h"

namespace mirelo {

TVariableItem* TVariableList::Add(std::unique_ptr<TVariableItem> item)
{
    if (!item)
        return nullptr;
    FList.push_back(std::move(item));
    return FList.back().get();
}

TVariableItem* TVariableList::AddVar(const QString& name, uint8_t type, double value, const QString& st,
                                     TVXObjBase* obj)
{
    auto item = std::make_unique<TVariableItem>();
    item->Name = name;
    item->VarType = type;
    item->Value = value;
    item->StValue = st;
    item->ObjValue = TVXObjRef(obj);
    return Add(std::move(item));
}

TVariableItem* TVariableList::GetVar(const QString& name) const
{
    QString key = name.startsWith(u'$') ? name : QStringLiteral("$") + name;
    key = key.toUpper();
    for (const auto& item : FList) {
        if (item->Name.toUpper() == key)
            return item.get();
    }
    return nullptr;
}

TVariableItem* TVariableList::GetItem(int index) const
{
    if (index < 0 || index >= int(FList.size()))
        return nullptr;
    return FList[size_t(index)].get();
}

TVariableItem* FindVariable(const TVariableList* local, const TVariableList* global, const TVariableList* app,
                            const QString& name)
{
    for (const TVariableList* list : {local, global, app}) {
        if (!list)
            continue;
        if (TVariableItem* item = list->GetVar(name))
            return item;
    }
    return nullptr;
}

} // namespace mirelo
