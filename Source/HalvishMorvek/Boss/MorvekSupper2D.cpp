/*
 * Draws the supper as flat cards in the side view and poses a seated 3D figure for the other view.
 * BeginPlay loads the assets and builds both sets of components hidden; TickComponent then picks
 * what shows from the side-view weight. Each live tick settles the room's visibility first, then
 * the lady, then the mother's frame and the cards, because the later steps read flags and
 * MotherFrame set by the earlier ones. Fork position, boss state and room come from the owning
 * stage, which is held weakly and checked again every tick.
 */
#include "Boss/MorvekSupper2D.h"

#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossSupperStage.h"
#include "Boss/MorvekDiningRoom.h"
#include "Meshes/MorvekRuntimeMaterials.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Meshes/MorvekVisualSlot.h"
#include "Meshes/MorvekVisuals.h"

#include "Anim/AnimSequence.h"
#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Assets/SkeletalMesh.h"
#include "Assets/Texture2D.h"
#include "Core/Math/IntRect.h"
#include "Core/Math/RotationMatrix.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_CLASS(UMorvekSupper2D, CLASS_None)
{
    MORVEK_PROPERTY(bDrawCards);
    MORVEK_PROPERTY(SelfLight);
    MORVEK_PROPERTY(LeanInSeconds);
    MORVEK_PROPERTY(Cards);
    MORVEK_PROPERTY(Materials);
    MORVEK_PROPERTY(Sheets);
    MORVEK_PROPERTY(Lady);
    MORVEK_PROPERTY(LadyFork);
    MORVEK_PROPERTY(LadyClip);
}

namespace
{
// The order must match ESheet, since UpdateCards picks sheets by index.
const TCHAR* const SheetPaths[] = {TEXT("/Game/MorvekDemo/Art/Dining2D/T_Dining2D_Room.T_Dining2D_Room"),
                                   TEXT("/Game/MorvekDemo/Art/Dining2D/T_Dining2D_Props.T_Dining2D_Props"),
                                   TEXT("/Game/MorvekDemo/Art/Dining2D/T_Dining2D_Table.T_Dining2D_Table"),
                                   TEXT("/Game/MorvekDemo/Art/Dining2D/T_Dining2D_Mother.T_Dining2D_Mother"),
                                   TEXT("/Game/MorvekDemo/Art/Dining2D/T_Dining2D_MotherFork.T_Dining2D_MotherFork")};
enum ESheet : int32 { RoomSheet = 0, PropsSheet = 1, TableSheet = 2, MotherSheet = 3, ForkSheet = 4 };
// Indexes Cards and Materials, not Sheets: the two enums differ in order (the mother is card 2 but
// sheet 3). That works because SetCardFrame sets the card's texture on each call, so a card is not
// tied to one sheet.
enum ECard : int32 { RoomCard = 0, PropsCard = 1, MotherCard = 2, TableCard = 3, ForkCard = 4 };

constexpr double CardPixelCm = 4.0;
// Every card position lands on the sheets' 4 cm grid.
double Snap(double V) { return std::floor(V / CardPixelCm + 0.5) * CardPixelCm; }
// Halves round up, so the form Nearest(v - 0.5) used below is floor(v): v = 1.7 gives 1.
int32 Nearest(double V) { return int32(std::floor(V + 0.5)); }

// The mother's hand in sheet pixels per frame 0..8, from her card's reference point.
constexpr double HandOffsets[9][2] = {{-90, 59}, {-121, 59}, {-153, 59}, {-148, -180}, {-147, -186},
                                      {-203, 29}, {-202, 33}, {-64, -116}, {-24, -150}};
// The nine frames lie side by side in one row, so frame 5 covers columns 2000 to 2400. The mother
// and fork sheets are cut with the same cell.
constexpr int32 MotherCellWidth = 400;
constexpr int32 MotherCellHeight = 460;
}

UMorvekSupper2D::UMorvekSupper2D()
{
    PrimaryComponentTick.bCanEverTick = true;
}

