/*
 * Assembles a mirror out of components when play begins, then keeps its picture current from Tick.
 * BuildMirror makes the glass pivot first, because the glass, the hit zone and the cracks are
 * attached to it, and connects capture, render target and glass material into one chain. After
 * that each tick first updates what the capture must leave out and then decides whether a new
 * picture is worth rendering; a skipped tick leaves the last picture on the glass.
 * GetGlassTransform is the shared frame: the eye is taken into it, mirrored there and handed to
 * the projection. Sword hits run apart from this and only unhide cracks built earlier, play a cue
 * and notify listeners.
 */
#include "Props/MorvekPropMirror.h"

#include "Audio/MorvekAudio.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Assets/ConstructorHelpers.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Core/Math/MathUtility.h"
#include "Core/Math/RotationMatrix.h"
#include "Framework/Components/BoxComponent.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/SceneCaptureComponent2D.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/Components/TextRenderComponent.h"
#include "Framework/Components/TextureRenderTarget2D.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double Pi = 3.14159265358979323846;
constexpr float HideCheckSeconds = 0.5f;
constexpr float NearestCaptureCm = 4.0f;   // a camera closer to the glass plane sees no reflection
const FLinearColor BackingColor(0.05f, 0.035f, 0.025f, 1.0f);
const FLinearColor CrackColor(1.0f, 1.0f, 1.0f, 1.0f);

// One crack line radiating from the struck point, in the glass plane.
struct FCrackLine
{
    float AngleDegrees;   // from +Y toward +Z
    float From, To;       // cm from the struck point
    int32 Stage;
};
// Five of the stage 1 lines start at the struck point itself and the sixth lies farther out, from
// 46 to 74 cm. The stage 2 lines start 20 to 34 cm out and run to 120 cm or more, so the second
// stage widens the first instead of covering it.
constexpr FCrackLine CrackLines[] = {
    {18, 0, 46, 1},   {96, 0, 58, 1},    {158, 0, 40, 1},   {222, 0, 52, 1},   {291, 0, 44, 1},  {62, 46, 74, 1},
    {40, 20, 150, 2}, {128, 30, 140, 2}, {190, 34, 120, 2}, {255, 30, 150, 2}, {330, 26, 130, 2},
};

APlayerController* FirstPlayer(const UWorld* World)
{
    return World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
}
}

MORVEK_IMPLEMENT_CLASS(AMorvekPropMirror, CLASS_None)
{
    MORVEK_PROPERTY(GlassWidth);
    MORVEK_PROPERTY(GlassHeight);
    MORVEK_PROPERTY(GlassBottom);
    MORVEK_PROPERTY(FrameThickness);
    MORVEK_PROPERTY(FrameColor);
    MORVEK_PROPERTY(bArchedTop);
    MORVEK_PROPERTY(bOnFeet);
    MORVEK_PROPERTY(FootReach);
    MORVEK_PROPERTY(FrameTexture);
    MORVEK_PROPERTY(FrameTextureTile);
    MORVEK_PROPERTY(FrameRoughness);
    MORVEK_PROPERTY(GlassOrigin);
    MORVEK_PROPERTY(GlassLeanDegrees);
    MORVEK_PROPERTY(SignSlot);
    MORVEK_PROPERTY(SignScale);
    MORVEK_PROPERTY(StrikeCue);
    MORVEK_PROPERTY(SignText);
    MORVEK_PROPERTY(bMirrorSign);
    MORVEK_PROPERTY(SignLightCandelas);
    MORVEK_PROPERTY(bBlockPawn);
    MORVEK_PROPERTY(HitZoneExtent);
    MORVEK_PROPERTY(HitZoneCenter);
    MORVEK_PROPERTY(ReflectionZoom);
    MORVEK_PROPERTY(bShowSlashOnStrike);
    MORVEK_PROPERTY(RenderTargetWidth);
    MORVEK_PROPERTY(MaxCaptureDistance);
    MORVEK_PROPERTY(FullRateDistance);
    MORVEK_PROPERTY(FarIntervalSeconds);
    MORVEK_PROPERTY(Capture);
    MORVEK_PROPERTY(HitZone);
    MORVEK_PROPERTY(GlassPivot);
    MORVEK_PROPERTY(Glass);
    MORVEK_PROPERTY(FirstCracks);
    MORVEK_PROPERTY(SecondCracks);
    MORVEK_PROPERTY(Sign);
    MORVEK_PROPERTY(RenderTarget);
    MORVEK_PROPERTY(GlassMaterial);
    MORVEK_PROPERTY(GlassMaterialInstance);
}

