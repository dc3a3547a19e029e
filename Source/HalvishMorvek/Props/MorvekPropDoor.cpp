/*
 * Builds a framed door with a hinged panel and runs it from the first touch or strike to the scene
 * change. Open() only sets the state, drops the panel's collision and sends out the cue, the shift
 * and OnOpened; Tick() does everything that takes time, measured by OpenElapsed. Until the door
 * opens, Tick() looks for a touching player instead. With a target scene a touch also makes the
 * door the player's holder, and that hold ends here if the travel has not taken him away in time.
 */
#include "Props/MorvekPropDoor.h"

#include "Audio/MorvekAudio.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Meshes/MorvekRuntimeMaterials.h"
#include "Meshes/MorvekVisuals.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Props/MorvekPropScreenCues.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/Components/TextRenderComponent.h"
#include "Framework/SceneComponent.h"

namespace
{
// How long after its travel a door lets go of the player it stopped, should the travel not come.
constexpr float ReleaseAfterTravelSeconds = 3.0f;
}

MORVEK_IMPLEMENT_CLASS(AMorvekPropDoor, CLASS_None)
{
    MORVEK_PROPERTY(TargetScene);
    MORVEK_PROPERTY(Width);
    MORVEK_PROPERTY(Height);
    MORVEK_PROPERTY(FrameColor);
    MORVEK_PROPERTY(WoodTint);
    MORVEK_PROPERTY(HandleTint);
    MORVEK_PROPERTY(SignSlot);
    MORVEK_PROPERTY(OpenCue);
    MORVEK_PROPERTY(PanelColor);
    MORVEK_PROPERTY(SignText);
    MORVEK_PROPERTY(SignSize);
    MORVEK_PROPERTY(PanelSlot);
    MORVEK_PROPERTY(bOpenOnTouch);
    MORVEK_PROPERTY(bOpenOnStrike);
    MORVEK_PROPERTY(TouchDepth);
    MORVEK_PROPERTY(bTouchFromBothSides);
    MORVEK_PROPERTY(OpenSeconds);
    MORVEK_PROPERTY(OpenAngleDegrees);
    MORVEK_PROPERTY(TravelSeconds);
    MORVEK_PROPERTY(LightCandelas);
    MORVEK_PROPERTY(LightColor);
    MORVEK_PROPERTY(Hinge);
    MORVEK_PROPERTY(Panel);
    MORVEK_PROPERTY(PanelArt);
    MORVEK_PROPERTY(Sign);
}

AMorvekPropDoor::AMorvekPropDoor()
{
    VisualSlot = FName("Door.Exit");
    PrimaryActorTick.bStartWithTickEnabled = true;
}

