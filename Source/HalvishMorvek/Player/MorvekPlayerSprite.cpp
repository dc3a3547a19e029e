/*
 * Loads the player's sprite sheet and, on each tick, turns the player's state into one textured
 * card placed at the feet. LoadSheetFromText parses the sheet into Data, builds the materials and
 * sets bLoaded, without which TickComponent stops right after its base call. The tick order
 * matters: the fade and foot position come first, UpdateClip then picks CurrentAnim and
 * FrameIndex, and only after that can the tip, the material parameters and the card's transform be
 * worked out. MakeCardTransform is static and takes its axes and camera position from the caller.
 */
#include "Player/MorvekPlayerSprite.h"

#include "Meshes/MorvekRuntimeMaterials.h"
#include "Player/CombatComponent.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekSuperMove.h"
#include "Player/RealityComponent.h"

#include "Assets/AssetPaths.h"
#include "Assets/ConstructorHelpers.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/StaticMesh.h"
#include "Assets/Texture2D.h"
#include "Core/FileHelper.h"
#include "Core/Math/RotationMatrix.h"
#include "Core/Paths.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/World.h"

#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekPlayerSprite);

MORVEK_IMPLEMENT_STRUCT(FMorvekSpriteFxCard)
{
    MORVEK_PROPERTY(Card);
    MORVEK_PROPERTY(Material);
}

MORVEK_IMPLEMENT_CLASS(UMorvekPlayerSprite, CLASS_None)
{
    MORVEK_PROPERTY(SwapStart);
    MORVEK_PROPERTY(SwapEnd);
    MORVEK_PROPERTY(TowardCamera);
    MORVEK_PROPERTY(bForceSwapPose);
    MORVEK_PROPERTY(Data);
    MORVEK_PROPERTY(Material);
    MORVEK_PROPERTY(SlashCard);
    MORVEK_PROPERTY(SlashMaterial);
    MORVEK_PROPERTY(EffectCards);
    MORVEK_PROPERTY(EffectSheets);
}

namespace
{
UStaticMesh* PlaneMesh()
{
    // The finder is a function static, so the lookup happens once. ConstructorHelpers may only run
    // inside a constructor; the component's own constructor makes the first call, and CreateCard
    // later reuses the result.
    static ConstructorHelpers::FObjectFinder<UStaticMesh> Plane(TEXT("/Engine/BasicShapes/Plane.Plane"));
    return Plane.Object;
}

void MakeCardLike(UStaticMeshComponent& Card)
{
    Card.SetStaticMesh(PlaneMesh());
    Card.SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Card.SetGenerateOverlapEvents(false);
    Card.SetCastShadow(false);
    // Absolute location, rotation and scale let the tick assign world transforms directly. Without
    // them a card attached to this component would be moved and scaled a second time by its
    // parent.
    Card.SetUsingAbsoluteLocation(true);
    Card.SetUsingAbsoluteRotation(true);
    Card.SetUsingAbsoluteScale(true);
    Card.SetVisibility(false);
}

// A texture named by the data file: only a checked object path under the content mounts loads.
UTexture2D* LoadSheetTexture(const FString& Path)
{
    if (FAssetPaths::NormalizeAssetPath(Path).empty())
        return nullptr;
    return LoadObject<UTexture2D>(nullptr, Path, nullptr, LOAD_Quiet);
}
}

UMorvekPlayerSprite::UMorvekPlayerSprite()
{
    MakeCardLike(*this);
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.TickGroup = TG_PostPhysics;
}

float UMorvekPlayerSprite::GetStandingHeightCm() const
{
    return float(Data.StandingPixels) * Data.CmPerPixel;
}

std::vector<FName> UMorvekPlayerSprite::GetEffectNames() const
{
    std::vector<FName> Names;
    for (const FMorvekSpriteFx& Fx : Data.Effects)
        Names.emplace_back(Fx.Name);
    return Names;
}

const FMorvekSpriteAnim* UMorvekPlayerSprite::FindAnim(FName Name) const
{
    return Data.FindAnim(Name.ToString());
}

