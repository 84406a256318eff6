#include "exercise/general_resources.h"

#include "exercise/general_artwork.h"
#include "graphics/dex_ctrls.h"
#include "graphics/vx_dib_obj.h"
#include "platform/messages.h"

#include <QCoreApplication>

#include <utility>

namespace mirelo {

namespace {

// The shared module, owned here (it has no owner component), or null.
TGeneralResources* GSharedResources = nullptr;
// True while FreeAtApplicationEnd is registered with the current Qt application.
bool GPostRoutineAdded = false;

void FreeAtApplicationEnd()
{
    GPostRoutineAdded = false;
    FreeGeneralResources();
}

// Frees the module at exit when no Qt application freed it before.
struct TFinalisation {
    ~TFinalisation() { FreeGeneralResources(); }
};

// The module must not outlive what its pictures talk to: it goes with the Qt
// application (a post routine runs while the application object is destroyed),
// and, without one, at exit before the default message manager: that manager
// is made here before the finaliser, so the finaliser is destroyed first.
void EnsureFinalisation()
{
    TMessageManager::DefaultManager();
    static TFinalisation finalisation;
    if (!GPostRoutineAdded && QCoreApplication::instance()) {
        qAddPostRoutine(FreeAtApplicationEnd);
        GPostRoutineAdded = true;
    }
}

} // namespace

TGeneralResources::TGeneralResources(TComponent* AOwner)
    : TGeneralResources(AOwner, TWithoutPictures{})
{
    LoadPictures();
}

TGeneralResources::TGeneralResources(TComponent* AOwner, TWithoutPictures)
    : TComponent(AOwner)
{
    SetName(QStringLiteral("GeneralResources"));
    CreateComponents();
}

TGeneralResources::~TGeneralResources() { DataModuleDestroy(); }

void TGeneralResources::CreateComponents()
{
    auto make = [this](const char* name) {
        auto* image = new TDEXImage(this); // owned by this module
        image->SetName(QString::fromLatin1(name));
        return image;
    };
    dexCombo = make("dexCombo");
    dexRedArrow = make("dexRedArrow");
    dexSelector = make("dexSelector");
    dexOK = make("dexOK");
    dexCancel = make("dexCancel");
    dexSmallBackDark = make("dexSmallBackDark");
    dexSmallBackLight = make("dexSmallBackLight");
    dexExtentDark = make("dexExtentDark");
    dexExentLight = make("dexExentLight");
}

void TGeneralResources::LoadPictures()
{
    const std::pair<TDEXImage*, TGeneralPicture> pictures[] = {
        { dexCombo, TGeneralPicture::Combo },
        { dexRedArrow, TGeneralPicture::RedArrow },
        { dexSelector, TGeneralPicture::Selector },
        { dexOK, TGeneralPicture::OK },
        { dexCancel, TGeneralPicture::Cancel },
        { dexSmallBackDark, TGeneralPicture::SmallBackDark },
        { dexSmallBackLight, TGeneralPicture::SmallBackLight },
        { dexExtentDark, TGeneralPicture::ExtentDark },
        { dexExentLight, TGeneralPicture::ExtentLight },
    };
    for (const auto& [image, picture] : pictures) {
        // the order a stored module is read in: count, scale, then the picture
        image->SetCount(GeneralPictureLayout(picture).Frames);
        image->SetScale(kGeneralPictureScale);
        image->DEXBitmap().SetDEX(DrawGeneralPicture(picture));
    }
}

void TGeneralResources::DataModuleDestroy()
{
    if (GSharedResources == this)
        GSharedResources = nullptr;
}

TGeneralResources& GetGeneralResources()
{
    if (GSharedResources)
        return *GSharedResources;
    EnsureFinalisation();
    // Published before the pictures are drawn: their change messages reach
    // listeners that may ask for the shared module again.
    GSharedResources = new TGeneralResources(nullptr, TGeneralResources::TWithoutPictures{});
    TGeneralResources* const created = GSharedResources;
    try {
        created->LoadPictures();
    } catch (...) {
        if (GSharedResources == created)
            FreeGeneralResources();
        throw;
    }
    return *created;
}

void FreeGeneralResources()
{
    // Cleared first, so that nothing reaches the module while it is destroyed.
    delete std::exchange(GSharedResources, nullptr);
}

bool GeneralResourcesExist() { return GSharedResources != nullptr; }

} // namespace mirelo
