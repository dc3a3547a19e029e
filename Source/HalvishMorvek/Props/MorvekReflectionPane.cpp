/*
 * Shows a flat mirror by rendering the scene from the camera's mirror image behind the pane and
 * putting that picture on a glass plane. Create makes the pane with its capture and glass, and
 * SetPane then places it and makes the render target on first use. Each tick UpdateCapture decides
 * whether the pane can be seen and whether the picture is due, and the glass is visible only while
 * that succeeds. bCapturing carries the last tick's answer into the next, which is how a pane
 * coming into view is noticed.
 */
#include "Props/MorvekReflectionPane.h"

#include "Player/MorvekPlayerCharacter.h"
#include "Props/MorvekPropMirror.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Core/Math/RotationMatrix.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/SceneCaptureComponent2D.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/Components/TextureRenderTarget2D.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_CLASS(UMorvekReflectionPane, CLASS_None)
{
    MORVEK_PROPERTY(TargetWidth);
    MORVEK_PROPERTY(MaxCaptureDistance);
    MORVEK_PROPERTY(ViewMarginDegrees);
    MORVEK_PROPERTY(CaptureIntervalFrames);
    MORVEK_PROPERTY(Capture);
    MORVEK_PROPERTY(Glass);
    MORVEK_PROPERTY(RenderTarget);
    MORVEK_PROPERTY(GlassMaterial);
}

namespace
{
constexpr float NearestCaptureCm = 4.0f;   // a camera closer to the pane's plane sees no reflection
constexpr float HideCheckSeconds = 0.5f;
constexpr float GlassLiftCm = 0.5f;        // the glass stands this far in front of the pane's plane
}

UMorvekReflectionPane::UMorvekReflectionPane()
{
    PrimaryComponentTick.bCanEverTick = true;
    // After the frame's camera update, so the reflection follows this frame's view.
    PrimaryComponentTick.TickGroup = TG_PostUpdateWork;
}

// Returns null without an owner; without a parent the pane hangs on the owner's root. Nothing
// shows until SetPane has been called with a usable size.
UMorvekReflectionPane* UMorvekReflectionPane::Create(AActor* Owner, USceneComponent* Parent)
{
    if (!Owner)
        return nullptr;
    USceneComponent* AttachTo = Parent ? Parent : Owner->GetRootComponent();
    UMorvekReflectionPane* Pane = NewObject<UMorvekReflectionPane>(Owner, FName("ReflectionPane"));
    if (AttachTo)
        Pane->SetupAttachment(AttachTo);
    Pane->RegisterComponent();

    // Both are placed in world space whenever the pane moves, never by their parent.
    Pane->Capture = NewObject<USceneCaptureComponent2D>(Owner, FName("ReflectionPaneCapture"));
    Pane->Capture->SetupAttachment(Pane);
    Pane->Capture->SetUsingAbsoluteLocation(true);
    Pane->Capture->SetUsingAbsoluteRotation(true);
    // Both automatic captures are off because UpdateCapture moves the component and then calls
    // CaptureScene itself. Left on, they would render outside the interval and even while the pane
    // is out of view.
    Pane->Capture->bCaptureEveryFrame = false;
    Pane->Capture->bCaptureOnMovement = false;
    // The view through the pane is lopsided unless the eye is level with its centre, so a plain
    // field of view can't describe it.
    Pane->Capture->bUseCustomProjectionMatrix = true;
    Pane->Capture->RegisterComponent();

    Pane->Glass = NewObject<UStaticMeshComponent>(Owner, FName("ReflectionPaneGlass"));
    Pane->Glass->SetupAttachment(Pane);
    Pane->Glass->SetUsingAbsoluteLocation(true);
    Pane->Glass->SetUsingAbsoluteRotation(true);
    Pane->Glass->SetUsingAbsoluteScale(true);
    Pane->Glass->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Plane.Plane"), nullptr, LOAD_Quiet));
    Pane->Glass->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Pane->Glass->SetGenerateOverlapEvents(false);
    Pane->Glass->SetCastShadow(false);
    Pane->Glass->RegisterComponent();
    Pane->Glass->SetVisibility(false);
    // The capture stands behind the pane and looks out through it, so the glass would otherwise
    // block its view.
    Pane->Capture->HideComponent(Pane->Glass);
    return Pane;
}

