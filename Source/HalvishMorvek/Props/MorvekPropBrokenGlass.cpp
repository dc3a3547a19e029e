/*
 * Lays a short cracked-glass effect over the picture by driving a post-process material from an
 * actor's lifetime. The material is registered during static initialisation, its source headed by
 * uniforms generated from the parameter list. A spawner fills the actor's fields before spawning
 * finishes, BeginPlay turns them into a material instance on an unbound volume, and Tick feeds
 * that instance from the elapsed time and the camera. Tick also ends the actor's life, and EndPlay
 * removes the volume.
 */
#include "Props/MorvekPropBrokenGlass.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Core/Math/MathUtility.h"
#include "Framework/Components/PostProcessVolume.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Render/MaterialRegistry.h"

#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekPropBrokenGlass, CLASS_None)
{
    MORVEK_PROPERTY(Seconds);
    MORVEK_PROPERTY(Center);
    MORVEK_PROPERTY(SpreadShare);
    MORVEK_PROPERTY(ClearFromShare);
    MORVEK_PROPERTY(MaxSpread);
    MORVEK_PROPERTY(EdgeOnly);
    MORVEK_PROPERTY(Volume);
    MORVEK_PROPERTY(Glass);
}

namespace
{
// The shader's uniforms, one per parameter ("P_" + name), declared ahead of its source.
FString WithParameterUniforms(const FMaterialDefinition& D, const char* Source)
{
    FString Out;
    for (const FMaterialParameterInfo& P : D.Parameters)
    {
        const char* Type = P.Type == EMaterialParameterType::Scalar ? "float" : (P.Type == EMaterialParameterType::Vector ? "vec4" : "sampler2D");
        Out += Printf("uniform %s P_%s;\n", Type, P.Name.ToString().c_str());
    }
    return Out + Source;
}

// The glass: the picture cut into facets around Center (polar cells, finer toward the impact),
// each refracting the picture by its own small shift plus Drift, with dark crack lines and pale
// glints along the cells' borders. Spread is the reach in screen heights; EdgeOnly keeps only
// the band along the screen's edges. Amount fades the whole look, Lines the cracks alone.
const FMaterialRegistration BrokenGlassMaterial([] {
    FMaterialDefinition D;
    // MaterialPath in the header is this path with the object name appended after a dot, and
    // BeginPlay loads by it, so the two have to change together.
    D.Path = FName("/Game/MorvekDemo/Art/Tutorial/M_MorvekVoid_BrokenGlass");
    D.ShadingModel = EMaterialShadingModel::Unlit;
    D.PostProcessStage = EPostProcessStage::BeforeTonemapping;
    // Names here must match the P_ names in the source below. With Amount at 0 by default the
    // shader returns at once, so an instance shows nothing until Tick first raises it.
    D.Parameters = {
        FMaterialParameterInfo::Vector("Center", FLinearColor(0.5f, 0.5f, 0.0f, 0.0f)),
        FMaterialParameterInfo::Scalar("EdgeOnly", 0.0f),
        FMaterialParameterInfo::Scalar("Seed", 1.0f),
        FMaterialParameterInfo::Scalar("Spread", 0.0f),
        FMaterialParameterInfo::Scalar("Amount", 0.0f),
        FMaterialParameterInfo::Scalar("Lines", 1.0f),
        FMaterialParameterInfo::Vector("Drift", FLinearColor(0.0f, 0.0f, 0.0f, 0.0f)),
    };
    // Scaling V.x by the aspect ratio keeps the cracked area round. With Spread 1, Reach is 1.25:
    // full strength up to 1.0 screen heights from Center, gone at 1.25. In edge mode the same
    // Spread starts the band at 0.4 of the way from the middle to the border. The logarithm of the
    // radius makes cells grow outward, and its 0.03 keeps it finite at the centre. UV runs upward
    // while Drift is given y down, hence the minus on P_Drift.y.
    D.FragmentSource = WithParameterUniforms(D, R"(
float BG_Hash(vec2 P) { return fract(sin(dot(P, vec2(127.1, 311.7)) + P_Seed * 3.17) * 43758.547); }
vec2 BG_Hash2(vec2 P) { return vec2(BG_Hash(P), BG_Hash(P + vec2(17.3, 5.9))); }
// Distances to the nearest and second-nearest points of a jittered grid, and the nearest cell.
vec2 BG_Cells(vec2 P, out vec2 Cell)
{
    vec2 I = floor(P);
    vec2 F = P - I;
    float D1 = 64.0, D2 = 64.0;
    Cell = I;
    for (int Y = -1; Y <= 1; ++Y)
        for (int X = -1; X <= 1; ++X)
        {
            vec2 G = vec2(float(X), float(Y));
            vec2 O = G + BG_Hash2(I + G) * 0.9 + 0.05 - F;
            float D = dot(O, O);
            if (D < D1) { D2 = D1; D1 = D; Cell = I + G; }
            else if (D < D2) { D2 = D; }
        }
    return vec2(sqrt(D1), sqrt(D2));
}
void MaterialMain(inout FMaterialInputs M)
{
    float Amount = clamp(P_Amount, 0.0, 1.0);
    if (Amount <= 0.002)
        return;
    vec2 Size = vec2(textureSize(uSceneColor, 0));
    float Aspect = Size.x / max(Size.y, 1.0);
    vec2 S = vec2(M.UV.x, 1.0 - M.UV.y);   // screen fractions, y down
    vec2 V = vec2((S.x - P_Center.x) * Aspect, S.y - P_Center.y);
    float R = length(V);
    float Reach = max(P_Spread, 0.0) * 1.25;
    float Inside = 1.0 - smoothstep(Reach * 0.8, max(Reach, 1e-4), R);
    vec2 Box = abs(S - 0.5) * 2.0;
    float EdgeBand = smoothstep(1.0 - 0.6 * clamp(P_Spread, 0.0, 1.0), 1.0, max(Box.x, Box.y)) * step(0.001, P_Spread);
    float Mask = mix(Inside, EdgeBand, clamp(P_EdgeOnly, 0.0, 1.0)) * Amount;
    if (Mask <= 0.001)
        return;
    vec2 Polar = vec2(atan(V.y, V.x) * 2.4, log(R + 0.03) * 3.2);
    vec2 Cell;
    vec2 F = BG_Cells(Polar + vec2(P_Seed * 0.37, P_Seed * 0.11), Cell);
    float Border = F.y - F.x;   // 0 on a crack
    vec2 Shift = (BG_Hash2(Cell) - 0.5) * 0.018 + vec2(P_Drift.x, -P_Drift.y);
    vec3 C = SceneColor(M.UV + Shift * Mask) * (1.0 + (BG_Hash(Cell + vec2(3.1, 1.7)) - 0.5) * 0.18);
    float Line = (1.0 - smoothstep(0.0, 0.07, Border)) * clamp(P_Lines, 0.0, 1.0);
    C = mix(C, vec3(0.05, 0.04, 0.09), Line * 0.6);
    C += vec3(0.75, 0.8, 1.0) * Line * 0.45 * (1.0 - smoothstep(0.0, 0.025, Border));
    M.Emissive = mix(M.Emissive, C, Mask);
}
)");
    return D;
});

float Smooth(float X)
{
    // Does not clamp: X must already be within 0..1, as Tick ensures. An input of 1.5 would fall
    // back to 0.
    return X * X * (3.0f - 2.0f * X);
}
}

