/*
 * Runs the particle emitter frame by frame. Action drops dead references through Prune, ages and
 * deletes particles, and every Interval frames calls Born. Born clones a randomly named object
 * into the region and records a weak reference with its remaining life. SetCounted keeps this
 * emitter's share of the process-wide count gLiveParticles in step with FObjs, which is why the
 * destructor and BeforePlay set it back to zero. FreePlace answers the GetObjX and GetObjY codes
 * by probing random positions against the live particles.
 */
#include "objects/vx_particle.h"

#include "engine/property_codes.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "objects/objects_log.h"
#include "platform/arith.h"
#include "platform/clock.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace mirelo {

namespace {

// Shared by every emitter; each one changes it only by the difference SetCounted computes.
std::atomic<int32_t> gLiveParticles {0};

void SetMaximum(TVXObjParticle& obj, const TVXSetArgs& a)
{
    // Kept within 2..32767 so it fits int16_t; a script value of 0 becomes 2, and 40000 becomes
    // 32767.
    obj.FMax = int16_t(std::clamp(Round(a.Number), 2, 32767));
}

void SetInterval(TVXObjParticle& obj, const TVXSetArgs& a)
{
    // At least 1, because Action counts FCount down and a birth happens when it reaches 0.
    obj.FInterval = int16_t(std::clamp(Round(a.Number), 1, 32767));
}

void SetLifeTime(TVXObjParticle& obj, const TVXSetArgs& a)
{
    // LifeTime 0 is allowed and switches aging off, so particles then stay until deleted some
    // other way.
    obj.FLifeTime = int16_t(std::clamp(Round(a.Number), 0, 32767));
}

template<bool Vertical> TValueKind GetFreePlace(TVXObjParticle& obj, TVXGetArgs& out)
{
    out.Number = obj.FreePlace(Vertical);
    return TValueKind::Number;
}

void ReadNames(TVXObjParticle& obj, const QString& value) { EscTextToStrings(value, obj.FObjNames); }
void WriteNames(const TVXObjParticle& obj, QString& text)
{
    // All names go on one escaped line ended by a carriage return, the line separator of the
    // property text.
    text += QStringLiteral("ObjNames:") + StringsToEscText(obj.FObjNames) + QChar(13);
}

bool Overlap(const TRectF& a, const TRectF& b)
{
    // Strict comparisons: rectangles that only touch at an edge do not overlap.
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

} // namespace

TVXObjParticle::TVXObjParticle()
{
    FStyle = kind::Particle;
    FID = -1;
    macroUserName = QStringLiteral("OnBorn");
}

TVXObjParticle::~TVXObjParticle()
{
    // The particles stay in the scene; they only leave the program's count.
    SetCounted(0);
}

const TVXPropertyTable& TVXObjParticle::PropertyTable() const
{
    using K = TVXObjParticle;
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop(0, u"ObjNames").OnRead<ReadNames>().OnWriteLines<WriteNames>(),
        Prop<&K::FMax>(pcMaximum, u"Max").OnSet<SetMaximum>(),
        Prop<&K::FInterval>(pcInterval, u"Interval").OnSet<SetInterval>(),
        Prop<&K::FLifeTime>(pcLifeTime, u"LifeTime").OnSet<SetLifeTime>(),
        Prop<&K::FRegion>(0, u"Region"),
        Prop<&K::FFade>(pcFaded, u"Fade"),
        Prop<&K::FRegion, &TRectF::Left>(pcRegionLeft),
        Prop<&K::FRegion, &TRectF::Top>(pcRegionTop),
        Prop<&K::FRegion, &TRectF::Right>(pcRegionRight),
        Prop<&K::FRegion, &TRectF::Bottom>(pcRegionBottom),
        Prop(pcGetObjX).OnGet<GetFreePlace<false>>(),
        Prop(pcGetObjY).OnGet<GetFreePlace<true>>(),
    }, {
        pcRegionLeft, pcRegionTop, pcRegionRight, pcRegionBottom, pcMaximum, pcInterval, pcFaded, pcLifeTime,
        pcGetObjX, pcGetObjY,
    });
    return table;
}

void TVXObjParticle::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    FStyle = kind::Particle;
    FID = -1;
    macroUserName = QStringLiteral("OnBorn");
    if (const auto* emitter = dynamic_cast<const TVXObjParticle*>(&source))
        FObjNames = emitter->FObjNames;
    // A clone starts with no particles of its own: those of the source stay
    // the source's.
    FObjs.clear();
    // The counter starts at Interval (at least 1), so the clone's first birth is a full interval
    // away.
    FCount = std::max<int16_t>(FInterval, 1);
}