AMorvekPropMirror::AMorvekPropMirror()
{
    static ConstructorHelpers::FObjectFinder<UMaterialInterface> Emissive(
        TEXT("/Engine/EngineMaterials/EmissiveTexturedMaterial.EmissiveTexturedMaterial"));
    GlassMaterial = Emissive.Object;

    // The capture is placed in world space every time it runs, never by the actor's movement.
    Capture = CreateDefaultSubobject<USceneCaptureComponent2D>("Capture");
    Capture->SetupAttachment(Root);
    Capture->SetUsingAbsoluteLocation(true);
    Capture->SetUsingAbsoluteRotation(true);
    // With both automatic triggers off, the picture is rendered only by the CaptureScene call in
    // UpdateCapture, after position and projection have been set for the current eye.
    Capture->bCaptureEveryFrame = false;
    Capture->bCaptureOnMovement = false;
    Capture->bUseCustomProjectionMatrix = true;

    HitZone = CreateDefaultSubobject<UBoxComponent>("HitZone");
    HitZone->SetupAttachment(Root);
    // Query only with overlap responses: traces and overlap queries can find the zone, but it
    // doesn't stop anything that moves through it.
    HitZone->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    HitZone->SetCollisionObjectType(ECC_WorldDynamic);
    HitZone->SetCollisionResponseToAllChannels(ECR_Overlap);
    HitZone->SetGenerateOverlapEvents(false);

    // After the frame's camera update, so the reflection follows this frame's view.
    PrimaryActorTick.bStartWithTickEnabled = true;
    PrimaryActorTick.TickGroup = TG_PostUpdateWork;
}

// ---- Glass ------------------------------------------------------------------------------------

FTransform AMorvekPropMirror::GetGlassTransform() const
{
    // Calculated from the properties and not read from GlassPivot, so it also works before
    // BuildMirror has run. BuildMirror gives the pivot the same origin and pitch; change both
    // together, or the reflection no longer lines up with the visible glass. In the product the
    // left transform applies first: lean and offset, then the root.
    const FTransform Local(FRotator(GlassLeanDegrees, 0.0, 0.0).Quaternion(), GlassOrigin);
    return Root ? Local * Root->GetComponentTransform() : Local * GetActorTransform();
}

FVector AMorvekPropMirror::GetGlassCenter() const
{
    // The offset is taken along the leaning pivot's Z, so the point stays on the glass at any
    // lean. With the default sizes it lies 30 + 300 / 2 = 180 cm up the pivot.
    return GetGlassTransform().TransformPosition(FVector(0.0, 0.0, GlassBottom + GlassHeight / 2));
}

FIntPoint AMorvekPropMirror::ComputeRenderTargetSize(int32 InWidth, float Width, float Height)
{
    const int32 W = std::clamp(InWidth, 64, 2048);
    // Works on twice the height so that the shift rounds to the nearest pixel. For 1024 pixels and
    // a 360 x 300 glass: 1706.67 + 0.5 rounds to 1707, and the shift gives 853. The lower limit of
    // 1 on Width prevents a division by zero.
    const int32 Doubled = FMath::RoundToInt(2.0 * W * Height / std::max(Width, 1.0f) + 0.5);
    return FIntPoint(W, std::clamp(Doubled >> 1, 64, 2048));
}

