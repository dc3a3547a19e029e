/*
 * Throws household props from a machine when the player touches its front or strikes it. A touch
 * found in Tick() and a sword hit both end in TryDispense(), which checks the cooldown, spawns an
 * item at the chute, picks a landing point and records the throw in Items. TickFlights() then
 * moves the recorded items along their arcs, while TickLamp() works out its flashes from
 * LastDispenseTime alone. BeginPlay() has to build the body before the base class applies the
 * visual slot; after that bSlotApplied decides which chute position is used.
 */
#include "Props/MorvekPropDispenser.h"

#include "Audio/MorvekAudio.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Core/Math/MathUtility.h"
#include "Core/Strings.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

namespace
{
struct FItemKind
{
    const char* Name;
    EMorvekPropShape Shape;
    FVector Size;
    // Lifts the shape's centre so that the item's origin lies at its base: a Bell 28 high has its
    // centre at 14. Landing points are at floor height, so without this an item would sink halfway
    // into the floor.
    double CentreHeight;
    FLinearColor Color;
};

// The row number is the Kind that KindFromRandom() returns. Name also becomes part of the slot
// name in SpawnItem(), so a renamed row asks for a different visual slot.
const FItemKind ItemKinds[AMorvekPropDispenser::NumItemKinds] = {
    {"Bell", EMorvekPropShape::Sphere, FVector(28, 28, 28), 14.0, FLinearColor(0.9f, 0.1f, 0.1f, 1.0f)},
    {"Teacup", EMorvekPropShape::Cube, FVector(22, 22, 22), 11.0, FLinearColor(0.95f, 0.95f, 0.95f, 1.0f)},
    {"Croissant", EMorvekPropShape::Cone, FVector(28, 28, 40), 20.0, FLinearColor(1.0f, 0.8f, 0.1f, 1.0f)},
    {"Cake", EMorvekPropShape::Cylinder, FVector(22, 22, 32), 16.0, FLinearColor(0.1f, 0.6f, 0.55f, 1.0f)},
    {"Bread", EMorvekPropShape::Cylinder, FVector(30, 30, 6), 3.0, FLinearColor(0.5f, 0.2f, 0.7f, 1.0f)},
    {"Candle", EMorvekPropShape::Sphere, FVector(24, 24, 31), 15.0, FLinearColor(0.95f, 0.9f, 0.75f, 1.0f)},
};

// The shape body's chute mouth, used until the slot's mesh replaces the body.
const FVector ShapeChuteLocal(62.0, 0.0, 70.0);
// How far past the touch radius the player must step before the next touch counts.
constexpr float TouchRearmMargin = 80.0f;
const FLinearColor LampLit(1.0f, 1.0f, 0.8f, 1.0f);
const FLinearColor LampDim(0.5f, 0.4f, 0.12f, 1.0f);

// Clamping keeps a stray Kind inside the table: -1 gives the Bell and 9 gives the Candle.
const FItemKind& GetItemKind(int32 Kind)
{
    return ItemKinds[std::clamp(Kind, 0, AMorvekPropDispenser::NumItemKinds - 1)];
}
}

MORVEK_IMPLEMENT_STRUCT(FMorvekDispensedItem)
{
    MORVEK_PROPERTY(Item);
}

MORVEK_IMPLEMENT_CLASS(AMorvekPropDispenser, CLASS_None)
{
    MORVEK_PROPERTY(CooldownSeconds);
    MORVEK_PROPERTY(MaxItems);
    MORVEK_PROPERTY(TouchRadius);
    MORVEK_PROPERTY(FlightSeconds);
    MORVEK_PROPERTY(StandSlot);
    MORVEK_PROPERTY(ArtChuteLocal);
    MORVEK_PROPERTY(Items);
    MORVEK_PROPERTY(Lamp);
}

AMorvekPropDispenser::AMorvekPropDispenser()
{
    VisualSlot = FName("Void.Dispenser");
    PrimaryActorTick.bStartWithTickEnabled = true;
}

// ---- Body ------------------------------------------------------------------------------------