float UMorvekPlayerSprite::ComputeFade(float B) const
{
    // Written as a negated comparison so that a NaN blend also gives full opacity.
    if (!(B >= SwapStart))
        return 1.0f;
    const float E = std::max(SwapEnd, SwapStart + 0.01f);
    if (B >= E)
        return 0.0f;
    // With SwapStart 0.1 and SwapEnd 0.45, a blend of 0.1875 gives T = 0.25, and the fade is 1 -
    // 0.0625 x 2.5, about 0.84. At 0.275 it is exactly half.
    const float T = (B - SwapStart) / (E - SwapStart);
    return 1.0f - T * T * (3.0f - 2.0f * T);
}

void UMorvekPlayerSprite::BeginPlay()
{
    Super::BeginPlay();
    LoadSheet();
    // The tick reads the shift blend from Reality, so Reality has to tick first or the fade would
    // lag a frame behind the view.
    if (auto* Player = Cast<AMorvekPlayerCharacter>(GetOwner()); Player && Player->Reality)
        AddTickPrerequisiteComponent(Player->Reality);
}

bool UMorvekPlayerSprite::LoadSheet()
{
    const FString Path = FPaths::Combine(FPaths::ProjectContentDir(), "Data/player_sprite.json");
    FString Text;
    if (!FFileHelper::LoadFileToString(Text, Path))
    {
        UE_LOG(LogMorvekPlayerSprite, Warning, "%s cannot be read; the player has no sprite", Path.c_str());
        return false;
    }
    return LoadSheetFromText(Text, Path);
}

bool UMorvekPlayerSprite::LoadSheetFromText(const FString& Text, const FString& SourceName)
{
    // Parsing goes into a local, so unreadable text or a sheet without animations leaves Data as
    // it was.
    FMorvekSpriteSheet Parsed;
    if (!ParseSpriteSheet(Text, Parsed, SourceName))
        return false;
    if (Parsed.Animations.empty())
    {
        UE_LOG(LogMorvekPlayerSprite, Warning, "%s is not a sprite sheet with animations; the player has no sprite", SourceName.c_str());
        return false;
    }
    Data = std::move(Parsed);
    UMaterialInterface* Parent = LoadObject<UMaterialInterface>(nullptr, MorvekMaterialPaths::PlayerSprite, nullptr, LOAD_Quiet);
    UTexture2D* Texture = LoadSheetTexture(Data.Sheet);
    // CmPerPixel is a divisor in TickComponent, and the negated test turns away NaN as well as
    // zero and negative values. "idle" is required because PlayClip falls back on it for a clip
    // the sheet lacks.
    if (!Parent || !Texture || !(Data.CmPerPixel > 0.0f) || Data.CellWidth <= 0 || Data.CellHeight <= 0 || !Data.FindAnim("idle"))
    {
        UE_LOG(LogMorvekPlayerSprite, Warning, "%s: no material, sheet texture \"%s\", cell size or \"idle\"; the player has no sprite",
               SourceName.c_str(), Data.Sheet.c_str());
        return false;
    }
    CmPerPixel = Data.CmPerPixel;
    // The player card and the slash card each get their own instance of the same parent, since
    // they hold different textures and parameter values.
    Material = UMaterialInstanceDynamic::Create(Parent, this);
    Material->SetTextureParameterValue("Sheet", Texture);
    Material->SetVectorParameterValue("SheetSize", FLinearColor(float(Data.SheetWidth), float(Data.SheetHeight), 0.0f, 0.0f));
    SetMaterial(0, Material);
    // From here the sprite counts as loaded. The slash card below is optional: without
    // "slash_side" or its texture, SlashCard stays null and loading still succeeds.
    bLoaded = true;

    const int32 Slash = Data.FindEffect("slash_side");
    if (Slash != INDEX_NONE)
    {
        const FMorvekSpriteFx& Fx = Data.Effects[size_t(Slash)];
        if (UTexture2D* SlashTexture = LoadSheetTexture(Fx.Sheet))
        {
            EffectSheets[Fx.Sheet] = SlashTexture;
            SlashMaterial = UMaterialInstanceDynamic::Create(Parent, this);
            SlashMaterial->SetTextureParameterValue("Sheet", SlashTexture);
            SlashMaterial->SetVectorParameterValue("SheetSize", FLinearColor(float(Fx.SheetWidth), float(Fx.SheetHeight), 0.0f, 0.0f));
            SlashMaterial->SetScalarParameterValue("SelfLight", Fx.SelfLight);
            SlashMaterial->SetScalarParameterValue("AlphaCut", Fx.AlphaCut);
            SlashMaterial->SetScalarParameterValue("AlphaCover", Fx.AlphaCover);
            SlashCard = CreateCard(TEXT("SpriteSlash"));
            if (SlashCard)
                SlashCard->SetMaterial(0, SlashMaterial);
        }
    }
    // Gives CurrentAnim a value before the first tick; 0 seconds means the clip's natural speed.
    PlayClip(FName("idle"), "idle", 0.0f);
    return true;
}