FMatrix AMorvekPropMirror::MakeReflectionProjection(const FVector& Eye, float Width, float Height, float Bottom,
                                                    float Zoom, float& OutFovDegrees)
{
    // N is the distance from the mirrored eye to the near plane. K carries offsets measured on the
    // glass, Eye.X away, over to that plane, which is why Eye.X must not be zero. Eye (200, 50,
    // 150) with a 360 cm wide glass gives N = 201, K = 1.005, Right = 130.65 and Left = -231.15. A
    // zoom of 2 halves all four bounds, narrowing the frustum around the eye's own axis, not
    // around the middle of the glass.
    const double N = Eye.X + 1.0;
    const double K = N / (std::max(Zoom, 1.0f) * Eye.X);
    const double Right = (Width / 2 - Eye.Y) * K;
    const double Left = (-Width / 2 - Eye.Y) * K;
    const double Upper = (Bottom + Height - Eye.Z) * K;
    const double Lower = (Bottom - Eye.Z) * K;
    FMatrix M;
    M.M[0][0] = 2.0 * N / (Right - Left);
    M.M[1][1] = 2.0 * N / (Upper - Lower);
    // These two terms shift the off-centre frustum back to the middle of the picture. In the
    // example above the first is 100.5 / 361.8 = 0.278, and the right edge lands at 0.65 * 1.111 +
    // 0.278 = 1.
    M.M[2][0] = -(Right + Left) / (Right - Left);
    M.M[2][1] = -(Upper + Lower) / (Upper - Lower);
    // Clip Z is the constant N and W is the view distance, so depth is N / distance: 1 at the near
    // plane, falling toward 0 far away. Whatever lies nearer than N, such as the backing behind
    // the glass, exceeds 1 and is clipped.
    M.M[2][2] = 0.0;
    M.M[2][3] = 1.0;
    M.M[3][2] = N;
    M.M[3][3] = 0.0;
    // The full angle of a centred frustum of the same width, 2 * atan(0.9) or about 84 degrees in
    // the example; the sideways shift is carried by the matrix alone.
    OutFovDegrees = std::clamp(float(2.0 * std::atan((Right - Left) / (2.0 * N)) * 180.0 / Pi), 1.0f, 170.0f);
    return M;
}

void AMorvekPropMirror::SetCrackStage(int32 Stage)
{
    // HitCount is not changed here. After a scene hides the cracks with stage 0, a further strike
    // that is the second or later reveals both groups at once.
    for (UStaticMeshComponent* Crack : FirstCracks)
        if (Crack)
            Crack->SetHiddenInGame(Stage < 1, true);
    for (UStaticMeshComponent* Crack : SecondCracks)
        if (Crack)
            Crack->SetHiddenInGame(Stage < 2, true);
}

void AMorvekPropMirror::HideFromReflection(UPrimitiveComponent* Component)
{
    if (Capture && Component)
        Capture->HideComponent(Component);
}

// ---- Building ---------------------------------------------------------------------------------

