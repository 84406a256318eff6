#pragma once

// TVXObjParticle (kind 32): an emitter without a picture of its own. While it
// is active and shown it clones, every Interval frames, one object of the
// scene picked at random from its names (ObjNames), puts the clone at a random
// point of its Region and keeps it as a particle: each lives LifeTime frames,
// fades out over its last ten when Faded is on, and is then deleted; at most
// Maximum live at a time. After every birth the user event "OnBorn" runs with
// the new particle as the scene's current object. A particle is named after
// its source with "_particle" added, so every particle of one source bears the
// same name, whatever other objects are called.
//
// Particles are ordinary scene objects, made and freed through the scene's
// queues (a clone waits in the add queue until the next action pass, a dead
// particle in the deletion list); the emitter only holds weak references to
// them, so a particle that goes for any other reason simply drops out of its
// list, and an emitter that goes first leaves its particles to the scene.
// Births stop at MaxLiveParticles per emitter and at MaxLiveParticlesInAll
// for all emitters of the program together (one log line each time a cap is
// first reached).
//
// The kind adds nothing to the object record: "ObjNames:", "Max:",
// "Interval:", "LifeTime:", "Region:" and "Fade:" follow the base lines.

#include "engine/kind_services.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_weak.h"
#include "platform/types.h"

#include <QStringList>

#include <cstdint>
#include <vector>

namespace mirelo {

class TVXObjParticle : public TVXObjBase, public IVXParticleKind {
public:
    static constexpr int32_t MaxLiveParticles = 2000;
    static constexpr int32_t MaxLiveParticlesInAll = 20000;
    // Tries of the free-place search (GetObjX, GetObjY) before it settles.
    static constexpr int32_t MaxPlaceTries = 1000;

    TVXObjParticle();
    ~TVXObjParticle() override;
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void CopyFrom(const TVXObjBase& source) override;
    void SetActive(bool value) override;
    void SetVisible(bool value) override;
    void BeforePlay() override;
    void ChangePosition(TPointF offset) override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override { (void)context; }
    bool MouseMove(float x, float y) override { (void)x, (void)y; return false; }
    bool MouseDown(float x, float y) override { (void)x, (void)y; return false; }
    bool MouseUp(float x, float y, TMouseGestureInfo& gesture) override { (void)x, (void)y, (void)gesture; return false; }

    // ---- IVXParticleKind ----
    // Hands every particle to the scene for deletion.
    void ClearAll() override;

    // The live particles in order of birth (those already freed left out).
    std::vector<TVXObjBase*> Particles() const;
    int32_t ParticleCount() const;
    // A free x (vertical: y) in the region for the scene's current object: one
    // where it overlaps no particle; after MaxPlaceTries draws, the last one
    // drawn.
    int32_t FreePlace(bool vertical);
    // Particles of every emitter of the program alive now.
    static int32_t LiveParticlesInAll();

    QStringList FObjNames;
    int16_t FInterval = 10;
    int16_t FMax = 5;
    TRectF FRegion {0, 0, 640, 400};
    int16_t FLifeTime = 100;
    bool FFade = true;
    int16_t FCount = 0;

private:
    // Drops the references to particles that are gone or marked for deletion
    // and keeps the program's count in step.
    void Prune();
    void Born();
    void SetCounted(int32_t n);

    struct TParticle {
        TVXObjRef Obj;
        int32_t Life = 0;
    };
    std::vector<TParticle> FObjs;
    // What this emitter adds to the program's count of live particles.
    int32_t FCounted = 0;
    bool FCapLogged = false;
};

} // namespace mirelo
