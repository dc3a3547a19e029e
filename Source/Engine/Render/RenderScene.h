#pragma once
// FRenderScene: what a world shows, as descriptions the renderer reads each frame. Components add
// a description and keep the handle; they update it when they change and remove it at EndPlay.
// All of it is plain CPU state shared by every back end: the null back end draws nothing but the
// scene (and each frame's FRenderFrameRecord) can be inspected in full.
// Units: centimetres, degrees, world space left-handed Z up. Colours are linear.
// Game thread only.

#include "Core/CoreTypes.h"
#include "Core/Math/Color.h"
#include "Core/Math/LinearColor.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "Core/Math/Vector3f.h"
#include "Render/MeshData.h"
#include "Render/PostProcessSettings.h"
#include "Render/RenderHandles.h"
#include "Render/RenderSlotTable.h"
#include "Render/SceneView.h"

#include <memory>
#include <span>
#include <vector>

class FMaterialInstance;

enum class EPrimitiveKind : uint8
{
    StaticMesh,      // Mesh drawn once at LocalToWorld
    InstancedMesh,   // Mesh drawn once per instance (instance transform, then LocalToWorld)
    DynamicMesh,     // the primitive's own mesh: topology set once, positions/colours per frame
    SkinnedMesh,     // Mesh (with Skin) moved by the primitive's bone palette, then LocalToWorld
};

// Bones a skinned primitive's palette can hold (the shaders' uniform array).
inline constexpr int32 MaxSkinBones = 64;

struct FPrimitiveDesc
{
    EPrimitiveKind Kind = EPrimitiveKind::StaticMesh;
    std::shared_ptr<const FMeshData> Mesh;
    FMatrix LocalToWorld = FMatrix::Identity;
    // Per material slot; a missing or null entry draws the default material.
    std::vector<std::shared_ptr<FMaterialInstance>> Materials;
    // Drawn a second time over the mesh (a rim or glow pass), translucent.
    std::shared_ptr<FMaterialInstance> OverlayMaterial;

    bool bVisible = true;             // the component resolves visible and hidden-in-game into this
    bool bRenderInMainPass = true;
    bool bRenderInDepthPass = true;
    bool bCastShadow = true;
    bool bCastHiddenShadow = false;   // casts a shadow even while not visible
    bool bRenderCustomDepth = false;
    uint8 CustomDepthStencilValue = 0;
    // In custom depth only to hide what lies behind it (its readers take its depth and stencil for
    // nothing there): left out of custom depth wherever nothing else in it can lie behind it.
    bool bCustomDepthOnlyHides = false;
    // Pixel art shown at its own pixels: drawn at full size where the scene is drawn at a post
    // material's cell size (see FRenderFrameRecord::PostWidth).
    bool bNativePixels = false;
    bool bVisibleInSceneCaptureOnly = false;
    bool bHiddenInSceneCapture = false;
    bool bOwnerNoSee = false;
    bool bOnlyOwnerSee = false;
    uint64 OwnerId = 0;
    int32 TranslucencySortPriority = 0;   // translucent draws go in ascending priority, then far to near
    uint8 LightingChannels = 0x1;         // bit i: lighting channel i (0..2)
    float BoundsScale = 1.0f;
    // A world sphere holding every vertex the material's vertex stage can place (a bending arm):
    // culling and light picks use it instead of the mesh bounds times BoundsScale. Single meshes only.
    bool bDrawSphere = false;
    FVector DrawSphereCentre = FVector::ZeroVector;
    double DrawSphereRadius = 0.0;
};