// Returns null when Owner is null or has no root to attach to.
UMorvekSupper2D* UMorvekSupper2D::Create(AActor* Owner)
{
    if (!Owner || !Owner->GetRootComponent())
        return nullptr;
    UMorvekSupper2D* Flat = NewObject<UMorvekSupper2D>(Owner, FName("Supper2D"));
    Flat->SetupAttachment(Owner->GetRootComponent());
    Flat->RegisterComponent();
    return Flat;
}

// On an owner that is not a supper stage, Stage stays unset and every tick takes the hide path.
void UMorvekSupper2D::BeginPlay()
{
    Super::BeginPlay();
    AMorvekBossSupperStage* Owner = Cast<AMorvekBossSupperStage>(GetOwner());
    if (!Owner)
        return;
    Stage = Owner;
    UMaterialInterface* Parent = LoadObject<UMaterialInterface>(nullptr, MorvekMaterialPaths::PlayerSprite, nullptr, LOAD_Quiet);
    UStaticMesh* Plane = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Plane.Plane"), nullptr, LOAD_Quiet);
    // A sheet that fails to load is skipped rather than stored as null, which would shift the
    // later indices. The size test below therefore accepts nothing but the full set.
    for (const TCHAR* Path : SheetPaths)
        if (UTexture2D* Sheet = LoadObject<UTexture2D>(nullptr, Path, nullptr, LOAD_Quiet))
            Sheets.emplace_back(Sheet);
    if (Parent && Plane && Sheets.size() == std::size(SheetPaths))
    {
        for (size_t I = 0; I < Sheets.size(); ++I)
        {
            UStaticMeshComponent* Card = NewObject<UStaticMeshComponent>(Owner, FName(Printf("Supper2DCard%d", int(I))));
            Card->SetupAttachment(this);
            Card->SetStaticMesh(Plane);
            Card->SetCollisionEnabled(ECollisionEnabled::NoCollision);
            Card->SetCastShadow(false);
            // Absolute transforms keep a card where SetCardFrame puts it, even when the stage or
            // this component moves, turns or is scaled.
            Card->SetUsingAbsoluteLocation(true);
            Card->SetUsingAbsoluteRotation(true);
            Card->SetUsingAbsoluteScale(true);
            Card->SetVisibility(false);
            Card->RegisterComponent();
            // Each card needs its own instance because sheet, frame and fade differ per card.
            // SelfLight is passed on once, here, so a later change to the property does not reach
            // the materials.
            UMaterialInstanceDynamic* Material = UMaterialInstanceDynamic::Create(Parent, this);
            Material->SetScalarParameterValue("SelfLight", SelfLight);
            Card->SetMaterial(0, Material);
            Cards.emplace_back(Card);
            Materials.emplace_back(Material);
        }
        bCardsReady = true;
    }
    PrepareLady(*Owner);
}