void AMorvekPropMirror::BuildMirror()
{
    const float W = GlassWidth, H = GlassHeight, B = GlassBottom, T = FrameThickness;
    const float Top = B + H;

    // Must use the same origin and pitch as GetGlassTransform, which the capture relies on.
    GlassPivot = AddPivot(GlassOrigin, nullptr, FRotator(GlassLeanDegrees, 0.0, 0.0));

    // The plane faces +X with its X axis along -Y and Y along -Z; the negative X scale mirrors the
    // captured picture, which looks out of the glass, into a reflection.
    Glass = MakeMeshComponent(GlassPivot);
    Glass->SetStaticMesh(PlaneMesh);
    Glass->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Glass->SetCastShadow(false);
    Glass->SetRelativeLocationAndRotation(FVector(0.0, 0.0, B + H / 2),
                                          FRotationMatrix::MakeFromXY(FVector(0, -1, 0), FVector(0, 0, -1)).Rotator());
    // The plane mesh is 100 cm wide at scale 1, so a 360 x 300 glass gets -3.6 and 3.0.
    Glass->SetRelativeScale3D(FVector(-W / 100.0, H / 100.0, 1.0));
    Glass->RegisterComponent();

    const FIntPoint Size = ComputeRenderTargetSize(RenderTargetWidth, W, H);
    RenderTarget = NewObject<UTextureRenderTarget2D>(this);
    RenderTarget->ClearColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    RenderTarget->bAutoGenerateMips = false;
    // Half float channels keep scene colours brighter than 1 instead of cutting them off.
    RenderTarget->InitCustomFormat(Size.X, Size.Y, RTF_RGBA16f, false);
    if (Capture)
    {
        Capture->TextureTarget = RenderTarget;
        // The glass displays this very target, so it has to stay out of the picture rendered into
        // it.
        Capture->HideComponent(Glass);
    }

    if (GlassMaterial)
    {
        GlassMaterialInstance = UMaterialInstanceDynamic::Create(GlassMaterial, this);
        FName TextureParameter;
        // The parameter name is asked from the material, so another material with a texture
        // parameter works without a change here.
        if (GlassMaterialInstance->GetFirstTextureParameterName(TextureParameter))
            GlassMaterialInstance->SetTextureParameterValue(TextureParameter, RenderTarget);
        Glass->SetMaterial(0, GlassMaterialInstance);
    }

    // Centre line of the side posts: 180 + 7 = 187 cm by default, so a 14 cm post covers 180 to
    // 194 and starts exactly at the edge of the glass.
    const float HalfSpan = W / 2 + T / 2;
    if (T > 0.0f)
        BuildFrame(Top, HalfSpan);

    if (bBlockPawn)
    {
        // Both variants reach from the actor's base to the upper edge of the frame, by default 30
        // + 300 + 14 = 344 cm, hence the centre at half of it.
        const float Hb = Top + T;
        if (bArchedTop)
            AddBlocker(FVector(-2, 0, Hb / 2), FVector(14, W + 2 * T, Hb));
        else
        {
            const FLinearColor Dark(FrameColor.R * 0.4f, FrameColor.G * 0.4f, FrameColor.B * 0.4f, FrameColor.A);
            AddBox(FVector(-6, 0, Hb / 2), FVector(10, W + 2 * T, Hb), Dark, true);
        }
    }

    if (!SignText.empty() || !SignSlot.IsNone())
        BuildSign(Top);

    // An extent of zero on all three axes means a fitted zone, and HitZoneCenter is then ignored.
    // The box extent is a half size, so the fitted zone reaches from the glass plane to 40 cm in
    // front of it.
    const bool bFitted = !(std::abs(HitZoneExtent.X) > 1e-4 || std::abs(HitZoneExtent.Y) > 1e-4 || std::abs(HitZoneExtent.Z) > 1e-4);
    const FVector ZoneCenter = bFitted ? FVector(20, 0, B + H / 2) : HitZoneCenter;
    if (HitZone)
    {
        // Attached first, so that the location set next is read in the leaning pivot's frame and
        // not in the root's.
        HitZone->AttachToComponent(GlassPivot, FAttachmentTransformRules::KeepRelativeTransform);
        HitZone->SetRelativeLocation(ZoneCenter);
        HitZone->SetBoxExtent(bFitted ? FVector(20, W / 2, H / 2) : HitZoneExtent);
    }

    if (bShowSlashOnStrike)
        BuildCracks(ZoneCenter);
}