// One instance of an instanced mesh: a transform relative to the primitive plus six floats the
// material reads as CustomData[0..5]. An instance with a zero scale is parked: not drawn.
struct FMeshInstance
{
    FMatrix Transform = FMatrix::Identity;
    float CustomData[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
};

enum class ELightType : uint8 { Directional, Point, Spot };

struct FLightDesc
{
    ELightType Type = ELightType::Point;
    FVector Location = FVector(0.0, 0.0, 0.0);
    FVector Direction = FVector(1.0, 0.0, 0.0);   // where the light shines (directional, spot)
    FLinearColor Color = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Point/spot: candelas. Directional: lux. Without inverse-square falloff: a unitless brightness.
    float Intensity = 8.0f;
    float AttenuationRadius = 1000.0f;
    float SourceRadius = 0.0f;
    float InnerConeAngle = 0.0f;    // degrees, spot only
    float OuterConeAngle = 44.0f;   // degrees, spot only
    bool bUseInverseSquaredFalloff = true;
    float LightFalloffExponent = 8.0f;   // used without inverse-square falloff
    bool bCastShadows = true;
    bool bVisible = true;
    bool bAtmosphereSunLight = false;    // directional: lights the sky gradient
    uint8 LightingChannels = 0x1;
};

// Exponential height fog. Density and falloff are per kilometre-ish engine units (the values
// are divided by 1000 per centimetre), as the fog component exposes them.
struct FHeightFogDesc
{
    bool bEnabled = false;
    float FogHeight = 0.0f;   // world Z of the fog's reference height
    float FogDensity = 0.02f;
    float FogHeightFalloff = 0.2f;
    FLinearColor FogInscatteringColor = FLinearColor(0.447f, 0.639f, 1.0f, 1.0f);
    float FogMaxOpacity = 1.0f;
    float StartDistance = 0.0f;
    float FogCutoffDistance = 0.0f;   // 0: none; beyond it no fog
    FLinearColor DirectionalInscatteringColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    float DirectionalInscatteringExponent = 4.0f;
};

// Sky and ambient light: a gradient behind everything and a hemisphere ambient term.
struct FSkyDesc
{
    bool bSkyAtmosphere = false;   // draw the gradient sky (lit by the atmosphere sun)
    FLinearColor ZenithColor = FLinearColor(0.1f, 0.25f, 0.6f, 1.0f);
    FLinearColor HorizonColor = FLinearColor(0.6f, 0.7f, 0.85f, 1.0f);
    FLinearColor BackgroundColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);   // without the sky
    bool bSkyLight = false;        // ambient from the sky
    float SkyLightIntensity = 1.0f;
    FLinearColor SkyLightColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    FLinearColor LowerHemisphereColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    uint32 CaptureCount = 0;       // how many times the sky light was (re)captured
};

struct FPostProcessVolumeDesc
{
    FPostProcessSettings Settings;
    float Priority = 0.0f;
    float BlendWeight = 1.0f;
    bool bUnbound = true;   // only unbound volumes apply (the scene has no volume shapes)
    bool bEnabled = true;
};

struct FSceneCaptureDesc
{
    FSceneView View;            // location, rotation, FOV or custom projection, hidden primitives
    FTextureHandle Target;      // a render target from FTextureRegistry::CreateRenderTarget
    bool bCaptureEveryFrame = false;
};

// A primitive as the scene holds it; back ends read these.
struct FPrimitiveSceneInfo
{
    FPrimitiveDesc Desc;
    std::vector<FMeshInstance> Instances;   // InstancedMesh
    std::shared_ptr<FMeshData> DynamicMesh; // DynamicMesh (Desc.Mesh points at it too)
    // SkinnedMesh: per bone, reference-pose mesh space to posed mesh space (row vectors); an
    // empty palette draws the reference pose.
    std::vector<FMatrix> BonePalette;
    uint32 Revision = 1;          // any change
    uint32 InstanceRevision = 1;  // instances changed
    uint32 VertexRevision = 1;    // dynamic positions/colours changed
    uint32 TopologyRevision = 1;  // dynamic mesh replaced
    uint32 PaletteRevision = 1;   // bone palette changed
};

class FRenderScene
{
public:
    // ---- Primitives ----------------------------------------------------------------------------
    FPrimitiveHandle AddPrimitive(const FPrimitiveDesc& Desc);
    // Replaces the description (instances and dynamic vertex data are kept).
    bool UpdatePrimitive(FPrimitiveHandle Handle, const FPrimitiveDesc& Desc);
    bool SetPrimitiveTransform(FPrimitiveHandle Handle, const FMatrix& LocalToWorld);
    bool SetPrimitiveVisibility(FPrimitiveHandle Handle, bool bVisible);
    bool SetPrimitiveMaterial(FPrimitiveHandle Handle, int32 Slot, std::shared_ptr<FMaterialInstance> Material);
    bool RemovePrimitive(FPrimitiveHandle Handle);
    [[nodiscard]] const FPrimitiveSceneInfo* FindPrimitive(FPrimitiveHandle Handle) const;
    [[nodiscard]] int32 GetNumPrimitives() const { return Primitives.Num(); }

