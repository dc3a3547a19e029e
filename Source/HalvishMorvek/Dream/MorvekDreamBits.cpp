/*
 * Simulates small short-lived sprites on the dream plane, with a card and material for each. Emit
 * loads the shared sheet on its first call, finds the kind's row and takes a bit from AcquireBit,
 * which reuses a dead one before it makes a new card, up to MaxBits. Tick ages, moves and turns
 * the living bits in pixel units and converts to world units only to place the card. A dead bit's
 * card is hidden and kept for reuse.
 */
#include "Dream/MorvekDreamBits.h"

#include "Dream/MorvekDreamCoordinates.h"
#include "Dream/MorvekDreamLoops.h"
#include "Meshes/MorvekRuntimeMaterials.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Assets/ImageUtils.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/Texture2D.h"
#include "Core/Math/MathUtility.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/SceneComponent.h"

#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekDreamBits, CLASS_None)
{
    MORVEK_PROPERTY(Root);
    MORVEK_PROPERTY(Sheet);
    MORVEK_PROPERTY(Materials);
}

namespace
{
// Rows run from 0 to 10 and Frames is at most 4, to fit the grid of 4 columns and 11 rows that
// Tick divides the sheet into.
struct FBitKind
{
    const char* Name;
    int32 Row;
    int32 Frames;
};
constexpr FBitKind BitKinds[] = {{"leaf_a", 0, 4}, {"leaf_b", 1, 4}, {"petal_a", 2, 4}, {"petal_b", 3, 4},
                                 {"rock", 4, 4},   {"sand", 5, 2},   {"mote", 6, 3},    {"firefly", 7, 4},
                                 {"ember", 8, 3},  {"drop", 9, 2},   {"shard", 10, 2}};

float Draw01()
{
    // Keeps 15 bits and divides by their largest value, so both 0 and 1 can come up.
    return float(FMath::Rand() & 32767) / 32767.0f;
}
}

AMorvekDreamBits::AMorvekDreamBits()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.TickGroup = TG_PostPhysics;
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root);
}

// The bit is returned still dead; Emit fills it and sets bAlive. A bit whose component is gone is
// passed over but still counts towards MaxBits.
FMorvekDreamBit* AMorvekDreamBits::AcquireBit()
{
    for (FMorvekDreamBit& Bit : Bits)
        if (!Bit.bAlive && Bit.Component.IsValid())
            return &Bit;
    if (int32(Bits.size()) >= MaxBits)
        return nullptr;
    UMaterialInstanceDynamic* Material = nullptr;
    UStaticMeshComponent* Card = MakeDreamSpriteCard(this, Root.Get(), 8.0, 8.0, Sheet.Get(), &Material);
    if (!Card)
        return nullptr;
    // 32 by 88 pixels is 4 columns and 11 rows of 8 by 8 frames.
    Material->SetVectorParameterValue(FName("SheetSize"), FLinearColor(32.0f, 88.0f, 0.0f, 0.0f));
    Card->SetVisibility(false, true);
    Materials.push_back(Material);
    FMorvekDreamBit& Bit = Bits.emplace_back();
    Bit.Component = Card;
    Bit.Material = Material;
    return &Bit;
}

void AMorvekDreamBits::Emit(FName Kind, const FVector2D& Position, const FVector2D& Velocity, float Lifetime, float Gravity,
                            float Drag, float Fps, float Angle, float Spin)
{
    if (!bSheetTried)
    {
        // Set before the load, so a missing picture is looked for once; later calls stop at the
        // Sheet test below.
        bSheetTried = true;
        const FString File = FindPictureFile("UI/Dream/cave_fx.png");
        if (UTexture2D* Texture = File.empty() ? nullptr : FImageUtils::ImportFileAsTexture2D(File, this))
        {
            Texture->SRGB = true;
            Texture->Filter = TF_Nearest;
            Texture->AddressX = TA_Clamp;
            Texture->AddressY = TA_Clamp;
            Texture->UpdateResource();
            Texture->ReleaseCpuPixels();
            Sheet = Texture;
        }
    }
    if (!Sheet.Get())
        return;
    const FBitKind* Found = nullptr;
    for (const FBitKind& K : BitKinds)
        if (Kind == FName(K.Name))
            Found = &K;
    if (!Found)
        return;
    FMorvekDreamBit* Bit = AcquireBit();
    if (!Bit)
        return;
    Bit->Position = Position;
    Bit->Velocity = Velocity;
    // The floor keeps Age / Lifetime in Tick from dividing by zero.
    Bit->Lifetime = std::max(Lifetime, 0.01f);
    Bit->Age = 0.0f;
    Bit->Gravity = Gravity;
    Bit->Drag = Drag;
    Bit->FramesPerSecond = Fps;
    Bit->Angle = Angle;
    Bit->Spin = Spin;
    Bit->Row = Found->Row;
    Bit->FrameCount = Found->Frames;
    // No real frame is -1, so the next visible Tick writes the Frame parameter even if a reused
    // card still shows another kind's row.
    Bit->CurrentFrame = -1;
    Bit->bAlive = true;
    ++EmittedCount;
}