void AMorvekPropMirror::BuildFrame(float Top, float HalfSpan)
{
    const float W = GlassWidth, H = GlassHeight, B = GlassBottom, T = FrameThickness;
    // Centre of the half circle that just touches Top: 330 - 180 = 150 cm by default, leaving
    // posts from 30 to 150. An arched mirror needs a GlassHeight above half its width, or the
    // posts have no length left.
    const float ArchCentre = Top - W / 2;
    if (bArchedTop)
    {
        for (const float Side : {-1.0f, 1.0f})
            AddBox(FVector(2, Side * HalfSpan, B + (ArchCentre - B) / 2), FVector(16, T, ArchCentre - B), FrameColor, false);
        constexpr int32 Segments = 14;
        constexpr float TanHalfStep = 0.11267293f;   // tan(pi / 28)
        for (int32 I = 0; I < Segments; ++I)
        {
            // Each segment is centred on its 180 / 14 = 12.857 degree step, the first at 6.43
            // degrees, and rolled by 90 minus that angle to lie along the curve. Its length is the
            // outer diameter times the tangent of half a step, 388 * 0.1127 = 43.7 cm by default,
            // plus 1 cm so that neighbours overlap. A different Segments value needs a new tangent
            // and new roll constants.
            const double Phi = (I + 0.5) * Pi / Segments;
            AddShape(EMorvekPropShape::Cube, FVector(2, HalfSpan * std::cos(Phi), HalfSpan * std::sin(Phi) + ArchCentre),
                     FRotator(0.0, 0.0, 83.57143 - 12.857142 * I), FVector(16, (W + 2 * T) * TanHalfStep + 1, T), FrameColor,
                     false);
        }
        AddSphere(FVector(4, 0, Top + T + 8), FVector(24, 44, 40), FrameColor, false);
        AddShape(EMorvekPropShape::Cone, FVector(4, 0, Top + T + 40), FRotator(), FVector(20, 20, 34), FrameColor, false);
        for (const float Side : {-1.0f, 1.0f})
        {
            AddSphere(FVector(6, Side * HalfSpan, ArchCentre), FVector(22, T + 16, 30), FrameColor, false);
            AddSphere(FVector(6, Side * HalfSpan, B - T / 2), FVector(22, T + 12, T + 8), FrameColor, false);
        }
    }
    else
    {
        AddBox(FVector(2, 0, Top + T / 2), FVector(10, W + 2 * T, T), FrameColor, false);
        for (const float Side : {-1.0f, 1.0f})
            AddBox(FVector(2, Side * HalfSpan, B + H / 2), FVector(10, T, H), FrameColor, false);
    }
    AddBox(FVector(2, 0, B - T / 2), FVector(bArchedTop ? 16 : 10, W + 2 * T, T), FrameColor, false);

    if (bOnFeet)
    {
        // By default F is 30 - 14 = 16, so the post covers Z 3 to 19 and sinks 3 cm into the
        // bottom rail, whose underside is at 16. The minimum of 8 keeps a post even when the glass
        // sits close to the floor.
        const float F = std::max(B - T, 8.0f);
        for (const float Side : {-1.0f, 1.0f})
        {
            AddBox(FVector(0, Side * HalfSpan, F / 2 + 3), FVector(14, 18, F), FrameColor, false);
            AddBeam(FVector(-FootReach, Side * HalfSpan, 8), FVector(FootReach, Side * HalfSpan, 8), 12, FrameColor, false);
            for (const float End : {-1.0f, 1.0f})
                AddSphere(FVector(End * (FootReach + 2), Side * HalfSpan, 9), FVector(20, 20, 18), FrameColor, false);
        }
    }

    if (!FrameTexture.empty())
        ApplySurfaceMaterial(FrameTexture.c_str(), FrameTextureTile, FrameColor, FrameRoughness);

    // The backing keeps its dark colour: it is made after the surface material.
    if (bArchedTop)
    {
        // Half as wide as the frame's centre line on each side, 187 cm by default, so its edge
        // ends behind the posts and doesn't show. The cylinder below continues it into the arch,
        // pitched so that its axis points along X.
        AddBox(FVector(-5, 0, B + (ArchCentre - B) / 2), FVector(4, T + W, ArchCentre - B), BackingColor, false);
        AddShape(EMorvekPropShape::Cylinder, FVector(-5, 0, ArchCentre), FRotator(90.0, 0.0, 0.0), FVector(T + W, T + W, 4),
                 BackingColor, false);
    }
}