// The new card belongs to the owning actor and is attached to this component. Returns null when
// there is no owner, so callers must check.
UStaticMeshComponent* UMorvekPlayerSprite::CreateCard(const TCHAR* Name)
{
    AActor* Owner = GetOwner();
    if (!Owner)
        return nullptr;
    UStaticMeshComponent* Card = NewObject<UStaticMeshComponent>(Owner, FName(Name));
    // Mobility, attachment and the card settings are applied before RegisterComponent;
    // SetupAttachment is meant for components not yet registered.
    Card->SetMobility(EComponentMobility::Movable);
    Card->SetupAttachment(this);
    MakeCardLike(*Card);
    Card->RegisterComponent();
    return Card;
}

FTransform UMorvekPlayerSprite::MakeCardTransform(const FVector& Centre, const FVector& Right, const FVector& Toward,
                                                  const FVector& CameraLocation, double W, double H, double Pull)
{
    // Maps the plane's X axis to Right and its Y axis to world down, so a card stays upright when
    // the camera pitches.
    const FQuat Rotation = FRotationMatrix::MakeFromXY(Right, FVector(0.0, 0.0, -1.0)).ToQuat();
    const double L = FVector::DotProduct(CameraLocation - Centre, Toward);
    double M = 1.0;
    if (L > 1.0)
        M = FMath::Clamp((L - Pull) / L, 0.5, 1.0);
    const FVector Location = CameraLocation + (Centre - CameraLocation) * M;
    // The engine plane is 100 cm wide, hence the 0.01 from centimetres to scale.
    return FTransform(Rotation, Location, FVector(W * 0.01 * M, H * 0.01 * M, 1.0));
}