// Frame has its origin at the middle of the pane's bottom edge, with X pointing out of the pane, Y
// along its width and Z up. It can be called again to move or resize the pane. A side under 1 cm
// hides it instead.
void UMorvekReflectionPane::SetPane(const FTransform& Frame, float Width, float Height)
{
    if (Width < 1.0f || Height < 1.0f || !Glass || !Capture)
    {
        HidePane();
        return;
    }
    // Made once, with its pixel size taken from the first usable width and height. Later calls
    // only move and scale the glass.
    if (!RenderTarget)
    {
        const FIntPoint Size = AMorvekPropMirror::ComputeRenderTargetSize(TargetWidth, Width, Height);
        RenderTarget = NewObject<UTextureRenderTarget2D>(this);
        RenderTarget->ClearColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
        RenderTarget->bAutoGenerateMips = false;
        RenderTarget->InitCustomFormat(Size.X, Size.Y, RTF_RGBA16f, false);
        Capture->TextureTarget = RenderTarget;
        if (UMaterialInterface* Emissive = LoadObject<UMaterialInterface>(
                nullptr, TEXT("/Engine/EngineMaterials/EmissiveTexturedMaterial.EmissiveTexturedMaterial"), nullptr, LOAD_Quiet))
        {
            GlassMaterial = UMaterialInstanceDynamic::Create(Emissive, this);
            GlassMaterial->SetTextureParameterValue("Texture", RenderTarget);
            Glass->SetMaterial(0, GlassMaterial);
        }
    }
    PaneFrame = Frame;
    PaneWidth = Width;
    PaneHeight = Height;
    // Only allows the pane to be shown. The glass itself appears on a tick whose UpdateCapture
    // succeeds, so it is never seen before its first picture.
    bPaneShown = true;

    // The plane faces +Z with its X along -Y and its Y along -Z of the pane; the negative X scale
    // mirrors the captured picture, which looks out of the pane, into a reflection.
    const FQuat Local = FRotationMatrix::MakeFromXY(FVector(0, -1, 0), FVector(0, 0, -1)).ToQuat();
    Glass->SetWorldLocationAndRotation(Frame.TransformPosition(FVector(GlassLiftCm, 0.0, Height / 2)), Frame.GetRotation() * Local);
    // The engine's plane is 100 cm wide, so a pane 250 cm wide gets an X scale of -2.5.
    Glass->SetWorldScale3D(FVector(-Width / 100.0, Height / 100.0, 1.0));
}

// Clearing bCapturing makes the next showing capture at once. The render target and material are
// kept for it.
void UMorvekReflectionPane::HidePane()
{
    bPaneShown = false;
    bCapturing = false;
    SetGlassShown(false);
}

void UMorvekReflectionPane::HideFromReflection(UPrimitiveComponent* Component)
{
    if (Capture && Component)
        Capture->HideComponent(Component);
}

void UMorvekReflectionPane::SetGlassShown(bool bShown)
{
    if (bShown == bGlassShown)
        return;
    bGlassShown = bShown;
    if (Glass)
        Glass->SetVisibility(bShown);
}

// UpdateCapture has to read bCapturing as the last tick left it, so the flag is assigned only from
// its result. A hidden pane skips the capture work altogether.
void UMorvekReflectionPane::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    HideCameraAttachments(DeltaTime);
    bCapturing = bPaneShown && UpdateCapture();
    SetGlassShown(bCapturing);
}

