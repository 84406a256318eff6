#pragma once

// The pictures that documents hold (decoded pictures and their dark-mode
// copies, rendered captions and equations) count against one total for the
// whole program, beside the limits of each picture: content cannot make the
// program hold more than kMaxDocumentPictureBytes of them at once.
//
// Threads: the user-interface thread only.

#include <cstdint>
#include <memory>

namespace mirelo {

class TBitmap;
class TPictureBudget;

inline constexpr int64_t kMaxDocumentPictureBytes = int64_t(512) * 1024 * 1024;

// The running total of the pictures documents hold.
TPictureBudget& DocumentPictureBudget();

// A picture held within the total: its pixels are counted while it is held.
class THeldPicture {
public:
    THeldPicture() = default;
    ~THeldPicture();
    THeldPicture(const THeldPicture&) = delete;
    THeldPicture& operator=(const THeldPicture&) = delete;

    // Holds the picture when the total leaves room for it (an empty picture
    // always); otherwise holds none, logs one line and answers false.
    bool Hold(std::unique_ptr<TBitmap> Picture);
    void Reset();

    TBitmap* get() const { return FPicture.get(); }
    TBitmap* operator->() const { return FPicture.get(); }
    TBitmap& operator*() const { return *FPicture; }
    explicit operator bool() const { return FPicture != nullptr; }

private:
    std::unique_ptr<TBitmap> FPicture;
    bool FCounted = false;
};

} // namespace mirelo