void AMorvekPropMirror::BuildSign(float Top)
{
    const double Lean = GlassLeanDegrees * Pi / 180.0;
    // The sign hangs on the root and stays upright, so the leaning top edge is worked out by hand.
    // With a lean of 10 degrees, Top at 330 and the origin at zero, the edge moves back 57.3 cm
    // and drops to 325; the sign then goes 6 cm forward and 14 + 5 cm up, to X -51.3 and Z 344.
    const FVector S(GlassOrigin.X - std::sin(Lean) * Top + 6, 0, GlassOrigin.Z + std::cos(Lean) * Top + FrameThickness + 5);
    UStaticMeshComponent* SignMesh = nullptr;
    if (!SignSlot.IsNone())
    {
        SignMesh = AddSlotMesh(SignSlot, S, FRotator(), Root, bMirrorSign);
        // Setting the scale replaces all three axes of the pivot, so a mirrored sign needs its
        // minus on Y given here.
        if (SignMesh)
            if (USceneComponent* Pivot = SignMesh->GetAttachParent())
                Pivot->SetRelativeScale3D(FVector(SignScale, bMirrorSign ? -SignScale : SignScale, SignScale));
    }
    // Placed before the early return so that a mesh sign gets its light as well as a text sign.
    if (SignLightCandelas > 0.0f)
        AddPointLight(S + FVector(42, 0, 24), SignLightCandelas, 130.0f, FLinearColor(0.75f, 1.0f, 0.8f, 1.0f), false);
    if (SignMesh || SignText.empty())
        return;
    Sign = NewObject<UTextRenderComponent>(this);
    Sign->SetMobility(EComponentMobility::Movable);
    Sign->SetupAttachment(Root);
    Sign->SetRelativeLocation(S + FVector(2, 0, 21));
    Sign->SetHorizontalAlignment(EHTA_Center);
    Sign->SetVerticalAlignment(EVRTA_TextCenter);
    Sign->SetWorldSize(42.0f);
    Sign->SetTextRenderColor(FColor(90, 255, 120, 255));
    Sign->SetText(SignText);
    if (bMirrorSign)
        Sign->SetRelativeScale3D(FVector(1.0, -1.0, 1.0));
    Sign->RegisterComponent();
}

void AMorvekPropMirror::BuildCracks(const FVector& ZoneCenter)
{
    for (const FCrackLine& Line : CrackLines)
    {
        const double A = Line.AngleDegrees * Pi / 180.0;
        const double Mid = (Line.From + Line.To) / 2;
        // The box is centred halfway along the line. For the line at 40 degrees from 20 to 150 cm,
        // Mid is 85, which puts it 65.1 cm along Y and 54.6 cm up from the struck point with a
        // length of 130. X 1.5 keeps the 1.5 cm thick box just in front of the glass.
        const FVector Location(1.5, ZoneCenter.Y + std::cos(A) * Mid, ZoneCenter.Z + std::sin(A) * Mid);
        // A positive roll turns +Y toward -Z, so the line's angle is the negated roll.
        UStaticMeshComponent* Crack =
            AddShape(EMorvekPropShape::Cube, Location, FRotator(0.0, 0.0, -Line.AngleDegrees),
                     FVector(1.5, Line.To - Line.From, Line.Stage == 1 ? 2.4 : 3.2), CrackColor, false, GlassPivot);
        Crack->SetCastShadow(false);
        Crack->SetHiddenInGame(true, true);
        // Once out of Parts, the cracks are not reached by code that walks that list; their
        // visibility is left to SetCrackStage and OnSwordHit.
        std::erase(Parts, Crack);
        (Line.Stage == 1 ? FirstCracks : SecondCracks).push_back(Crack);
    }
}

// ---- Play -------------------------------------------------------------------------------------

void AMorvekPropMirror::BeginPlay()
{
    // The sizes are built in here once. Changing GlassWidth or GlassHeight later alters the
    // projection, which reads them at each capture, but not the glass mesh or the render target.
    BuildMirror();
    Super::BeginPlay();   // applies the visual slot
}

void AMorvekPropMirror::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // Runs before the capture so that newly found attachments are already missing from this tick's
    // picture.
    UpdateHiddenComponents(DeltaSeconds);
    UpdateCapture(DeltaSeconds);
}

