#pragma once

// The script handle table: the files, directory searches, arrays and data
// buffers scripts reach through integer handles. Each scene has one.

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TVXObjectManager {
public:
    TVXObjectManager();
    ~TVXObjectManager();
    TVXObjectManager(const TVXObjectManager&) = delete;
    TVXObjectManager& operator=(const TVXObjectManager&) = delete;

    // Frees every object and forgets every handle.
    void Clear();
    int32_t Count() const;
};

} // namespace mirelo