void AMorvekDreamBits::BurstShards(int32 Count, const FVector2D& Position, float Direction)
{
    for (int32 I = 0; I < Count; ++I)
    {
        // Drawn one by one into named values: as arguments of a single call their order would be
        // unspecified, and the same seed could give different bursts.
        const float R1 = Draw01(), R2 = Draw01(), R3 = Draw01(), R4 = Draw01();
        const float R5 = Draw01(), R6 = Draw01(), R7 = Draw01(), R8 = Draw01();
        const float Spin = 28.0f * R1 - 14.0f;
        const float Angle = 6.0f * R2;
        const float Lifetime = 0.45f + 0.35f * R3;
        // From -120 to -20, which is upwards, since pixel Y grows downwards.
        const double VY = 100.0 * R4 - 120.0;
        // A spread of -40 to 40, less a push of 10 to 90 along Direction: for Direction 1 the
        // speed lies between -130 and 30.
        const double VX = (80.0 * R5 - 40.0) - (80.0 * R6 + 10.0) * Direction;
        const FVector2D At(Position.X + 6.0 * R8 - 3.0, Position.Y + 6.0 * R7 - 3.0);
        Emit(FName("shard"), At, FVector2D(VX, VY), Lifetime, 520.0f, 0.8f, 12.0f, Angle, Spin);
    }
}

void AMorvekDreamBits::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    const bool bSide = AMorvekPlayerCharacter::GetSideViewWeight(this) > 0.5f;
    const double Z0 = GetDreamOrigin().Z;
    for (FMorvekDreamBit& Bit : Bits)
    {
        UStaticMeshComponent* Card = Bit.Component.Get();
        UMaterialInstanceDynamic* Material = Bit.Material.Get();
        if (!Card || !Material)
        {
            Bit.bAlive = false;
            continue;
        }
        if (Bit.bAlive)
        {
            // Ageing comes first, so a bit that expires in this frame is hidden without being
            // moved or drawn again.
            Bit.Age += DeltaSeconds;
            if (Bit.Age >= Bit.Lifetime)
                Bit.bAlive = false;
        }
        if (!Bit.bAlive)
        {
            if (Card->IsVisible())
                Card->SetVisibility(false, true);
            continue;
        }
        Bit.Velocity.Y += double(Bit.Gravity) * DeltaSeconds;
        // The exponential makes the slowdown independent of the frame rate: a drag of 0.8 leaves
        // about 45% of the speed after one second, however it is split into steps.
        if (Bit.Drag > 0.0f)
            Bit.Velocity *= std::exp(-double(Bit.Drag) * DeltaSeconds);
        Bit.Position += Bit.Velocity * double(DeltaSeconds);
        Bit.Angle += Bit.Spin * DeltaSeconds;
        if (Card->IsVisible() != bSide)
            Card->SetVisibility(bSide, true);
        // Motion above goes on while the cards are hidden, so bits are in the right place when the
        // side view returns.
        if (!bSide)
            continue;
        // With a frame rate the frames loop: at 12 per second and age 0.3, floor(3.6) = 3, which
        // for 2 frames is frame 1. Without one they play once over the lifetime: 4 frames at 60%
        // of it give frame 2.
        const int32 Frame = Bit.FramesPerSecond > 0.0f
                                ? int32(std::floor(Bit.FramesPerSecond * Bit.Age)) % std::max(Bit.FrameCount, 1)
                                : std::min(Bit.FrameCount - 1, int32(std::floor(Bit.Age / Bit.Lifetime * Bit.FrameCount)));
        if (Frame != Bit.CurrentFrame)
        {
            Bit.CurrentFrame = Frame;
            // Offset in the sheet, then frame size, both as shares of the whole: row 10, frame 1
            // starts at (0.25, 10/11).
            Material->SetVectorParameterValue(FName("Frame"), FLinearColor(Frame * 0.25f, Bit.Row / 11.0f, 0.25f, 1.0f / 11.0f));
        }
        // Full strength for the first third of the lifetime, then a straight fade: 0.75 at half,
        // nearing 0 at the end.
        Material->SetScalarParameterValue(FName("Fade"), std::min(1.5f * (1.0f - Bit.Age / Bit.Lifetime), 1.0f));
        // Turned by the angle about Y: X axis (cos a, 0, -sin a), Y axis (-sin a, 0, -cos a).
        const double C = std::cos(Bit.Angle), S = std::sin(Bit.Angle);
        const FVector XAxis(C, 0.0, -S), YAxis(-S, 0.0, -C);
        // Comes out as (0, 1, 0) for any angle, so the card turns within its plane and keeps
        // facing along Y.
        const FVector ZAxis = FVector::CrossProduct(XAxis, YAxis);
        const FMatrix Basis(XAxis, YAxis, ZAxis, FVector::ZeroVector);
        // One pixel is 4 cm and Y is flipped into Z: pixel (10, 5) lands at X 40, Z0 - 20. The
        // fixed Y of 49 puts all bits at one depth.
        Card->SetWorldLocationAndRotation(FVector(4.0 * Bit.Position.X, 49.0, Z0 - 4.0 * Bit.Position.Y), Basis.Rotator());
    }
}