void AMorvekPropDoor::Build()
{
    // The posts stand outside the opening: at Width 122 they are centred at y = -68 and 68 and 14
    // thick, so their inner faces lie at -61 and 61. The lintel is 28 wider than the opening to
    // cover both.
    UStaticMeshComponent* Frame[3] = {
        AddShape(EMorvekPropShape::Cube, FVector(0, -7 - Width / 2, Height / 2), FRotator(), FVector(16, 14, Height), FrameColor, true),
        AddShape(EMorvekPropShape::Cube, FVector(0, Width / 2 + 7, Height / 2), FRotator(), FVector(16, 14, Height), FrameColor, true),
        AddShape(EMorvekPropShape::Cube, FVector(0, 0, Height + 7), FRotator(), FVector(16, Width + 28, 14), FrameColor, true)};
    // Without a material the parts keep the plain FrameColor.
    if (UMaterialInstanceDynamic* Wood = MakeSurfaceMaterial(this, TEXT("dark_wood/dark_wood_diff_2k"), 150.0f, WoodTint, 0.55f, 0.0f))
        for (UStaticMeshComponent* Part : Frame)
            Part->SetMaterial(0, Wood);
    // Lies just behind the frame, x -10 to -8 against the frame's -8 to 8, so the open door shows
    // black instead of what is behind it.
    UStaticMeshComponent* Backing = AddBox(FVector(-9, 0, Height / 2), FVector(2, Width, Height), FLinearColor(0, 0, 0, 1), false);
    Backing->SetCastShadow(false);

    // The pivot sits on the opening's -Y edge and the panel hangs half a width to its side, so
    // turning the pivot swings the panel like a real door.
    Hinge = AddPivot(FVector(5, -Width / 2, 0));
    Panel = AddBox(FVector(0, Width / 2, Height / 2), FVector(6, Width - 2, Height - 2), PanelColor, true, Hinge);
    // Panel and handle leave the inherited Parts list, so code that walks that list passes them
    // by.
    std::erase(Parts, Panel.Get());
    UStaticMeshComponent* Handle = AddSphere(FVector(6, Width - 16, 0.47f * Height), FVector(9, 9, 9), FLinearColor(0.9f, 0.75f, 0.2f, 1.0f), false, Hinge);
    std::erase(Parts, Handle);

    UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
    if (!PanelSlot.IsNone() && Visuals)
    {
        // Attached to the hinge, so the art turns with it. It has no collision of its own because
        // the box panel does the blocking.
        PanelArt = MakeMeshComponent(Hinge);
        PanelArt->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        PanelArt->RegisterComponent();
        if (Visuals->LoadSlotMesh(PanelArt, PanelSlot))
        {
            // Only the look is swapped. Panel remains the part whose collision Open() switches
            // off, whichever of the two is showing.
            Panel->SetHiddenInGame(true, true);
            Handle->SetHiddenInGame(true, true);
            UMaterialInstanceDynamic* Wood = MakeSurfaceMaterial(this, TEXT("dark_wood/dark_wood_diff_2k"), 150.0f, WoodTint, 0.5f, 0.0f);
            UMaterialInstanceDynamic* Metal =
                MakeSurfaceMaterial(this, TEXT("shell_floor_01/shell_floor_01_diff_2k"), 60.0f, HandleTint, 0.25f, 0.35f);
            const std::vector<FName> SlotNames = PanelArt->GetMaterialSlotNames();
            for (int32 I = 0; I < PanelArt->GetNumMaterials(); ++I)
            {
                // The slot name decides the material: "Handle_Metal" gets the metal, other names
                // get the wood. The index check covers a mesh with more materials than names, and
                // the extra ones count as wood.
                const bool bMetal = I < int32(SlotNames.size()) && Str::ToLower(SlotNames[size_t(I)].ToString()).find("metal") != FString::npos;
                UMaterialInstanceDynamic* M = bMetal ? Metal : Wood;
                if (!M)
                    continue;
                M->SetScalarParameterValue("LocalSpace", 1.0f);
                PanelArt->SetMaterial(I, M);
            }
        }
    }

    // The green light comes only with a sign mesh that was really added. If the slot is None or
    // adding fails, the text sign takes over, and an empty SignText then leaves the door without a
    // sign.
    if (!SignSlot.IsNone() && AddSlotMesh(SignSlot, FVector(10, 0, Height + 19), FRotator(), nullptr, false))
        AddPointLight(FVector(53, 0, Height + 48), 2.5f, 240.0f, FLinearColor(0.35f, 1.0f, 0.55f, 1.0f), false);
    else if (!SignText.empty())
    {
        Sign = NewObject<UTextRenderComponent>(this);
        Sign->SetMobility(EComponentMobility::Movable);
        Sign->SetupAttachment(Root);
        // With the defaults the text is centred at 260, clear of the lintel, whose top is at 234.
        Sign->SetRelativeLocation(FVector(9, 0, Height + 14 + 0.62f * SignSize));
        Sign->SetHorizontalAlignment(EHTA_Center);
        Sign->SetVerticalAlignment(EVRTA_TextCenter);
        Sign->SetWorldSize(SignSize);
        Sign->SetTextRenderColor(FColor(90, 255, 120, 255));
        Sign->SetText(SignText);
        Sign->RegisterComponent();
    }

    if (LightCandelas > 0.0f)
    {
        // Points from the lamp to the middle of the opening at 55 % of its height. For Height 220
        // that is from z 550 down to z 121, a drop of 429 over 260 forward.
        const FVector Aim(-260.0, 0.0, 0.55 * Height - (Height + 330.0));
        AddSpotLight(FVector(260, 0, Height + 330), Aim.Rotation(), LightCandelas, 24.0f, 1600.0f, LightColor, true);
    }
}

void AMorvekPropDoor::BeginPlay()
{
    Build();
    Super::BeginPlay();
}

