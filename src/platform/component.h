#pragma once

// TObject and TComponent: the root of the class families that the design hands
// around as "any object", and components that own their child components.
//
// A component created with an owner belongs to it and is destroyed with it;
// destroying a child first takes it off its owner's list. FreeNotification lets
// a component hear when another one goes away, so that it can drop references.

#include <QString>

#include <cstdint>
#include <vector>

namespace mirelo {

class TObject {
public:
    TObject() = default;
    virtual ~TObject() = default;

    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
};

enum class TOperation { Insert, Remove };

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner = nullptr);
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    const std::vector<TComponent*>& Components() const { return FComponents; }

    const QString& Name() const { return FName; }
    void SetName(const QString& name) { FName = name; }

    // True while a form designer edits the component. There is no designer in
    // this program; tests set it to exercise design-time defaults.
    bool IsDesigning() const { return FDesigning; }
    void SetDesigning(bool designing) { FDesigning = designing; }

    // other->Notification(this, Remove) is called when this component is
    // destroyed. The owner hears of an owned component that goes away the same
    // way, without asking. Both are told after the component's own destructor
    // ran: compare the pointer, do not call it.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);

    // The component is being read from a form (a stream of properties): setters
    // that depend on each other wait for Loaded. Loading nests; the outermost
    // EndLoading calls Loaded.
    void BeginLoading() { ++FLoading; }
    void EndLoading();
    bool IsLoading() const { return FLoading > 0; }

protected:
    virtual void Notification(TComponent* component, TOperation operation) {}
    // After the component was read (the outermost EndLoading).
    virtual void Loaded() {}

private:
    void InsertComponent(TComponent* child);
    void RemoveComponent(TComponent* child);

    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    QString FName;
    bool FDesigning = false;
    int FLoading = 0;
};

// Keys and buttons held during an input event.
enum TShiftFlag : uint16_t {
    ssShift = 0x0001,
    ssAlt = 0x0002,
    ssCtrl = 0x0004,
    ssLeft = 0x0008,
    ssRight = 0x0010,
    ssMiddle = 0x0020,
    ssDouble = 0x0040,
    ssTouch = 0x0080,
    ssPen = 0x0100,
    ssCommand = 0x0200,
    ssHorizontal = 0x0400,
};
using TShiftState = uint16_t;

} // namespace mirelo