void AMorvekPropDispenser::BuildBody()
{
    if (bBodyBuilt)
        return;
    bBodyBuilt = true;
    const FRotator None(0.0, 0.0, 0.0);
    const FLinearColor Trim(0.072f, 0.21f, 0.3f, 0.6f);
    AddShape(EMorvekPropShape::Cube, FVector(0, 0, 105), None, FVector(100, 120, 210), FLinearColor(0.12f, 0.35f, 0.5f, 1.0f), true);
    AddShape(EMorvekPropShape::Cube, FVector(51, 0, 145), None, FVector(3, 90, 90), FLinearColor(0.7f, 0.85f, 0.9f, 1.0f), false);
    // The dark mouth. It covers x 48 to 64 and z 45 to 79, which encloses ShapeChuteLocal (62, 0,
    // 70), so move both together.
    AddShape(EMorvekPropShape::Cube, FVector(56, 0, 62), None, FVector(16, 70, 34), FLinearColor(0.02f, 0.02f, 0.02f, 1.0f), false);
    AddShape(EMorvekPropShape::Cube, FVector(52, 42, 100), None, FVector(4, 8, 22), FLinearColor(0.9f, 0.8f, 0.3f, 1.0f), false);
    AddShape(EMorvekPropShape::Cube, FVector(0, 0, 214), None, FVector(110, 130, 10), Trim, false);
    Lamp = AddShape(EMorvekPropShape::Sphere, FVector(0, 0, 232), None, FVector(34, 34, 34), FLinearColor(1.0f, 0.85f, 0.3f, 1.0f), false);
    AddShape(EMorvekPropShape::Sphere, FVector(58, -26, 128), None, FVector(22, 22, 22), FLinearColor(0.9f, 0.1f, 0.1f, 1.0f), false);
    AddShape(EMorvekPropShape::Cube, FVector(58, 4, 126), None, FVector(18, 18, 18), FLinearColor(0.95f, 0.95f, 0.95f, 1.0f), false);
    AddShape(EMorvekPropShape::Cone, FVector(58, 30, 130), None, FVector(20, 20, 28), FLinearColor(1.0f, 0.8f, 0.1f, 1.0f), false);
    AddShape(EMorvekPropShape::Cube, FVector(58, 0, 112), None, FVector(16, 88, 3), Trim, false);
    if (!StandSlot.IsNone())
        AddSlotMesh(StandSlot, FVector(0.0, 0.0, 0.0), None, Root, false);
}

void AMorvekPropDispenser::BeginPlay()
{
    BuildBody();
    Super::BeginPlay();   // applies the visual slot
}

// ---- Throwing ----------------------------------------------------------------------------------

int32 AMorvekPropDispenser::KindFromRandom(int32 R)
{
    // The factor is about 6 / 32767, so 5461 gives 0.99997 and kind 0, while 5462 gives 1.0002 and
    // kind 1. The top value 32767 reaches 6, one past the table, and min() brings it back to 5.
    return std::min(int32(double(R) * 0.00018311106), NumItemKinds - 1);
}

const char* AMorvekPropDispenser::GetItemKindName(int32 Kind)
{
    return GetItemKind(Kind).Name;
}

FVector AMorvekPropDispenser::LandingPointLocal(int32 RAngle, int32 RDistance)
{
    // The angle is in radians. Two zeros give -50 degrees and 50 cm, which lands at about (87.1,
    // -38.3, 0).
    const double Angle = double(RAngle) * 5.326485e-5 - 0.87266463;
    const double Distance = double(RDistance) * 0.003051851 + 50.0;
    return FVector(55.0 + Distance * std::cos(Angle), Distance * std::sin(Angle), 0.0);
}

FVector AMorvekPropDispenser::GetChuteLocal() const
{
    return bSlotApplied ? ArtChuteLocal : ShapeChuteLocal;
}

AMorvekPropActor* AMorvekPropDispenser::SpawnItem(int32 Kind)
{
    const FItemKind& Entry = GetItemKind(Kind);
    AMorvekPropActor* Item = SpawnPropActor(GetWorld(), GetActorTransform().TransformPosition(GetChuteLocal()), GetActorRotation());
    if (!Item)
        return nullptr;
    Item->AddShape(Entry.Shape, FVector(0.0, 0.0, Entry.CentreHeight), FRotator(0.0, 0.0, 0.0), Entry.Size, Entry.Color, false);
    // Applied at once when the item has already begun play.
    Item->SetVisualSlot(FName(Printf("Void.Item.%s", Entry.Name)));
    return Item;
}