// Keeps whatever hangs on the player's camera, at any depth, out of the reflection. The search is
// repeated every half second because attachments can change during play, so a new one may be
// reflected for up to that long. The timer also restarts when there is no player character yet.
void UMorvekReflectionPane::HideCameraAttachments(float DeltaSeconds)
{
    HideCheckTimer += DeltaSeconds;
    if (HideCheckTimer < HideCheckSeconds || !Capture)
        return;
    HideCheckTimer = 0.0f;
    const UWorld* World = GetWorld();
    const APlayerController* Player = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    const AMorvekPlayerCharacter* Character = Player ? Player->GetPawn<AMorvekPlayerCharacter>() : nullptr;
    if (!Character || !Character->Camera)
        return;
    std::vector<USceneComponent*> Attached;
    Character->Camera->GetChildrenComponents(true, Attached);
    for (USceneComponent* Component : Attached)
        if (UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component))
            Capture->HideComponent(Primitive);
}

// True means the glass has a picture fit to show, which includes frames that reuse the last one.
// False hides the glass.
bool UMorvekReflectionPane::UpdateCapture()
{
    const UWorld* World = GetWorld();
    const APlayerController* Player = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    const APlayerCameraManager* CameraManager = Player ? Player->GetPlayerCameraManager() : nullptr;
    if (!CameraManager || !RenderTarget || !Capture)
        return false;

    const FVector CameraLocation = CameraManager->GetCameraLocation();
    const FVector Eye = PaneFrame.InverseTransformPosition(CameraLocation);
    const FVector Centre = PaneFrame.TransformPosition(FVector(0.0, 0.0, PaneHeight / 2));
    const FVector ToCentre = Centre - CameraLocation;
    const double Distance = ToCentre.Size();
    // Eye.X is the camera's distance in front of the pane's plane, so this also drops a camera
    // behind it, where Eye.X is negative.
    if (Eye.X < NearestCaptureCm || Distance > MaxCaptureDistance)
        return false;
    // The pane's bounding sphere against a cone a little wider than the camera's view.
    const double Radius = 0.5 * std::sqrt(double(PaneWidth) * PaneWidth + double(PaneHeight) * PaneHeight);
    // Inside the sphere the pane may fill the view in any direction, so the cone test is skipped.
    // That also keeps Distance from being zero in the divisions below.
    if (Distance > Radius)
    {
        // The margin has to cover the picture's corners, which lie farther off the axis than half
        // the field of view.
        const double HalfView = FMath::DegreesToRadians(std::clamp(CameraManager->GetFOVAngle() * 0.5f + ViewMarginDegrees, 1.0f, 89.0f));
        const double Along = ToCentre | CameraManager->GetCameraRotation().Vector();
        // The angle the sphere takes up to each side of its centre. A radius of 250 cm seen from
        // 500 cm gives asin(0.5) = 30 degrees, so with a 90 degree view the pane counts as visible
        // up to 45 + 30 = 75 degrees off the axis, plus the margin.
        const double Spread = std::asin(std::clamp(Radius / Distance, 0.0, 1.0));
        if (Along <= 0.0 || std::acos(std::clamp(Along / Distance, -1.0, 1.0)) > HalfView + Spread)
            return false;
    }

    // Coming into view captures at once, so the glass never shows an old picture.
    if (bCapturing && ++FramesSinceCapture < std::max(CaptureIntervalFrames, 1))
        return true;
    FramesSinceCapture = 0;
    float Fov = 90.0f;
    // Mirroring in the pane's plane only flips X: an eye 150 cm in front puts the capture 150 cm
    // behind, at the same height and sideways offset. It faces straight out of the pane wherever
    // the camera looks, since the projection is fitted to the pane from the eye's position.
    Capture->SetWorldLocationAndRotation(PaneFrame.TransformPosition(FVector(-Eye.X, Eye.Y, Eye.Z)), PaneFrame.Rotator());
    Capture->CustomProjectionMatrix = AMorvekPropMirror::MakeReflectionProjection(Eye, PaneWidth, PaneHeight, 0.0f, 1.0f, Fov);
    Capture->FOVAngle = Fov;
    Capture->CaptureScene();
    ++CaptureCount;
    return true;
}
