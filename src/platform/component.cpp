#include "platform/component.h"

#include <algorithm>

namespace mirelo {

TComponent::TComponent(TComponent* owner)
{
    if (owner) {
        FDesigning = owner->FDesigning; // a component on a form being designed is designed too
        owner->InsertComponent(this);
    }
}

TComponent::~TComponent()
{
    // Tell the listeners first, while this object is still whole.
    std::vector<TComponent*> notifies;
    notifies.swap(FFreeNotifies);
    for (TComponent* other : notifies) {
        other->RemoveFreeNotification(this);
        other->Notification(this, TOperation::Remove);
    }
    while (!FComponents.empty()) {
        TComponent* child = FComponents.back();
        delete child; // takes itself off the list
    }
    if (FOwner) {
        TComponent* owner = FOwner;
        owner->RemoveComponent(this);
        owner->Notification(this, TOperation::Remove);
    }
}

void TComponent::EndLoading()
{
    if (FLoading <= 0)
        return;
    if (--FLoading == 0)
        Loaded();
}

void TComponent::InsertComponent(TComponent* child)
{
    child->FOwner = this;
    FComponents.push_back(child);
}

void TComponent::RemoveComponent(TComponent* child)
{
    auto it = std::find(FComponents.begin(), FComponents.end(), child);
    if (it != FComponents.end())
        FComponents.erase(it);
    child->FOwner = nullptr;
}

void TComponent::FreeNotification(TComponent* other)
{
    if (!other || other == this)
        return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), other) == FFreeNotifies.end())
        FFreeNotifies.push_back(other);
    // both ways, so that whichever goes first unhooks the other
    if (std::find(other->FFreeNotifies.begin(), other->FFreeNotifies.end(), this) == other->FFreeNotifies.end())
        other->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* other)
{
    auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), other);
    if (it != FFreeNotifies.end())
        FFreeNotifies.erase(it);
}

} // namespace mirelo
