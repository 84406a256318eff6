/*
 * Keeps one lazily made component that owns the shared object pictures, and paints the only one
 * with artwork, the speaker strip, in code. GetPublicResources makes it on first call, after
 * making sure the default message manager exists, and registers its release to run when the Qt
 * application shuts down; until then Shared holds it. The constructor makes six picture lists as
 * children of the module and fills the speaker list with a two-picture strip drawn once onto a
 * bitmap.
 */
#include "document/fe_resources.h"

#include "graphics/dex_ctrls.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/messages.h"
#include "platform/path_data.h"

#include <QCoreApplication>

#include <memory>

namespace mirelo {

namespace {

std::unique_ptr<TFEPublicResources>& Shared()
{
    // A function-local static, so it is built on first call, and GetPublicResources and
    // FreeAtApplicationEnd reach the same pointer.
    static std::unique_ptr<TFEPublicResources> module;
    return module;
}

void FreeAtApplicationEnd() { Shared().reset(); }

// The speaker: a grey box and cone; the open picture adds two sound waves.
std::unique_ptr<TDibObject> DrawSpeakerStrip()
{
    constexpr float S = TFEPublicResources::kSpeakerSize;
    // Both pictures side by side: 144 by 72 pixels for kSpeakerSize 72, frame 0 at x 0 and frame 1
    // at x 72.
    auto bitmap = std::make_unique<TBitmap>(int32_t(2 * S), int32_t(S));
    TBitmapCanvas canvas(*bitmap, TCanvasQuality::HighQuality);
    if (canvas.BeginScene()) {
        // Starts from fully transparent pixels, so only the cone and the waves carry ink.
        canvas.Clear(0);
        for (int frame = 0; frame < 2; ++frame) {
            const float x0 = frame * S;
            TPathData cone;
            cone.MoveTo({ x0 + S * 0.14f, S * 0.38f });
            cone.LineTo({ x0 + S * 0.30f, S * 0.38f });
            cone.LineTo({ x0 + S * 0.52f, S * 0.18f });
            cone.LineTo({ x0 + S * 0.52f, S * 0.82f });
            cone.LineTo({ x0 + S * 0.30f, S * 0.62f });
            cone.LineTo({ x0 + S * 0.14f, S * 0.62f });
            cone.ClosePath();
            canvas.Fill().Kind = TBrushKind::Solid;
            canvas.Fill().Color = frame == 0 ? 0xFF505860u : 0xFF1F6FD0u;
            canvas.FillPath(cone, 1);
            if (frame == 1) {
                TStrokeBrush& stroke = canvas.Stroke();
                stroke.Kind = TBrushKind::Solid;
                stroke.Color = 0xFF1F6FD0u;
                stroke.Thickness = S * 0.06f;
                stroke.Cap = TStrokeCap::Round;
                for (float r : { 0.16f, 0.28f }) {
                    TPathData wave;
                    // Arcs centred on the cone's wide end at radii 0.16 and 0.28 of the side
                    // (about 11.5 and 20.2 pixels), starting at -45 degrees and sweeping 90.
                    wave.AddArc({ x0 + S * 0.52f, S * 0.5f }, { S * r, S * r }, -45, 90);
                    canvas.DrawPath(wave, 1);
                }
            }
        }
        canvas.EndScene();
    }
    auto dib = std::make_unique<TDibObject>();
    dib->AssignBitmap(std::move(bitmap));
    return dib;
}

} // namespace

TFEPublicResources::TFEPublicResources(TComponent* AOwner)
    : TComponent(AOwner)
{
    SetName(QStringLiteral("FEPublicResources"));
    auto make = [this](const char* name, float scale) {
        auto* image = new TDEXImage(this); // owned by this module
        image->SetName(QString::fromLatin1(name));
        image->SetScale(scale);
        return image;
    };
    dexSpeaker = make("dexSpeaker", 1);
    dexTools = make("dexTools", 2);
    dexIDs = make("dexIDs", 2);
    dexIndents = make("dexIndents", 2);
    dexTabs = make("dexTabs", 2);
    dexSwitch = make("dexSwitch", 2);
    dexSpeaker->SetCount(2);
    dexSpeaker->DEXBitmap().SetDEX(DrawSpeakerStrip());
}

TFEPublicResources::~TFEPublicResources() = default;

TFEPublicResources& GetPublicResources()
{
    auto& module = Shared();
    if (!module) {
        // The module's pictures announce their changes through the default
        // message manager, which must outlive it.
        TMessageManager::DefaultManager();
        // Without a Qt application the post routine cannot be registered, and the module then
        // stays alive until static destruction.
        if (QCoreApplication::instance())
            qAddPostRoutine(FreeAtApplicationEnd);
        module = std::make_unique<TFEPublicResources>();
    }
    return *module;
}

} // namespace mirelo
