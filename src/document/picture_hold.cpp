/*
 * THeldPicture owns one bitmap and charges its pixel size against one budget shared by all
 * document pictures, giving the charge back on Reset and destruction. FCounted records whether the
 * held picture was charged, so empty pictures, kept without a charge, are never given back.
 */
#include "document/picture_hold.h"

#include "document/document_log.h"
#include "graphics/picture_budget.h"
#include "platform/bitmap.h"

namespace mirelo {

TPictureBudget& DocumentPictureBudget()
{
    // A function-local static, created on first use and shared by every holder.
    static TPictureBudget budget(kMaxDocumentPictureBytes);
    return budget;
}

THeldPicture::~THeldPicture() { Reset(); }

bool THeldPicture::Hold(std::unique_ptr<TBitmap> Picture)
{
    // The previous picture's charge is returned before the new one is taken.
    Reset();
    if (!Picture)
        return true;
    if (Picture->IsEmpty()) {
        FPicture = std::move(Picture);
        return true;
    }
    // On refusal the picture is destroyed and the holder stays empty.
    if (!DocumentPictureBudget().Take(Picture->Width(), Picture->Height())) {
        qCWarning(lcDocument).noquote() << QStringLiteral(
            "refused: picture of %1 x %2 pixels: the documents' pictures would pass %3 MiB")
                                               .arg(Picture->Width())
                                               .arg(Picture->Height())
                                               .arg(kMaxDocumentPictureBytes / (1024 * 1024));
        return false;
    }
    FPicture = std::move(Picture);
    FCounted = true;
    return true;
}

void THeldPicture::Reset()
{
    if (FPicture && FCounted)
        DocumentPictureBudget().Give(FPicture->Width(), FPicture->Height());
    FPicture.reset();
    FCounted = false;
}

} // namespace mirelo