AMorvekPropBrokenGlass::AMorvekPropBrokenGlass()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.bStartWithTickEnabled = true;
}

AMorvekPropBrokenGlass* AMorvekPropBrokenGlass::SpawnGlass(const UObject* WorldContext, float InSeconds, FVector2D InCenter,
                                                           float Spread)
{
    UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    if (!World)
        return nullptr;
    // Deferred, because BeginPlay copies Center to the material a single time; a value set after
    // FinishSpawning might not reach the screen.
    AMorvekPropBrokenGlass* Prop = World->SpawnActorDeferred<AMorvekPropBrokenGlass>(StaticClass(), FTransform::Identity);
    if (!Prop)
        return nullptr;
    Prop->Seconds = std::max(InSeconds, 0.1f);
    Prop->Center = InCenter;
    Prop->MaxSpread = FMath::Clamp(Spread, 0.02f, 1.0f);
    Prop->FinishSpawning(FTransform::Identity);
    return Prop;
}

AMorvekPropBrokenGlass* AMorvekPropBrokenGlass::SpawnEdgeGlass(const UObject* WorldContext, float InSeconds, float Spread)
{
    const float U1 = float(FMath::Rand15()) / 32767.0f;
    const float U2 = float(FMath::Rand15()) / 32767.0f;
    // With U1 and U2 in 0..1, X lands in 0.42..0.58 and Y in 0.44..0.56.
    const FVector2D Near(0.5 + U2 * 0.16 - 0.08, 0.5 + U1 * 0.12 - 0.06);
    AMorvekPropBrokenGlass* Prop = SpawnGlass(WorldContext, InSeconds, Near, FMath::Clamp(Spread / 0.42f, 0.05f, 1.0f));
    if (Prop)
        Prop->SetEdgeOnly();
    return Prop;
}

