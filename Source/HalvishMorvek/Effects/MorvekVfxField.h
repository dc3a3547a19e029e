#pragma once
// AMorvekVfxField: the one effects actor of a world. Every spark, puff, ring, streak, glow and
// shadow is an instance of one flat quad in one of two instanced components: GlowInstances (the
// glowing material, sort priority 20) and SoftInstances (the soft translucent one, priority 10,
// behind the glow). Effects never make components or materials: they hand FMorvekVfxParticle
// records in as particles (kept, simulated until their lifetime ends; at most 4000) or as frame
// quads (drawn in the current frame only, with their start size and colour; at most 2000).
// The field also keeps the afterimages (ghosts: frozen rim-lit copies of an actor's meshes).
//
// The actor's own tick is off: the effects director calls TickField once a frame, after the
// effects of its tick were added; records added later are drawn in the next frame. Full lists and
// a muted field drop new records silently. Game thread only.

#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "Effects/MorvekVfxParticle.h"

#include <vector>

class UInstancedStaticMeshComponent;
class UMaterialInstanceDynamic;
class UMaterialInterface;
class UMeshComponent;
class UStaticMesh;

// One afterimage: the copies made for it and their fading material.
struct FMorvekVfxGhost
{
    MORVEK_STRUCT(FMorvekVfxGhost)

    std::vector<TObjectPtr<UMeshComponent>> Meshes;                 // owned by the field
    TObjectPtr<UMaterialInstanceDynamic> Material;                  // rim material of every copy
    std::vector<TObjectPtr<UMaterialInstanceDynamic>> SpriteMaterials;
    float SpriteFade = 1.0f;  // "Fade" of the sprite copies at birth
    float Age = 0.0f;
    float Lifetime = 0.02f;   // at least 0.02 s
    float Opacity = 1.0f;     // "Opacity" of the rim material at birth
};

// Quads of one component for one frame: a transform each and six custom floats each
// (red, green, blue, alpha, shape code, softness).
struct FMorvekVfxInstanceLists
{
    std::vector<FTransform> Transforms;
    std::vector<float> Customs;

    [[nodiscard]] int32 Num() const { return int32(Transforms.size()); }
    void Reset()
    {
        Transforms.clear();
        Customs.clear();
    }
};

// What every quad of a frame shares, worked out once from the view (the same values the view's
// own functions give).
struct FMorvekVfxFrameAxes
{
    explicit FMorvekVfxFrameAxes(const FMorvekVfxView& View);

    FVector Forward;
    FVector Right;
    FVector Up;
    FQuat CameraFacing;   // the rotation of a quad facing the camera
};

// What SyncInstances does to a component that holds K instances when N quads are due.
struct FMorvekVfxSyncPlan
{
    bool bUnchanged = false;  // nothing at all is touched
    bool bClear = false;      // every instance is removed first
    int32 Add = 0;            // parked instances added
    int32 Count = 0;          // instances afterwards (the first max(need, last count) are rewritten)
};

class AMorvekVfxField : public AActor
{
    MORVEK_CLASS(AMorvekVfxField, AActor)
public:
    static constexpr int32 MaxParticles = 4000;
    static constexpr int32 MaxFrameQuads = 2000;
    static constexpr int32 MaxGhosts = 24;
    static constexpr int32 CustomFloats = 6;
    static constexpr const char* GlowMaterialPath = "/Game/MorvekDemo/Art/VFX/M_MorvekVfx_Glow.M_MorvekVfx_Glow";
    static constexpr const char* SoftMaterialPath = "/Game/MorvekDemo/Art/VFX/M_MorvekVfx_Soft.M_MorvekVfx_Soft";
    static constexpr const char* GhostMaterialPath = "/Game/MorvekDemo/Art/VFX/M_MorvekVfx_Ghost.M_MorvekVfx_Ghost";
    static constexpr const char* QuadMeshPath = "/Engine/BasicShapes/Plane.Plane";

    AMorvekVfxField();

    // Loads the glow and soft materials into dynamic instances on their components and the ghost
    // material itself; one that fails leaves its property null.
    void BeginPlay() override;
    [[nodiscard]] bool HasMaterials() const;

    void AddParticle(const FMorvekVfxParticle& Particle);
    void AddFrameQuad(const FMorvekVfxParticle& Quad);
    // Frame quads from index From on that can be seen: some colour at some opacity, some size.
    [[nodiscard]] int32 CountVisibleFrameQuads(size_t From) const;
    // Glow strength, simulation, instances of both components, then the ghosts' fade.
    void TickField(float DeltaSeconds, const FMorvekVfxView& View);