// Nothing is created until all three slots are found and resolve to the expected types, so
// bLadyReady means that mesh, clip and fork were all set up.
void UMorvekSupper2D::PrepareLady(AMorvekBossSupperStage& Owner)
{
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
    FMorvekVisualSlot Body, Clip, Weapon;
    if (!Visuals || !Visuals->FindSlot(FName("Boss.Giant.Mother"), Body) || !Visuals->FindSlot(FName("Boss.Giant.Mother.Anim"), Clip) ||
        !Visuals->FindSlot(FName("Boss.Giant.Mother.Weapon"), Weapon))
        return;
    auto* Mesh = Cast<USkeletalMesh>(Visuals->ResolveSlot(FName("Boss.Giant.Mother")));
    auto* Anim = Cast<UAnimSequence>(Visuals->ResolveSlot(FName("Boss.Giant.Mother.Anim")));
    auto* Fork = Cast<UStaticMesh>(Visuals->ResolveSlot(FName("Boss.Giant.Mother.Weapon")));
    if (!Mesh || !Anim || !Fork)
        return;
    Lady = NewObject<USkeletalMeshComponent>(&Owner, FName("SupperLady"));
    Lady->SetupAttachment(this);
    Lady->SetUsingAbsoluteLocation(true);
    Lady->SetUsingAbsoluteRotation(true);
    Lady->SetUsingAbsoluteScale(true);
    Lady->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Lady->RegisterComponent();
    Lady->SetSkeletalMesh(Mesh, true);
    Lady->SetWorldScale3D(FVector(Body.Scale));
    Lady->SetVisibility(false);
    LadyClip = Anim;
    const float Length = Anim->GetPlayLength();
    // Keeps the range inside the clip and in order. For a 3 s clip, Start 0.5 and Time 2 give 0.5
    // to 2; Time 0 means up to the end, 0.5 to 3; Time 0.2 is raised to 0.5, which leaves a single
    // pose.
    LadyClipStart = std::max(std::min(Clip.Start, Length), 0.0f);
    LadyClipEnd = Clip.Time > 0.0f ? std::max(std::min(Clip.Time, Length), LadyClipStart) : Length;
    Lady->SetAnimation(Anim);
    // The clip is never left to play: UpdateLady sets its position by hand from the fork's height.
    Lady->Stop();
    Lady->SetPosition(LadyClipStart, false);

    LadyFork = NewObject<UStaticMeshComponent>(&Owner, FName("SupperLadyFork"));
    LadyFork->SetupAttachment(this);
    LadyFork->SetUsingAbsoluteLocation(true);
    LadyFork->SetUsingAbsoluteRotation(true);
    LadyFork->SetUsingAbsoluteScale(true);
    LadyFork->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    LadyFork->SetStaticMesh(Fork);
    LadyFork->RegisterComponent();
    LadyFork->SetVisibility(false);
    FVector Min, Max;
    LadyFork->GetLocalBounds(Min, Max);
    // The longest side of the bounds counts as the fork's length, whichever axis it lies on. The
    // floor of 1 cm keeps the division in UpdateLady valid for an empty mesh.
    const FVector Half = (Max - Min) * 0.5;
    LadyForkLength = float(std::max(2.0 * std::max({Half.X, Half.Y, Half.Z}), 1.0));
    LadyForkScale = Weapon.Scale;
    LadyForkYaw = float(Weapon.Rotation.Yaw);
    // A slot without a bone name keeps the default socket.
    if (!Weapon.Bone.empty())
        HandSocket = FName(Weapon.Bone);
    bLadyReady = true;
}

// Covers the cards only; callers deal with the lady themselves. It runs on every tick without
// cards, so it touches just those still visible.
void UMorvekSupper2D::HideAll()
{
    for (const TObjectPtr<UStaticMeshComponent>& Card : Cards)
        if (Card && Card->GetVisibleFlag())
            Card->SetVisibility(false);
    bCardsShown = false;
}

void UMorvekSupper2D::SetCardFrame(int32 Card, UTexture2D* Sheet, const FIntRect& Cell, const FVector& TopLeft, float Fade)
{
    if (Card < 0 || Card >= int32(Cards.size()) || Card >= int32(Materials.size()) || !Cards[Card] || !Materials[Card] || !Sheet)
        return;
    UMaterialInstanceDynamic* Material = Materials[Card];
    // At least 1, because both sizes are divisors below.
    const double W = std::max(Sheet->GetSurfaceWidth(), 1);
    const double H = std::max(Sheet->GetSurfaceHeight(), 1);
    Material->SetTextureParameterValue("Sheet", Sheet);
    Material->SetVectorParameterValue("SheetSize", FLinearColor(float(W), float(H), 0.0f, 0.0f));
    // The cell as fractions of the sheet: left, top, width, height. On a sheet 3600 pixels wide,
    // columns 800 to 1200 give left 0.222 and width 0.111.
    Material->SetVectorParameterValue("Frame", FLinearColor(float(Cell.Min.X / W), float(Cell.Min.Y / H), float(Cell.Width() / W),
                                                            float(Cell.Height() / H)));
    Material->SetScalarParameterValue("Flip", 0.0f);
    Material->SetScalarParameterValue("Fade", Fade);
    Material->SetScalarParameterValue("Flat", 0.0f);
    // The plane's X runs along +x (the sheet's columns) and its Y down (the rows): it faces +y.
    static const FQuat Upright = FRotationMatrix::MakeFromXY(FVector(1.0, 0.0, 0.0), FVector(0.0, 0.0, -1.0)).ToQuat();
    const double Wide = Cell.Width() * CardPixelCm;
    const double Tall = Cell.Height() * CardPixelCm;
    UStaticMeshComponent* Plane = Cards[Card];
    // The engine plane is 100 cm wide and centred on its origin, so the size is divided by 100 and
    // the centre lies half a card right of and below TopLeft. A 400 x 460 cell is 1600 x 1840 cm:
    // scale 16 by 18.4, centre 800 cm right and 920 cm down.
    Plane->SetWorldTransform(FTransform(Upright, TopLeft + FVector(Wide / 2, 0.0, -Tall / 2), FVector(Wide / 100.0, Tall / 100.0, 1.0)));
    if (!Plane->GetVisibleFlag())
        Plane->SetVisibility(true);
}

