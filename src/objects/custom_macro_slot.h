#pragma once

// One custom script slot of a kind (OnChanged of the exercise objects and
// the text field): it owns its list, runs it for the object under an event
// style, and keeps a list that a script replaces or clears while it runs
// until that run ends. TCustomMacroSlots is a kind's numbered set of them
// with their names and prototypes.

#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace mirelo {

class TMacroList;
class TVXObjBase;
struct TCustomScriptValue;

class TCustomMacroSlot {
public:
    TCustomMacroSlot();
    ~TCustomMacroSlot();
    TCustomMacroSlot(const TCustomMacroSlot&) = delete;
    TCustomMacroSlot& operator=(const TCustomMacroSlot&) = delete;

    TMacroList* Get() const { return FList.get(); }
    // Takes the list (none clears the slot).
    void Set(std::unique_ptr<TMacroList> list);
    // Runs the list for obj under the style; nothing without a list, a scene,
    // a script runner, or while the scene is being designed.
    void Run(TVXObjBase& obj, int32_t style);
    // Runs the list for obj with variables it may change
    // (RunCustomScriptInOut); each entry then holds the script's value.
    void RunInOut(TVXObjBase& obj, std::vector<TCustomScriptValue>& vars);

private:
    std::unique_ptr<TMacroList> FList;
    std::vector<std::unique_ptr<TMacroList>> FRetired;
    int32_t FRunning = 0;
};

// A kind's custom script slots numbered from 1, with the name and prototype
// of each (the tables outlive the set).
class TCustomMacroSlots {
public:
    TCustomMacroSlots(std::span<const char16_t* const> names, std::span<const char16_t* const> prototypes);
    ~TCustomMacroSlots();

    uint16_t Count() const { return uint16_t(FNames.size()); }
    // The slot of an index 1..Count; none otherwise.
    TCustomMacroSlot* Slot(int32_t index) const;
    TMacroList* Get(int32_t index) const;
    QString Name(int32_t index) const;
    QString Prototype(int32_t index) const;
    // False for an index outside 1..Count.
    bool Set(int32_t index, std::unique_ptr<TMacroList> list);
    void Clear();

private:
    std::span<const char16_t* const> FNames;
    std::span<const char16_t* const> FPrototypes;
    std::unique_ptr<TCustomMacroSlot[]> FSlots;
};

} // namespace mirelo