// ---- The particles ----

int32_t TVXObjParticle::LiveParticlesInAll() { return gLiveParticles.load(); }

void TVXObjParticle::SetCounted(int32_t n)
{
    // Only the difference since the last call is applied; with 3 counted, n = 5 adds 2, and a
    // repeated call with the same n changes nothing.
    gLiveParticles += n - FCounted;
    FCounted = n;
}

void TVXObjParticle::Prune()
{
    // Erases references whose object no longer resolves, then recounts from the list size.
    std::erase_if(FObjs, [](const TParticle& p) { return p.Obj.IsEmpty(); });
    SetCounted(int32_t(FObjs.size()));
}

std::vector<TVXObjBase*> TVXObjParticle::Particles() const
{
    std::vector<TVXObjBase*> list;
    for (const TParticle& p : FObjs) {
        if (TVXObjBase* obj = p.Obj.Get())
            list.push_back(obj);
    }
    return list;
}

// Counts only resolving references, which can be fewer than FObjs holds between prunes.
int32_t TVXObjParticle::ParticleCount() const { return int32_t(Particles().size()); }

void TVXObjParticle::ClearAll()
{
    if (!FParent)
        return;
    // A copy is walked so the loop stays valid even if deleting a particle changes FObjs.
    for (const TParticle& p : std::vector<TParticle>(FObjs)) {
        if (TVXObjBase* obj = p.Obj.Get())
            FParent->DeleteThis(obj);
    }
}

void TVXObjParticle::SetActive(bool value)
{
    const bool was = FActive;
    TVXObjBase::SetActive(value);
    // Switching on from off deletes particles left from earlier; switching off keeps them.
    if (FActive && !was)
        ClearAll();
}

void TVXObjParticle::SetVisible(bool value)
{
    TVXObjBase::SetVisible(value);
    for (TVXObjBase* obj : Particles()) {
        // A particle's visibility change may free the emitter itself; the weak self reference
        // detects that and stops the loop before any member is touched. Each particle is given the
        // emitter's FEnabled.
        const TVXObjRef self(this);
        obj->SetVisible(FEnabled);
        if (self.IsEmpty())
            return;
    }
}

void TVXObjParticle::BeforePlay()
{
    TVXObjBase::BeforePlay();
    // A new run starts a full interval from a birth and forgets earlier particles without deleting
    // them, with this emitter's share of the count set back to zero.
    FCount = FInterval;
    FObjs.clear();
    SetCounted(0);
}

void TVXObjParticle::ChangePosition(TPointF offset)
{
    TVXObjBase::ChangePosition(offset);
    // A locked emitter moves without its region; otherwise the region follows by the same offset.
    if (!FLocked)
        FRegion.Offset(offset.X, offset.Y);
}

// ---- Frames ----

void TVXObjParticle::Action(TVXDibContext& context)
{
    (void)context;
    // Pruned before the early returns, so the program's count stays current even while the emitter
    // is idle.
    Prune();
    if (FObjNames.isEmpty() || !FParent || !FActive || !FEnabled || FParent->Designing)
        return;
    // Aging; a particle marked for deletion waits for the scene.
    if (FLifeTime > 0) {
        const size_t n = FObjs.size();
        // Bounded by both n and the live size, in case deleting a particle shrinks FObjs during
        // the loop.
        for (size_t i = 0; i < n && i < FObjs.size(); ++i) {
            TVXObjBase* obj = FObjs[i].Obj.Get();
            if (!obj || obj->FWillDeleted)
                continue;
            // Life drops by one each frame. With Fade on, the last ten frames set transparency to
            // life × 10, from 90 at life 9 down to 0 at life 0.
            const int32_t life = --FObjs[i].Life;
            if (FFade && life < 10)
                obj->SetTransparent(int16_t(std::max(life, 0) * 10));
            // Deleted through the scene; FWillDeleted then makes later passes skip it until Prune
            // drops the reference.
            if (life <= 0)
                FParent->DeleteThis(obj);
        }
    }
    // With Interval 10, FCount runs from 10 down to 1 over nine frames without a birth, and Born
    // runs on the tenth.
    if (--FCount > 0)
        return;
    Born();
    FCount = std::max<int16_t>(FInterval, 1);
}