// Stagger comes first, then the lean-in, then the fork's height. It advances StaggerSeconds, so it
// must be called once per tick.
int32 UMorvekSupper2D::ComputeMotherFrame(bool bStaggered, float DeltaSeconds, double ForkHeight, float ReadyHeight)
{
    if (bStaggered)
    {
        StaggerSeconds += DeltaSeconds;
        // Frame 7 for the first 1/6 s of a stagger, then frame 8 until it ends.
        return Nearest(12.0 * StaggerSeconds - 0.5) < 2 ? 7 : 8;
    }
    StaggerSeconds = 0.0f;
    if (ElapsedSeconds < LeanInSeconds)
    {
        // Splits the lean-in into three equal parts, frames 0, 1 and 2. With 0.5 s, a time of 0.2
        // s gives R = 2 and frame 1, and 0.4 s gives R = 4 and frame 2. ElapsedSeconds also runs
        // while the cards are hidden, so a late switch to the side view can miss the lean-in.
        const int32 R = std::max(Nearest(6.0 * ElapsedSeconds / std::max(LeanInSeconds, 0.01f) - 0.5), 0);
        return std::min(R / 2, 2);
    }
    // With the fork high, frames 3 and 4 take turns, 0.25 s each: at 1.0 s the frame is 3, at 1.3
    // s it is 4. With a ReadyHeight of 500 this holds from 300 cm up; below that it is frame 5
    // while above 40 cm, then frame 6.
    if (ForkHeight >= 0.6 * ReadyHeight)
        return 3 + (Nearest(8.0 * ElapsedSeconds - 0.5) / 2) % 2;
    return ForkHeight > 40.0 ? 5 : 6;
}

// Positions are worked out in whole sheet pixels and turned back into centimetres: column c lies
// at c * 4 + H, and row r at (352 - r) * 4 + F, so row 352 is level with the boss's feet.
void UMorvekSupper2D::UpdateCards(AMorvekBossSupperStage& Owner, float SideWeight)
{
    AMorvekBoss* Boss = Owner.Boss.Get();
    const APlayerController* Controller = GetWorld() ? GetWorld()->GetFirstPlayerController<APlayerController>() : nullptr;
    if (!Boss || !Controller || !Owner.Room)
        return;
    FVector Camera;
    FRotator Facing;
    Controller->GetPlayerViewPoint(Camera, Facing);
    const FVector P0 = Owner.Room->GetLanePoint(0.0f, 0.0f);
    const double Lane = P0.Y;
    // World X of column 0, which is the table card's left edge.
    const double H = P0.X - 4800.0;
    const double F = Boss->GetFeetZ();
    // Camera position in sheet pixels. A camera move of 400 cm along X changes O by 100, which
    // shifts the room card by 70 pixels (280 cm) and the props card by 15 (60 cm).
    const double O = (Camera.X - H) / 4.0 - 240.0;
    const double M = 217.0 - (Camera.Z - F) / 4.0;
    // The fork's column, from which both the mother's card and her hand are placed, so she follows
    // the fork sideways.
    const double Q = (Owner.ForkX - H) / 4.0 + 203.0;
    const float Fade = SideWeight;

    // Y is not snapped, as it only sets depth. The cards face +y, so from back to front they are
    // room (-40), props (-30), mother (-20), table (-10) and fork (-5).
    auto Corner = [](double X, double Y, double Z) { return FVector(Snap(X), Y, Snap(Z)); };
    SetCardFrame(RoomCard, Sheets[RoomSheet], FIntRect(0, 0, 1312, 511),
                 Corner(std::floor(0.7 * O - 295.5) * 4.0 + H, Lane - 40.0, (352.0 - std::floor(0.7 * M - 180.5)) * 4.0 + F), Fade);
    SetCardFrame(PropsCard, Sheets[PropsSheet], FIntRect(0, 0, 2148, 560),
                 Corner(std::floor(0.15 * O - 53.5) * 4.0 + H, Lane - 30.0, (352.0 - std::floor(0.15 * M - 69.5)) * 4.0 + F), Fade);
    SetCardFrame(TableCard, Sheets[TableSheet], FIntRect(0, 0, 2400, 528), Corner(H, Lane - 10.0, 1408.0 + F), Fade);
    // Frame indexes HandOffsets as well as the sheet, so it must stay within 0..8.
    const int32 Frame = std::clamp(MotherFrame, 0, 8);
    const FIntRect Cell(MotherCellWidth * Frame, 0, MotherCellWidth * Frame + MotherCellWidth, MotherCellHeight);
    // With ForkX 2000 cm right of H, Q is 703 and the card starts at column 463, or H + 1852
    // before snapping.
    const double MotherX = std::floor(Q - 239.5) * 4.0 + H;
    SetCardFrame(MotherCard, Sheets[MotherSheet], Cell, Corner(MotherX, Lane - 20.0, 1720.0 + F), Fade);
    // Same cell and corner as the mother, so the fork lines up with her hand while lying in front
    // of the table.
    SetCardFrame(ForkCard, Sheets[ForkSheet], Cell, Corner(MotherX, Lane - 5.0, 1720.0 + F), Fade);
    // For the same Q of 703, frame 0 puts the hand at column 613 and row 381: H + 2452, and 116 cm
    // below the feet.
    HandPoint = Corner(std::floor(HandOffsets[Frame][0] + Q + 0.5) * 4.0 + H, Lane - 5.0,
                       (352.0 - std::floor(HandOffsets[Frame][1] + 322.5)) * 4.0 + F);
}