bool AMorvekPropDispenser::TryDispense()
{
    const UWorld* World = GetWorld();
    const double Now = World ? World->GetTimeSeconds() : 0.0;
    // LastDispenseTime starts at -1000, so with the default cooldown the first throw passes even
    // at world time 0.
    if (Now - LastDispenseTime < CooldownSeconds)
        return false;
    LastDispenseTime = Now;

    AMorvekPropActor* Item = SpawnItem(KindFromRandom(FMath::Rand15()));
    if (!Item)
        return false;

    FMorvekDispensedItem Entry;
    Entry.Item = Item;
    Entry.Start = Item->GetActorLocation();
    // Drawn in two statements because C++ does not fix the order in which call arguments are
    // evaluated; the same random sequence thus gives the same landing point.
    const int32 RAngle = FMath::Rand15();
    const int32 RDistance = FMath::Rand15();
    Entry.Target = GetActorTransform().TransformPosition(LandingPointLocal(RAngle, RDistance));
    LastTarget = Entry.Target;
    Items.push_back(Entry);

    // TapCount is read before it goes up, so the throws play note1, note2, note3 and then note1
    // again.
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        Audio->PlayCueAtLocation(this, FName(Printf("fork_dish_tap_note%d", TapCount % 3 + 1)), Entry.Start);
    ++TapCount;

    // At least 1, so that the item just added at the back survives the trimming below.
    const size_t Limit = size_t(std::max(MaxItems, 1));
    while (Items.size() > Limit)
    {
        // The prop may already be gone, but its entry is erased either way. Until then such an
        // entry still counts towards the limit.
        if (AMorvekPropActor* Oldest = Items.front().Item.Get(); IsValid(Oldest))
            Oldest->Destroy();
        Items.erase(Items.begin());
    }
    return true;
}

void AMorvekPropDispenser::OnSwordHit(AActor* Striker, float Damage)
{
    (void)Striker;
    (void)Damage;
    TryDispense();
}

// ---- Tick --------------------------------------------------------------------------------------

void AMorvekPropDispenser::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // Touch comes before the flights, so an item thrown by a touch makes its first step in the
    // same tick.
    TickTouch();
    TickFlights(DeltaSeconds);
    TickLamp();
}

void AMorvekPropDispenser::TickTouch()
{
    const AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    if (!Player)
        return;
    // Taken in the machine's frame without its scale, so TouchRadius stays in world centimetres.
    // Height plays no part in the distance.
    const FVector P = GetActorTransform().InverseTransformPositionNoScale(Player->GetActorLocation());
    const double Distance = std::sqrt(P.X * P.X + P.Y * P.Y);
    if (P.X > 0.0 && Distance < TouchRadius)
    {
        if (bTouchArmed)
        {
            // Disarmed whatever TryDispense() returns: a touch during the cooldown is used up too.
            // With the defaults the player must then get more than 250 cm away, and standing
            // behind the machine does not rearm it.
            bTouchArmed = false;
            TryDispense();
        }
    }
    else if (Distance > TouchRadius + TouchRearmMargin)
        bTouchArmed = true;
}

void AMorvekPropDispenser::TickFlights(float DeltaSeconds)
{
    const double Yaw = GetActorRotation().Yaw;
    for (FMorvekDispensedItem& Entry : Items)
    {
        AMorvekPropActor* Item = Entry.Item.Get();
        if (Entry.bLanded || !IsValid(Item))
            continue;
        Entry.Elapsed += DeltaSeconds;
        // The clamp makes the last step land exactly on Target, however long the frame was. A
        // flight time of zero or less lands the item at once and avoids the division.
        const float E = FlightSeconds <= 0.0f ? 1.0f : FMath::Clamp(Entry.Elapsed / FlightSeconds, 0.0f, 1.0f);
        FVector Location = Entry.Start + (Entry.Target - Entry.Start) * double(E);
        // Adds a half sine to the straight line from Start to Target: nothing at either end and 90
        // cm at E = 0.5.
        Location.Z += std::sin(double(E) * PI) * 90.0;
        Item->SetActorLocationAndRotation(Location, FRotator(0.0, 300.0 * E + Yaw, 0.0));
        // A landed item is skipped from the next tick on, so its position is no longer written
        // here.
        Entry.bLanded = E >= 1.0f;
    }
}

void AMorvekPropDispenser::TickLamp()
{
    if (!Lamp)
        return;
    const UWorld* World = GetWorld();
    const double T = (World ? World->GetTimeSeconds() : 0.0) - LastDispenseTime;
    // Lit for the first half of each 0.2 s until 0.6 s have passed: T = 0.25 leaves 0.05 and is
    // lit, T = 0.35 leaves 0.15 and is dim.
    const bool bLit = T < 0.6 && std::fmod(T, 0.2) < 0.1;
    SetMeshColor(Lamp, bLit ? LampLit : LampDim);
}
