#pragma once

// IFormatEditor: the two operations of the formatted-document view that the
// table component's memo helpers drive (odf_comps.h). The document layer's
// control base of views (TAbstractFormatEditor, document/fe_main.h) implements
// them; the table database only calls them.

#include <cstddef>
#include <cstdint>

namespace mirelo {

class IFormatEditor {
public:
    virtual ~IFormatEditor() = default;

    // Replaces the document with the stored formatted document in Buf, Size
    // bytes (to be checked against Size, never read past it). The caller keeps
    // Buf and frees it right after the call, so the view copies what it keeps.
    virtual void SetData(const uint8_t* Buf, size_t Size) = 0;
    // Empties the document.
    virtual void Clear() = 0;
};

} // namespace mirelo