void UMorvekSupper2D::UpdateLady(AMorvekBossSupperStage& Owner, float DeltaSeconds)
{
    AMorvekBoss* Boss = Owner.Boss.Get();
    if (!bLadyReady || !Owner.Room || !Boss || !Lady || !LadyFork)
        return;
    if (!bDrawCards)
    {
        if (Lady->GetVisibleFlag())
            Lady->SetVisibility(false);
        if (LadyFork->GetVisibleFlag())
            LadyFork->SetVisibility(false);
        return;
    }
    // The room's own seated figure gives way to this one.
    std::vector<USkeletalMeshComponent*> Figures;
    // The lady belongs to the stage, not to the room, so this loop does not hide her.
    Owner.Room->GetComponents(Figures);
    for (USkeletalMeshComponent* Figure : Figures)
        if (Figure && Figure->GetVisibleFlag())
            Figure->SetVisibility(false);
    Lady->SetVisibility(!bRoomHidden);
    LadyFork->SetVisibility(!bRoomHidden && !bLadyShownIn3D);
    if (bRoomHidden)
        return;

    const FVector Room = Owner.Room->GetActorLocation();
    // The first update jumps to the fork; later ones close part of the gap, about 7% per tick at
    // 60 ticks a second. The cap at 1 makes a tick of 0.25 s or longer land on the fork instead of
    // passing it.
    LadyX = bLadyXSet ? LadyX + (Owner.ForkX - LadyX) * std::min(4.0 * DeltaSeconds, 1.0) : Owner.ForkX;
    bLadyXSet = true;
    Lady->SetWorldLocationAndRotation(FVector(LadyX, Room.Y - 2500.0, Room.Z - 1920.0), FRotator(0.0, 0.0, 0.0));

    const double F = Boss->GetFeetZ();
    const bool bStaggered = Boss->GetState() == EBossState::Staggered;
    // T is 1 with the tip at hover height or above and 0 at the feet or in a stagger, so the clip
    // runs from start to end as the fork comes down. With a clip range of 0.5 to 2 s, a hover
    // height of 400 and the tip 100 cm up, T is 0.25 and the position 1.625 s.
    const double T = bStaggered ? 0.0 : std::clamp((Owner.ForkTip - F) / std::max(double(Owner.ForkHoverHeight), 1.0), 0.0, 1.0);
    Lady->SetPosition(float(LadyClipEnd + (LadyClipStart - LadyClipEnd) * T), false);

    const FVector Hand = Lady->GetSocketTransform(HandSocket).GetLocation();
    const FVector Aim(Owner.ForkX, Owner.ForkY, Owner.ForkTip);
    const FVector Reach = Aim - Hand;
    const double Distance = Reach.Size();
    // Points straight down when hand and tip coincide, where no direction can be computed.
    const FVector Along = Distance > 1e-3 ? Reach / Distance : FVector(0.0, 0.0, -1.0);
    FVector TowardCamera(0.0, -1.0, 0.0);
    if (const AMorvekPlayerCharacter* Player = Owner.Player.Get(); Player && Player->Camera)
        TowardCamera = Player->Camera->GetComponentLocation() - Hand;
    // The fork is stretched to reach from hand to tip, within 0.25 to 3 times the slot's scale. A
    // 100 cm mesh at slot scale 1 with 450 cm to cover stops at scale 3, 150 cm short;
    // ForkTipPoint records that drawn end, not the aim.
    const double Scale = std::clamp(Distance / LadyForkLength, 0.25 * LadyForkScale, 3.0 * LadyForkScale);
    // The mesh's +Z points back at the hand and its X turns as far towards the camera as that
    // allows. The slot's yaw is applied first, about the mesh's own Z.
    const FQuat Rotation = FRotationMatrix::MakeFromZX(-Along, TowardCamera).ToQuat() * FRotator(0.0, LadyForkYaw, 0.0).Quaternion();
    ForkTipPoint = Hand + Along * (Scale * LadyForkLength);
    // The mesh is centred: halfway between the hand and the tip.
    LadyFork->SetWorldTransform(FTransform(Rotation, Hand + Along * (Scale * LadyForkLength * 0.5), FVector(Scale)));
}