void AMorvekPropDoor::Open()
{
    // Nothing sets bOpening back, so the cue, the shift and OnOpened happen once per door.
    if (bOpening)
        return;
    bOpening = true;
    OpenElapsed = 0.0f;
    // Dropped at once and not at the end of the swing, so the turning panel neither blocks nor
    // pushes anyone.
    if (Panel)
        Panel->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        Audio->PlayCueAtLocation(this, OpenCue, GetActorLocation() + FVector(0, 0, Height / 2));
    if (!TargetScene.IsNone() && FMorvekPropScreenCues::PlayShift)
        FMorvekPropScreenCues::PlayShift(this, 1.0f, true, true);
    // Comes last, so listeners already find IsOpening() true; the travel has not been asked for
    // yet.
    OnOpened.Broadcast(this);
}

void AMorvekPropDoor::OnSwordHit(AActor* Striker, float Damage)
{
    (void)Striker;
    (void)Damage;
    if (bOpenOnStrike && !IsHidden())
        Open();
}

bool AMorvekPropDoor::IsPlayerTouching(const AMorvekPlayerCharacter* Player) const
{
    if (!Player)
        return false;
    const FTransform Door(GetActorQuat(), GetActorLocation());
    // The player's centre in the door's frame, without scale, so the limits below are in world
    // centimetres.
    const FVector P = Door.InverseTransformPositionNoScale(Player->GetActorLocation());
    if (std::abs(P.Y) > Width / 2)
        return false;
    const UCapsuleComponent* Capsule = Player->GetCapsuleComponent();
    // Turns the centre into the height of the feet. Without a capsule the actor's own location
    // counts as the feet.
    const double HalfHeight = Capsule ? Capsule->GetUnscaledCapsuleHalfHeight() * Capsule->GetComponentScale().Z : 0.0;
    const double Feet = P.Z - HalfHeight;
    if (Feet < -40.0 || Feet > 0.6 * Height)
        return false;
    if (P.X >= 0.0 && P.X <= TouchDepth)
        return true;
    return bTouchFromBothSides && P.X >= -TouchDepth && P.X < 0.0;
}

void AMorvekPropDoor::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (bOpening)
    {
        OpenElapsed += DeltaSeconds;
        if (Hinge)
        {
            const float A = FMath::Clamp(OpenElapsed / OpenSeconds, 0.0f, 1.0f);
            // Eases in and out: a quarter of the time gives about 16 of the 105 degrees, half
            // gives 52.5. The negative yaw swings the free edge towards +X, the front. An
            // OpenSeconds of zero or less shows the full angle at once.
            const float Yaw = OpenSeconds <= 0.0f ? -OpenAngleDegrees : -(3.0f - 2.0f * A) * A * A * OpenAngleDegrees;
            Hinge->SetRelativeRotation(FRotator(0.0, Yaw, 0.0));
        }
        if (!TargetScene.IsNone() && !bTravelled && OpenElapsed >= TravelSeconds)
        {
            // Set before the call so that the travel is asked for only once, though the elapsed
            // time stays past TravelSeconds.
            bTravelled = true;
            UMorvekFlowSubsystem::TravelToScene(this, TargetScene);
        }
        // A travel that never came (the flow refused it) must not keep him held for good.
        if (bTravelled && OpenElapsed >= TravelSeconds + ReleaseAfterTravelSeconds)
            if (AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this); Player && Player->GetHolder() == this)
                Player->SetHolder(nullptr);
        return;
    }
    if (!bOpenOnTouch || IsHidden())
        return;
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    // A player held by something else, such as a ladder he is climbing, does not open the door by
    // passing it.
    if (Player && !Player->IsDead() && !Player->GetHolder() && IsPlayerTouching(Player))
    {
        Open();
        // A door that leads on stops the player at its shut panel until the travel takes him:
        // he would walk through it and off the floor meanwhile.
        if (!TargetScene.IsNone())
        {
            Player->SetHolder(this);
            // Input and speed from before the hold are cleared as well, so he stops where he
            // stands.
            Player->SetMoveInput(FVector2D(0.0, 0.0));
            if (UCharacterMovementComponent* Move = Player->GetCharacterMovement())
                Move->StopMovementImmediately();
        }
    }
}
