#pragma once
// AMorvekCreditsHyper: five huge wire-and-glass objects far from the credits path, shadows in 3D
// of four-dimensional shapes that turn slowly in four dimensions, hidden while the credits are
// seen in the side view and faded in as the view opens into 3D. One dynamic mesh per object,
// written in full once at Setup, then only moved and recoloured each frame, and only while it
// can be seen. Lengths in cm; the objects' clock runs Speed time units a second.

#include "Credits/MorvekHyperObject.h"

#include "Framework/Actor.h"

#include <vector>

struct FMeshData;
class UDynamicMeshComponent;
class UMaterialInstanceDynamic;
class USceneComponent;

class AMorvekCreditsHyper : public AActor
{
    MORVEK_CLASS(AMorvekCreditsHyper, AActor)
public:
    AMorvekCreditsHyper();

    static constexpr const TCHAR* MaterialPath = TEXT("/Game/MorvekDemo/Art/Credits/M_MorvekCredits_Hyper.M_MorvekCredits_Hyper");

    // ---- Reflected ----
    std::vector<FMorvekHyperObject> Objects;   // the constructor's five
    float Speed = 1.0f;
    float Intensity = 0.7f;                     // the material's "Intensity"
    float EyeW = 1.55f;                         // at least 1.3 is used
    float ShowFrom = 0.5f;                      // shift blend where the fade-in begins
    float MinEdgeCells = 1.5f;
    TObjectPtr<USceneComponent> Root;
    std::vector<TObjectPtr<UDynamicMeshComponent>> Meshes;
    TObjectPtr<UMaterialInstanceDynamic> Material;

    // ---- Run-time ----
    std::vector<FMorvekHyperEntry> Entries;
    float Time = 0.0f;
    float Reveal = 0.0f;                        // 0..1
    int32 TriangleCount = 0;
    float UpdateSeconds = 0.0f;                 // wall clock spent rewriting in the last frame
    int32 UpdatedCount = 0;

    // Places and builds the meshes at Origin with the credits length L, once; nothing without the
    // material (one warning).
    void Setup(const FVector& Origin, float Length);
    [[nodiscard]] bool IsSetUp() const { return bSetUp; }
    // Writes object Index into Mesh (in full, or only its positions and colours); the vertices written.
    int32 BuildObjectMesh(int32 Index, FMeshData& Mesh, bool bFull, const FMorvekHyperView& View) const;
    // Rewrites every object that View can see (all of them when bAll); the number rewritten.
    int32 UpdateMeshes(const FMorvekHyperView& View, float FieldOfViewDegrees, const FVector& Forward, bool bAll = false);
    // The fade-in for a shift blend: the smoothstep of its share above ShowFrom.
    [[nodiscard]] float RevealForBlend(float ShiftBlend) const;

    void Tick(float DeltaSeconds) override;

private:
    bool bSetUp = false;
};