void UMorvekSupper2D::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    AMorvekBossSupperStage* Owner = Stage.Get();
    UWorld* World = GetWorld();
    // bCardsReady is part of the test, so without the full card set the lady stays hidden too.
    const bool bLive = bCardsReady && Owner && Owner->Room && Owner->Boss.Get() && World &&
                       World->GetFirstPlayerController<APlayerController>() && !Owner->HasEnded();
    if (!bLive)
    {
        HideAll();
        if (Lady && Lady->GetVisibleFlag())
            Lady->SetVisibility(false);
        if (LadyFork && LadyFork->GetVisibleFlag())
            LadyFork->SetVisibility(false);
        return;
    }
    ElapsedSeconds += DeltaTime;
    const float W = AMorvekPlayerCharacter::GetSideViewWeight(this);
    // Up to a weight of 0.5 the cards fade in over the 3D room; beyond it the room and the lady
    // are hidden and the cards stand alone.
    bCardsShown = bDrawCards && W > 0.004f;
    const bool bHideRoom = bDrawCards && W > 0.5f;
    if (bHideRoom != bRoomHidden)
    {
        bRoomHidden = bHideRoom;
        Owner->Room->SetActorHiddenInGame(bRoomHidden);
    }
    bLadyShownIn3D = !bDrawCards && W > 0.5f;
    // Must come after bRoomHidden is set, which it reads, and before the early return, since the
    // lady is needed when no cards show.
    UpdateLady(*Owner, DeltaTime);
    if (!bCardsShown)
    {
        HideAll();
        return;
    }
    const AMorvekBoss* Boss = Owner->Boss.Get();
    // Runs only while cards are shown, so the stagger clock stands still otherwise.
    MotherFrame = ComputeMotherFrame(Boss->GetState() == EBossState::Staggered, DeltaTime, Owner->ForkTip - Boss->GetFeetZ(),
                                     Owner->ForkReadyHeight);
    UpdateCards(*Owner, W);
}

void UMorvekSupper2D::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // Undoes the hiding only if this component did it; the room would otherwise stay hidden once
    // nothing ticks here.
    if (bRoomHidden)
        if (AMorvekBossSupperStage* Owner = Stage.Get(); Owner && Owner->Room)
            Owner->Room->SetActorHiddenInGame(false);
    bRoomHidden = false;
    Super::EndPlay(EndPlayReason);
}
