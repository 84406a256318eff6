#pragma once

// Weak references to scene objects.
//
// The scene owns its objects (and a group its members). Every other holder of
// an object - collision targets, tag and store objects, the scene's current,
// event and global objects, script variables, queues, movers, parent links -
// keeps a TVXObjRef, which reads empty once the object is freed.
//
// Each object owns one shared link block {object pointer}; its destructor clears
// the pointer. A reference shares the block, so reading it is one pointer load
// and a freed object can never be reached through it. Objects live on the
// user-interface thread; references are not meant to be read while another
// thread frees the object.

#include <memory>

namespace mirelo {

class TVXObjBase;

// The block an object shares with its references.
struct TVXObjLink {
    TVXObjBase* FObj = nullptr;
};

class TVXObjRef {
public:
    TVXObjRef() = default;
    // A reference to the object (empty for null).
    TVXObjRef(TVXObjBase* obj); // NOLINT(google-explicit-constructor): references are made from objects everywhere

    // The object, or null when none was held or it has been freed.
    TVXObjBase* Get() const { return FLink ? FLink->FObj : nullptr; }
    TVXObjBase* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsEmpty() const { return Get() == nullptr; }

    // The object as a kind, or null.
    template<typename T>
    T* As() const
    {
        return dynamic_cast<T*>(Get());
    }

    void Reset()
    {
        if (FLink)
            FLink.reset();
    }

    friend bool operator==(const TVXObjRef& a, const TVXObjRef& b) { return a.Get() == b.Get(); }
    friend bool operator==(const TVXObjRef& a, const TVXObjBase* b) { return a.Get() == b; }

private:
    std::shared_ptr<TVXObjLink> FLink;
};

// A reference held around one call by a pass that walks many objects, at no
// cost to the object's link: it reads empty once the object is freed on this
// thread while the guard lives. Guards live on the stack and end in the order
// opposite to their making; the object's destructor empties those that name it.
class TVXObjGuard {
public:
    explicit TVXObjGuard(TVXObjBase* obj)
        : FObj(obj)
        , FOuter(tInnermost)
    {
        tInnermost = this;
    }
    ~TVXObjGuard() { tInnermost = FOuter; }
    TVXObjGuard(const TVXObjGuard&) = delete;
    TVXObjGuard& operator=(const TVXObjGuard&) = delete;

    TVXObjBase* Get() const { return FObj; }
    bool IsEmpty() const { return FObj == nullptr; }

    // Called by an object as it is freed.
    static void ObjectFreed(const TVXObjBase* obj)
    {
        for (TVXObjGuard* g = tInnermost; g; g = g->FOuter) {
            if (g->FObj == obj)
                g->FObj = nullptr;
        }
    }

private:
    TVXObjBase* FObj;
    TVXObjGuard* FOuter;
    static inline thread_local TVXObjGuard* tInnermost = nullptr;
};

} // namespace mirelo