void AMorvekPropBrokenGlass::SetEdgeOnly()
{
    // The field serves a material that BeginPlay has yet to create, the direct write one that
    // already exists. SpawnEdgeGlass calls this after spawning has finished, so it may need the
    // second.
    EdgeOnly = 1.0f;
    if (Glass)
        Glass->SetScalarParameterValue("EdgeOnly", 1.0f);
}

void AMorvekPropBrokenGlass::BeginPlay()
{
    Super::BeginPlay();   // the prop's begin-play applies its visual slot
    if (UMaterialInterface* Parent = LoadObject<UMaterialInterface>(nullptr, MaterialPath))
        Glass = UMaterialInstanceDynamic::Create(Parent, this);
    if (Glass && GetWorld())
        Volume = GetWorld()->SpawnActor<APostProcessVolume>();
    // The volume is spawned only if Glass exists, so this one test covers both failures and Glass
    // can be used freely below.
    if (!Volume)
    {
        Destroy();
        return;
    }
    Glass->SetVectorParameterValue("Center", FLinearColor(float(Center.X), float(Center.Y), 0.0f, 0.0f));
    Glass->SetScalarParameterValue("EdgeOnly", EdgeOnly);
    // The seed runs from 1 to about 60.
    Glass->SetScalarParameterValue("Seed", 1.0f + 0.001800592f * float(FMath::Rand15()));   // a new pattern each time

    Volume->bUnbound = true;
    Volume->Priority = 50.0f;
    const std::shared_ptr<FMaterialInstance>& Instance = Glass->GetRenderInstance();
    // Reuses an entry that already holds this material, so it is not listed twice. The weight
    // stays at 1; fading is done through Amount.
    bool bFound = false;
    for (FWeightedBlendable& Blendable : Volume->Settings.WeightedBlendables)
        if (Blendable.Material == Instance)
        {
            Blendable.Weight = 1.0f;
            bFound = true;
        }
    if (!bFound)
        Volume->Settings.WeightedBlendables.push_back({Instance, 1.0f});
}

void AMorvekPropBrokenGlass::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (!Glass)
        return;
    Elapsed += DeltaSeconds;
    const float T = Elapsed / std::max(Seconds, 0.1f);
    if (T >= 1.0f)
    {
        Destroy();
        return;
    }
    // With the default 1.1 s life, spreading is complete after 0.176 s and clearing starts at 0.66
    // s. At T = 0.8, Clear is 0.2 / 0.4 = 0.5, so Amount and Lines are both 0.5; as the two
    // multiply in the shader, the cracks fade sooner than the facets.
    const float Spread = FMath::Clamp(T / std::max(SpreadShare, 0.01f), 0.0f, 1.0f);
    const float Clear = FMath::Clamp((T - ClearFromShare) / std::max(1.0f - ClearFromShare, 0.01f), 0.0f, 1.0f);
    Amount = (1.0f - Smooth(Clear)) * Smooth(Spread);
    Glass->SetScalarParameterValue("Spread", Spread * MaxSpread);
    Glass->SetScalarParameterValue("Amount", Amount);
    Glass->SetScalarParameterValue("Lines", 1.0f - Clear);

    UWorld* World = GetWorld();
    APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
    APlayerCameraManager* Camera = Controller ? Controller->GetPlayerCameraManager() : nullptr;
    if (!Camera)
        return;
    const FRotator R = Camera->GetCameraRotation();
    if (!bHasBaseRotation)
    {
        BaseRotation = R;
        bHasBaseRotation = true;
    }
    // The shards lag a little behind camera turns, as glass in front of the lens would.
    const float DYaw = FMath::Clamp(float(FRotator::NormalizeAxis(R.Yaw - BaseRotation.Yaw)), -25.0f, 25.0f);
    // Normalizing keeps a turn across the ±180 seam small: 179 to -179 counts as 2 degrees. The 25
    // degree limit caps this part of the drift at 0.0875 of the screen.
    const float DPitch = FMath::Clamp(float(FRotator::NormalizeAxis(R.Pitch - BaseRotation.Pitch)), -25.0f, 25.0f);
    // Falls with the square of the remaining life: 0.012 at the start, 0.003 halfway through.
    const float Jitter = (1.0f - T) * (1.0f - T) * 0.012f;
    Glass->SetVectorParameterValue("Drift", FLinearColor(std::sin(41.0f * Elapsed) * Jitter + DYaw * 0.0035f,
                                                         std::cos(33.0f * Elapsed) * Jitter - DPitch * 0.0035f, 0.0f, 0.0f));
}

void AMorvekPropBrokenGlass::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // Done here rather than beside the Destroy calls so that it covers other ways of ending play
    // too; an unbound volume left behind would keep the glass on screen.
    if (Volume)
    {
        Volume->Destroy();
        Volume = nullptr;
    }
    Super::EndPlay(EndPlayReason);
}