    // ---- Steps of TickField (static where they need no actor, so they can be checked alone) ----
    // One simulation step; false when the particle's life is over (it is to be removed).
    static bool StepParticle(FMorvekVfxParticle& Particle, float DeltaSeconds);
    // The same with the drag's velocity factor for this step, exp(−Drag × DeltaSeconds), given.
    static bool StepParticle(FMorvekVfxParticle& Particle, float DeltaSeconds, double DragFactor);
    // Steps every particle, last to first; a dead one is replaced by the last of the list.
    void SimulateParticles(float DeltaSeconds);
    // The quads of one record (none, one, or a glow quad plus its soft halo).
    static void EmitQuad(const FMorvekVfxParticle& Record, bool bParticle, const FMorvekVfxView& View,
                         FMorvekVfxInstanceLists& Glow, FMorvekVfxInstanceLists& Soft);
    static void EmitQuad(const FMorvekVfxParticle& Record, bool bParticle, const FMorvekVfxView& View,
                         const FMorvekVfxFrameAxes& Axes, FMorvekVfxInstanceLists& Glow, FMorvekVfxInstanceLists& Soft);
    // The quad's world transform at P, Width × Height cm, oriented by the record's facing.
    static FTransform MakeQuadTransform(const FMorvekVfxParticle& Record, const FVector& P, double Width, double Height,
                                        const FMorvekVfxView& View);
    static FTransform MakeQuadTransform(const FMorvekVfxParticle& Record, const FVector& P, double Width, double Height,
                                        const FMorvekVfxView& View, const FMorvekVfxFrameAxes& Axes);
    static void AppendInstance(FMorvekVfxInstanceLists& Lists, const FTransform& Transform, float R, float G, float B,
                               float A, EMorvekVfxShape Shape, float Softness);
    // The pool rule: spare instances are parked at scale 0 and reused; the pool is rebuilt only
    // when it holds more than twice the need plus 256.
    [[nodiscard]] static FMorvekVfxSyncPlan PlanSync(int32 Need, int32 Have, int32 LastCount);
    // Lists are padded with the parking transforms and zero floats in place. Used when a component
    // has no render scene; otherwise the quads are written straight into the scene's instances
    // under the same rule.
    void SyncInstances(UInstancedStaticMeshComponent* Component, FMorvekVfxInstanceLists& Lists, int32& LastCount);

    // ---- Afterimages ----
    // A ghost of Source's visible meshes with the rim material (Color, Intensity, Opacity), fading
    // over Seconds (at least 0.02). Nothing without Source or GhostMaterial, with 24 ghosts alive,
    // while muted, or when Source has nothing to copy.
    void AddGhost(AActor* Source, const FLinearColor& Color, float Seconds, float Intensity, float Opacity);
    void AttachGhostMesh(FMorvekVfxGhost& Ghost, UMeshComponent* Copy, const FTransform& WorldTransform);
    void TickGhosts(float DeltaSeconds);

    // ---- Reflected ----
    TObjectPtr<UInstancedStaticMeshComponent> GlowInstances;
    TObjectPtr<UInstancedStaticMeshComponent> SoftInstances;
    TObjectPtr<UStaticMesh> QuadMesh;
    TObjectPtr<UMaterialInstanceDynamic> GlowMaterial;
    TObjectPtr<UMaterialInstanceDynamic> SoftMaterial;
    TObjectPtr<UMaterialInterface> GhostMaterial;
    std::vector<FMorvekVfxGhost> Ghosts;

    // ---- Run-time state ----
    // Set by the director around effects that must not draw in this view (and restored after).
    bool bMuted = false;
    int32 LastGlowCount = 0;
    int32 LastSoftCount = 0;
    std::vector<FMorvekVfxParticle> Particles;
    std::vector<FMorvekVfxParticle> FrameQuads;

private:
    UInstancedStaticMeshComponent* CreateQuadComponent(FName Name, int32 SortPriority);
    // EmitQuad into any sink with Add(Transform, R, G, B, A, Shape, Softness): the lists, or a
    // component's instances in its render scene.
    template <typename FSink>
    static void EmitQuadInto(const FMorvekVfxParticle& Record, bool bParticle, const FMorvekVfxView& View,
                             const FMorvekVfxFrameAxes& Axes, FSink& Glow, FSink& Soft);

    FMorvekVfxInstanceLists GlowLists;
    FMorvekVfxInstanceLists SoftLists;
};