    // Instanced meshes (batch updates). Out-of-range indices are ignored (logged).
    bool SetInstances(FPrimitiveHandle Handle, std::vector<FMeshInstance> Instances);
    // Resizes the instance list to Count and returns it for the caller to fill in place (marks it
    // changed); empty for an unknown handle. Keeps the storage, so a per-frame resend allocates nothing.
    [[nodiscard]] std::span<FMeshInstance> EditInstances(FPrimitiveHandle Handle, int32 Count);
    // Instances StartIndex .. StartIndex + Count - 1 for the caller to rewrite in place (marks them
    // changed); empty for an unknown handle or a range past the end (logged).
    [[nodiscard]] std::span<FMeshInstance> EditInstanceRange(FPrimitiveHandle Handle, int32 StartIndex, int32 Count);
    bool UpdateInstanceTransforms(FPrimitiveHandle Handle, int32 StartIndex, std::span<const FMatrix> Transforms);
    bool SetInstanceCustomData(FPrimitiveHandle Handle, int32 Index, std::span<const float> Values);
    [[nodiscard]] int32 GetNumInstances(FPrimitiveHandle Handle) const;

    // Dynamic meshes: the topology (indices, UVs, sections, slot names) once, then per-frame
    // positions and colours of the same vertex count. Normals are recomputed from the triangles.
    bool SetDynamicMesh(FPrimitiveHandle Handle, FMeshData Mesh);
    bool UpdateDynamicMeshVertices(FPrimitiveHandle Handle, std::span<const FVector3f> Positions,
                                   std::span<const FColor> Colors = {});

    // Skinned meshes: the bone palette of this frame (at most MaxSkinBones; more are dropped,
    // logged). Keeps the storage, so a per-frame resend allocates nothing.
    bool SetBonePalette(FPrimitiveHandle Handle, std::span<const FMatrix> Palette);

    // ---- Lights --------------------------------------------------------------------------------
    FLightHandle AddLight(const FLightDesc& Desc);
    bool UpdateLight(FLightHandle Handle, const FLightDesc& Desc);
    bool RemoveLight(FLightHandle Handle);
    [[nodiscard]] const FLightDesc* FindLight(FLightHandle Handle) const;
    [[nodiscard]] int32 GetNumLights() const { return Lights.Num(); }

    // ---- Look ----------------------------------------------------------------------------------
    void SetHeightFog(const FHeightFogDesc& Desc) { HeightFog = Desc; }
    [[nodiscard]] const FHeightFogDesc& GetHeightFog() const { return HeightFog; }
    void SetSky(const FSkyDesc& Desc) { Sky = Desc; }
    [[nodiscard]] const FSkyDesc& GetSky() const { return Sky; }

    FPostProcessVolumeHandle AddPostProcessVolume(const FPostProcessVolumeDesc& Desc);
    bool UpdatePostProcessVolume(FPostProcessVolumeHandle Handle, const FPostProcessVolumeDesc& Desc);
    bool RemovePostProcessVolume(FPostProcessVolumeHandle Handle);
    [[nodiscard]] const FPostProcessVolumeDesc* FindPostProcessVolume(FPostProcessVolumeHandle Handle) const;
    // Volumes (ascending priority), then the view's own settings at its weight.
    [[nodiscard]] FFinalPostProcessSettings ResolvePostProcess(const FSceneView& View) const;

    // ---- Scene captures ------------------------------------------------------------------------
    FSceneCaptureHandle AddSceneCapture(const FSceneCaptureDesc& Desc);
    bool UpdateSceneCapture(FSceneCaptureHandle Handle, const FSceneCaptureDesc& Desc);
    bool RemoveSceneCapture(FSceneCaptureHandle Handle);
    // Renders the capture into its target during the next frame, before the main view.
    bool RequestCapture(FSceneCaptureHandle Handle);
    [[nodiscard]] const FSceneCaptureDesc* FindSceneCapture(FSceneCaptureHandle Handle) const;
    // For the renderer: captures due this frame (requested or every-frame); clears the requests.
    [[nodiscard]] std::vector<FSceneCaptureHandle> TakeDueCaptures();

    // Removes everything (a map change).
    void Clear();

    // ---- For back ends -------------------------------------------------------------------------
    [[nodiscard]] const TRenderSlotTable<FPrimitiveHandle, FPrimitiveSceneInfo>& GetPrimitives() const { return Primitives; }
    [[nodiscard]] const TRenderSlotTable<FLightHandle, FLightDesc>& GetLights() const { return Lights; }

private:
    struct FCaptureEntry
    {
        FSceneCaptureDesc Desc;
        bool bRequested = false;
    };
    TRenderSlotTable<FPrimitiveHandle, FPrimitiveSceneInfo> Primitives;
    TRenderSlotTable<FLightHandle, FLightDesc> Lights;
    TRenderSlotTable<FPostProcessVolumeHandle, FPostProcessVolumeDesc> Volumes;
    TRenderSlotTable<FSceneCaptureHandle, FCaptureEntry> Captures;
    FHeightFogDesc HeightFog;
    FSkyDesc Sky;
};