void TVXObjParticle::Born()
{
    const int32_t live = int32_t(FObjs.size());
    // The per-emitter Max stops births silently. FCapLogged is never cleared in this code, so each
    // emitter logs the program caps at most once.
    if (live >= FMax)
        return;
    if (live >= MaxLiveParticles || LiveParticlesInAll() >= MaxLiveParticlesInAll) {
        if (!FCapLogged) {
            FCapLogged = true;
            qCWarning(lcObjects).noquote() << QStringLiteral("particles of \"%1\": %2 live (%3 in the program); "
                                                             "no more are born")
                                                  .arg(FName)
                                                  .arg(live)
                                                  .arg(LiveParticlesInAll());
        }
        return;
    }
    platform::TRandom& random = platform::GlobalRandom();
    // A position is Left (or Top) plus the rounded width (or height) times a random fraction.
    const float w = float(Round(FRegion.Width()));
    const float h = float(Round(FRegion.Height()));
    const QString name = FObjNames[random.Random(int32_t(FObjNames.size()))];
    TVXObjBase* source = FParent->GetObjectName(name);
    std::unique_ptr<TVXObjBase> clone = FParent->CreateNewFrom(source);
    // When the picked name gives no clone, nothing is born and the scene's current object is
    // cleared.
    if (!clone) {
        FParent->CurrentObj.Reset();
        return;
    }
    clone->FParent = FParent;
    clone->SetObjName(source->FName + QStringLiteral("_particle"));
    const float x = float(FRegion.Left + w * random.RandomFloat());
    const float y = float(FRegion.Top + h * random.RandomFloat());
    // A non-finite coordinate, for example from an infinite region, falls back to 0.
    clone->Fx = std::isfinite(x) ? x : 0;
    clone->Fy = std::isfinite(y) ? y : 0;
    clone->UpdateLocalRect();
    // Waits in the scene's add queue, right above its source, until the next
    // action pass; scripts reach it already.
    TVXObjBase* particle = FParent->InsertObjectAbove(source, std::move(clone));
    // Showing and activating the particle can run scripts that delete it or this emitter, so both
    // weak references are checked before going on.
    const TVXObjRef ref(particle);
    const TVXObjRef self(this);
    particle->SetVisible(true);
    if (!ref.IsEmpty())
        particle->SetActive(true);
    if (ref.IsEmpty() || self.IsEmpty())
        return;
    particle->Initialize();
    // Recorded with the full LifeTime and counted, then made the current object so OnBorn and
    // GetObjX/GetObjY act on it.
    FObjs.push_back({ref, FLifeTime});
    SetCounted(int32_t(FObjs.size()));
    FParent->CurrentObj = particle;
    if (EventMacro(int32_t(TVXEventSlot::User))) {
        // The event values are zeroed before OnBorn runs.
        FParent->FEventValue1 = 0;
        FParent->FEventValue2 = 0;
        RunEvent(int32_t(TVXEventSlot::User), ecUser);
    }
}

// ---- Free places ----

int32_t TVXObjParticle::FreePlace(bool vertical)
{
    // Along x a probe is a column of the object's width as high as the scene,
    // along y a row of its height as wide as the scene.
    platform::TRandom& random = platform::GlobalRandom();
    const float low = vertical ? FRegion.Top : FRegion.Left;
    const float high = vertical ? FRegion.Bottom : FRegion.Right;
    const float range = float(Round(high - low));
    TVXObjBase* o = FParent ? FParent->CurrentObj.Get() : nullptr;
    // Without a current object, a random point in the region's span on that axis is returned.
    if (!o)
        return Round(low + range * random.RandomFloat());
    const float across = float(vertical ? FParent->Width() : FParent->Height());
    const float size = float(vertical ? o->FHeight : o->FWidth);
    // The search starts at the object's own position, so the object stays put when that spot is
    // free and inside the region.
    float at = vertical ? o->Fy : o->Fx;
    const std::vector<TVXObjBase*> particles = Particles();
    for (int32_t tries = 0; tries < MaxPlaceTries; ++tries) {
        const TRectF probe = vertical ? TRectF {0, at, across, at + size} : TRectF {at, 0, at + size, across};
        const bool taken = std::any_of(particles.begin(), particles.end(),
                                       [&](TVXObjBase* p) { return p != o && Overlap(p->ObjRect(), probe); });
        // For example, with Left 0, Right 100 and the object at x 150, the range check fails, so a
        // new x between 0 and 100 is drawn.
        if (!taken && at >= low && at <= high)
            break;
        at = float(low + range * random.RandomFloat());
    }
    // After MaxPlaceTries failed tries, the last draw is returned even if it is taken.
    return Round(at);
}

TVXKindInfo TVXObjParticle::KindInfo()
{
    return VXKinds::KindOf<TVXObjParticle>(kind::Particle, QStringLiteral("TVXObjParticle"),
                                           {.NoScenePicture = true});
}

} // namespace mirelo