void AMorvekPropMirror::UpdateHiddenComponents(float DeltaSeconds)
{
    HideCheckTimer += DeltaSeconds;
    if (HideCheckTimer < HideCheckSeconds)
        return;
    // Reset before the checks below, so a missing pawn is looked for again only after another
    // interval. The timer starts at 1000, which makes the first tick check at once.
    HideCheckTimer = 0.0f;
    const APlayerController* Player = FirstPlayer(GetWorld());
    const AMorvekPlayerCharacter* Character = Player ? Player->GetPawn<AMorvekPlayerCharacter>() : nullptr;
    if (!Character || !Character->Camera || !Capture)
        return;
    std::vector<USceneComponent*> Attached;
    // True collects the whole tree below the camera, not just its direct children.
    Character->Camera->GetChildrenComponents(true, Attached);
    for (USceneComponent* Component : Attached)
        if (UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component))
            Capture->HideComponent(Primitive);
}

void AMorvekPropMirror::UpdateCapture(float DeltaSeconds)
{
    // Counts on through skipped ticks, so after a pause longer than the far interval the next
    // wanted capture is not held back.
    SinceCapture += DeltaSeconds;
    const APlayerController* Player = FirstPlayer(GetWorld());
    const APlayerCameraManager* CameraManager = Player ? Player->GetPlayerCameraManager() : nullptr;
    if (!CameraManager || !RenderTarget || !Capture)
        return;

    const FTransform GlassFrame = GetGlassTransform();
    const FVector CameraLocation = CameraManager->GetCameraLocation();
    const FVector Eye = GlassFrame.InverseTransformPosition(CameraLocation);
    const double Distance = Eye.Size();
    // Also covers a camera behind the glass, where Eye.X is negative, and so keeps the division by
    // Eye.X in the projection away from zero.
    if (Eye.X < NearestCaptureCm || Distance > MaxCaptureDistance)
        return;
    if (Distance > FullRateDistance && SinceCapture < FarIntervalSeconds)
        return;
    // Looking away from the glass: nothing of the reflection can be in view.
    const double Ahead = (GetGlassCenter() - CameraLocation) | CameraManager->GetCameraRotation().Vector();
    // Ahead is the signed distance in cm to the glass centre along the view direction. The margin
    // of one glass size keeps capturing while the centre is slightly behind the camera but an edge
    // may still be visible: with a 360 cm glass, 200 behind captures and 400 behind doesn't.
    if (Ahead < -double(std::max(GlassHeight, GlassWidth)))
        return;

    SinceCapture = 0.0f;
    // Mirroring in the glass plane only flips X: an eye at (200, 50, 150) puts the capture at
    // (-200, 50, 150). It takes the glass's rotation and not the camera's, because the frustum is
    // fixed to the glass rectangle wherever the player looks.
    Capture->SetWorldLocationAndRotation(GlassFrame.TransformPosition(FVector(-Eye.X, Eye.Y, Eye.Z)), GlassFrame.Rotator());
    float Fov = 90.0f;
    Capture->CustomProjectionMatrix = MakeReflectionProjection(Eye, GlassWidth, GlassHeight, GlassBottom, ReflectionZoom, Fov);
    Capture->FOVAngle = Fov;
    Capture->CaptureScene();
}

// ---- Strikes ----------------------------------------------------------------------------------

void AMorvekPropMirror::OnSwordHit(AActor* Striker, float Damage)
{
    (void)Damage;
    ++HitCount;
    // Strikes only ever reveal: a stage set by the scene stays.
    for (UStaticMeshComponent* Crack : FirstCracks)
        if (Crack)
            Crack->SetHiddenInGame(false, true);
    // The first strike shows only the first group, later ones both. Without bShowSlashOnStrike the
    // lists are empty, and a strike still counts, plays its cue and reaches the listeners.
    if (HitCount >= 2)
        for (UStaticMeshComponent* Crack : SecondCracks)
            if (Crack)
                Crack->SetHiddenInGame(false, true);
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        Audio->PlayCueAtLocation(this, StrikeCue, GetGlassCenter());
    // Last, so that listeners already see the new hit count and the revealed cracks.
    OnStruck.Broadcast(this, Striker);
}