void UMorvekPlayerSprite::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    auto* Player = Cast<AMorvekPlayerCharacter>(GetOwner());
    if (!bLoaded || !Player || !Material)
        return;
    URealityComponent* Reality = Player->Reality;

    const float B = Reality ? Reality->GetShiftBlend() : 0.0f;
    Fade = ComputeFade(B);
    // The pose is held slightly past the end of the fade, up to a blend of 0.53 with the default
    // SwapEnd, so the clip does not change while the sprite is still visible.
    bSwapPose = bForceSwapPose || (Reality && Reality->bShifting && B <= SwapEnd + 0.08f);

    const FVector L = Player->GetActorLocation();
    const UCapsuleComponent* Capsule = Player->GetCapsuleComponent();
    const double HalfHeight = Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 0.0;
    const UCharacterMovementComponent* Move = Player->GetCharacterMovement();
    const double U = Data.CmPerPixel;
    // On the ground the foot height is floored with a small bias, in the air it is rounded. With U
    // = 4, a grounded 7.95 cm gives floor(1.9875 + 0.02) = 2, so 8 cm; without the bias it would
    // drop a whole pixel to 4. In the air 10.1 cm gives floor(3.025) = 3, so 12 cm.
    const double K = Move && Move->IsMovingOnGround() ? 0.02 : 0.5;
    FootPosition.Z = std::floor((L.Z - HalfHeight - Data.GroundDropCm) / U + K) * U;
    const bool bKeepX = Reality && Reality->bSmoothSideFollow && Reality->bArtSnapped;
    FootPosition.X = bKeepX ? L.X : std::floor(L.X / U + 0.5) * U;
    FootPosition.Y = L.Y;

    // Runs even when the sprite has faded out, so counters and previous-tick flags stay current.
    // It must precede the tip and frame lookups below.
    const bool bFlip = UpdateClip(*Player, DeltaTime);

    // Tips are art pixels from the feet with Y pointing down. At U = 4 the fallback (26, -24) lies
    // 104 cm ahead and 96 cm above the feet; a flip mirrors only X.
    const FVector2D Tip = CurrentAnim && FrameIndex >= 0 && FrameIndex < int32(CurrentAnim->Tips.size())
                              ? CurrentAnim->Tips[size_t(FrameIndex)]
                              : FVector2D(26.0, -24.0);
    TipPosition = FVector(FootPosition.X + (bFlip ? -1.0 : 1.0) * Tip.X * U, FootPosition.Y, FootPosition.Z - Tip.Y * U);
    if (GlowCardId != 0)
        MoveEffectCard(GlowCardId, TipPosition);

    const bool bVisible = Fade > 0.004f;
    if (bVisible != GetVisibleFlag())
        SetVisibility(bVisible);
    Player->UpdateShapeBodyVisibility();

    FVector Right(1.0, 0.0, 0.0);
    FVector CameraLocation = L + FVector(0.0, -1000.0, 0.0);
    if (UCameraComponent* Camera = Player->Camera)
    {
        const FVector R = Camera->GetRightVector();
        const FVector Flat(R.X, R.Y, 0.0);
        // The right vector is flattened to keep the card vertical. If hardly any horizontal part
        // is left, normalising it would be meaningless and the default axis stays.
        if (Flat.SizeSquared() > 1e-8)
            Right = Flat.GetSafeNormal();
        CameraLocation = Camera->GetComponentLocation();
    }
    const FVector Toward = FVector::CrossProduct(Right, FVector(0.0, 0.0, -1.0));

    if (!bVisible || !CurrentAnim)
    {
        if (SlashCard && SlashCard->GetVisibleFlag())
            SlashCard->SetVisibility(false);
        bSlashVisible = false;
        // The effect cards still get this tick's DeltaTime while the player card is hidden.
        UpdateEffectCards(DeltaTime, FVector(1.0, 0.0, 0.0), FVector(0.0, -1.0, 0.0), CameraLocation);
        return;
    }
    // At least 1, because both sizes are divisors below.
    const double W = std::max(Data.SheetWidth, 1);
    const double H = std::max(Data.SheetHeight, 1);
    Material->SetVectorParameterValue("Frame", FLinearColor(float((Data.CellWidth * FrameIndex + CurrentAnim->Col0) / W),
                                                            float(Data.CellHeight * CurrentAnim->Row / H),
                                                            float(Data.CellWidth / W), float(Data.CellHeight / H)));
    Material->SetScalarParameterValue("Flip", bFlip ? 1.0f : 0.0f);
    Material->SetScalarParameterValue("Fade", Fade);

    const double Cw = Data.CellWidth;
    const double Ch = Data.CellHeight;
    // The flip mirrors the image inside its cell, so the pivot is mirrored too and the feet stay
    // put. In a 64-pixel cell with PivotX 20, the centre lies 12 pixels along Right unflipped and
    // 12 pixels the other way flipped.
    const double Pivot = bFlip ? Cw - Data.PivotX : Data.PivotX;
    const FVector Centre = FootPosition + Right * ((Cw / 2.0 - Pivot) * U) + FVector(0.0, 0.0, 1.0) * ((Data.PivotY - Ch / 2.0) * U);
    SetWorldTransform(MakeCardTransform(Centre, Right, Toward, CameraLocation, Cw * U, Ch * U, TowardCamera));

    UpdateSlashCard(*Player, Right, Toward, CameraLocation, bFlip);
    UpdateEffectCards(DeltaTime, Right, Toward, CameraLocation);
}
