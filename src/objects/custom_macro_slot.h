#pragma once

// One custom script slot of a kind (OnChanged of the exercise objects and
// the text field): it owns its list, runs it for the object under an event
// style, and keeps a list that a script replaces or clears while it runs
// until that run ends.

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TMacroList;
class TVXObjBase;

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

private:
    std::unique_ptr<TMacroList> FList;
    std::vector<std::unique_ptr<TMacroList>> FRetired;
    int32_t FRunning = 0;
};

} // namespace mirelo
