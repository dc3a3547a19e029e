#include "Boss/MorvekBoss.h"

#include "Boss/MorvekAttackShapes.h"
#include "Boss/MorvekAttackTarget.h"
#include "Boss/MorvekBossGiant.h"
#include "Effects/MorvekVfxDirector.h"
#include "Effects/MorvekVfxField.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekForceDome.h"
#include "Props/MorvekVisualSlot.h"
#include "Props/MorvekVisuals.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Framework/Components/BoxComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/GameplayStatics.h"
#include "Framework/World.h"

#include <cmath>

DEFINE_LOG_CATEGORY(LogMorvekBoss);

MORVEK_IMPLEMENT_CLASS(AMorvekBoss, CLASS_None)
{
    MORVEK_PROPERTY(Capsule);
    MORVEK_PROPERTY(BodyMesh);
    MORVEK_PROPERTY(AxeRightPivot);
    MORVEK_PROPERTY(AxeRightMesh);
    MORVEK_PROPERTY(AxeLeftPivot);
    MORVEK_PROPERTY(AxeLeftMesh);
    MORVEK_PROPERTY(ForkPivot);
    MORVEK_PROPERTY(ForkMesh);
    MORVEK_PROPERTY(ShellRoot);
    MORVEK_PROPERTY(ShellMesh);
    MORVEK_PROPERTY(ShellTiles);
    MORVEK_PROPERTY(ShieldBlocker);
    MORVEK_PROPERTY(ShieldRing);
    MORVEK_PROPERTY(Shapes);
    MORVEK_PROPERTY(BodyMaterial);
    MORVEK_PROPERTY(GlintTarget);
    MORVEK_PROPERTY(Giant);
    MORVEK_PROPERTY(PhantomAxeMesh);
    MORVEK_PROPERTY(FractureTarget);
    MORVEK_PROPERTY(SeamTarget);
    MORVEK_PROPERTY(ShellMirror);
    MORVEK_PROPERTY(ShellMirrorMaterial);
    MORVEK_PROPERTY(ThrownMeshes);
    MORVEK_PROPERTY(Dome);

    MORVEK_PROPERTY(MaxHP);
    MORVEK_PROPERTY(bHarmless);
    MORVEK_PROPERTY(AttackIDs);
    MORVEK_PROPERTY(bAutoAttack);
    MORVEK_PROPERTY(bForceReality);
    MORVEK_PROPERTY(ForceRealityTimeoutSeconds);
    MORVEK_PROPERTY(bUsePhaseDirector);
    MORVEK_PROPERTY(bFalseVictoryEnding);
    MORVEK_PROPERTY(bChasePlayer);
    MORVEK_PROPERTY(ChaseSpeed);
    MORVEK_PROPERTY(PreferredRange);
    MORVEK_PROPERTY(bHopAround);
    MORVEK_PROPERTY(TurnInDegrees);
    MORVEK_PROPERTY(TurnInSeconds);
    MORVEK_PROPERTY(TurnInHeight);
    MORVEK_PROPERTY(AimTurnRate);
    MORVEK_PROPERTY(HopCrouchSeconds);
    MORVEK_PROPERTY(LandSeconds);
    MORVEK_PROPERTY(DashSpeed);
    MORVEK_PROPERTY(DashMinGap);
    MORVEK_PROPERTY(DashDistance);
    MORVEK_PROPERTY(DashChance);
    MORVEK_PROPERTY(StreakSeconds);
    MORVEK_PROPERTY(StreakFadeSeconds);
    MORVEK_PROPERTY(StreakColor);
    MORVEK_PROPERTY(HopSeconds);
    MORVEK_PROPERTY(HopPauseSeconds);
    MORVEK_PROPERTY(HopDistance);
    MORVEK_PROPERTY(HopHeight);
    MORVEK_PROPERTY(LeapChance);
    MORVEK_PROPERTY(LeapSeconds);
    MORVEK_PROPERTY(LeapHeight);
    MORVEK_PROPERTY(FallSpeed);
    MORVEK_PROPERTY(MoveCenter);
    MORVEK_PROPERTY(MoveRadius);
    MORVEK_PROPERTY(bUseSpawnAsMoveCenter);
    MORVEK_PROPERTY(LaneAlignSpeed);
    MORVEK_PROPERTY(LaneMinGap);
    MORVEK_PROPERTY(bLegsFromStart);
    MORVEK_PROPERTY(LegsOutHealthFraction);
    MORVEK_PROPERTY(LegsOutAttackID);
    MORVEK_PROPERTY(LegsSpeedScale);
    MORVEK_PROPERTY(ThrownSpinDegreesPerSec);
    MORVEK_PROPERTY(FlyCueSeconds);
    MORVEK_PROPERTY(ThrowOffsetCm);
    MORVEK_PROPERTY(ShoulderBackCm);
    MORVEK_PROPERTY(ShoulderSideCm);
    MORVEK_PROPERTY(ShoulderHeightCm);
    MORVEK_PROPERTY(ShoulderLookHeightCm);
    MORVEK_PROPERTY(ShoulderFOV);
    MORVEK_PROPERTY(ShoulderGiantShare);
    MORVEK_PROPERTY(FlinchSeconds);
    MORVEK_PROPERTY(HurtLineSeconds);
    MORVEK_PROPERTY(ParriedLineSeconds);
    MORVEK_PROPERTY(LowHealthFraction);
    MORVEK_PROPERTY(PlayerLowFraction);
    MORVEK_PROPERTY(bSpeaks);
    MORVEK_PROPERTY(AggroRange);
    MORVEK_PROPERTY(AttackRange);
    MORVEK_PROPERTY(IdleSeconds);
    MORVEK_PROPERTY(FacingLockFraction);
    MORVEK_PROPERTY(CounterWindowSeconds);
    MORVEK_PROPERTY(PostureBreakSeconds);
    MORVEK_PROPERTY(CounterDamageMultiplier);
    MORVEK_PROPERTY(RespawnSeconds);
    MORVEK_PROPERTY(ShieldDistance);
    MORVEK_PROPERTY(ShieldHalfWidth);
    MORVEK_PROPERTY(ShieldHeight);
    MORVEK_PROPERTY(ShellColumns);
    MORVEK_PROPERTY(ShellRows);
    MORVEK_PROPERTY(ShieldRadius);
    MORVEK_PROPERTY(SeamMinAngle);
    MORVEK_PROPERTY(ShieldStandOff);
    MORVEK_PROPERTY(SeamDistance);
    MORVEK_PROPERTY(TelegraphBrightness);
    MORVEK_PROPERTY(FloorWarningScale);
    MORVEK_PROPERTY(bDrawHitWarnings);
    MORVEK_PROPERTY(FractureDistance);
    MORVEK_PROPERTY(KeepIn3DUntil);
    MORVEK_PROPERTY(FlipEverySeconds);
    MORVEK_PROPERTY(GuaranteedAttackIDs);
    MORVEK_PROPERTY(DamageScale);
    MORVEK_PROPERTY(SnapCrackLeadSeconds);
    MORVEK_PROPERTY(LegsCrackSeconds);
    MORVEK_PROPERTY(LegsFlickerSeconds);
    MORVEK_PROPERTY(WaterHazards);
    MORVEK_PROPERTY(WaterFloatHeightCm);
    MORVEK_PROPERTY(WaterRiseRate);
    MORVEK_PROPERTY(WaterDriftCmPerSec);
    MORVEK_PROPERTY(FallLineSeconds);
}

namespace
{
struct FBasicShapes
{
    UStaticMesh* Cube = nullptr;
    UStaticMesh* Cylinder = nullptr;
    UMaterialInterface* Material = nullptr;
};

// Looked up once per process.
const FBasicShapes& GetBasicShapes()
{
    static const FBasicShapes Shapes{LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube")),
                                     LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cylinder.Cylinder")),
                                     LoadObject<UMaterialInterface>(nullptr, TEXT("/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial"))};
    return Shapes;
}

UStaticMeshComponent* MakeShapeMesh(AMorvekBoss& Boss, const char* Name, UStaticMesh* Mesh, USceneComponent* Parent)
{
    UStaticMeshComponent* Component = Boss.CreateDefaultSubobject<UStaticMeshComponent>(Name);
    Component->SetupAttachment(Parent);
    if (Mesh)
        Component->SetStaticMesh(Mesh);
    if (UMaterialInterface* Material = GetBasicShapes().Material)
        Component->SetMaterial(0, Material);
    Component->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Component->SetGenerateOverlapEvents(false);
    return Component;
}

void SetupShieldCollision(UPrimitiveComponent& Shield)
{
    Shield.SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Shield.SetCollisionObjectType(ECC_WorldDynamic);
    Shield.SetCollisionResponseToAllChannels(ECR_Ignore);
    Shield.SetCollisionResponseToChannel(ECC_Pawn, ECR_Block);
    Shield.SetGenerateOverlapEvents(false);
}

// The slot's static mesh on the component, unless the slot names a bone.
bool ApplyVisualSlot(UMorvekVisuals* Visuals, UStaticMeshComponent* Mesh, const char* Slot)
{
    if (!Visuals || !Mesh)
        return false;
    FMorvekVisualSlot Row;
    if (!Visuals->FindSlot(FName(Slot), Row) || !Row.Bone.empty())
        return false;
    return Visuals->LoadSlotMesh(Mesh, FName(Slot));
}

void TintMaterial(UStaticMeshComponent* Mesh, const FLinearColor& Colour)
{
    if (Mesh)
        if (UMaterialInstanceDynamic* Instance = Mesh->CreateDynamicMaterialInstance(0))
            Instance->SetVectorParameterValue("Color", Colour);
}
}

AMorvekBoss::AMorvekBoss()
{
    PrimaryActorTick.bCanEverTick = true;
    const FBasicShapes& Basic = GetBasicShapes();

    Capsule = CreateDefaultSubobject<UCapsuleComponent>("Capsule");
    Capsule->InitCapsuleSize(70.0f, 150.0f);
    Capsule->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    Capsule->SetCollisionObjectType(ECC_Pawn);
    Capsule->SetCollisionResponseToAllChannels(ECR_Overlap);
    Capsule->SetGenerateOverlapEvents(false);
    SetRootComponent(Capsule);

    BodyMesh = MakeShapeMesh(*this, "BodyMesh", Basic.Cylinder, Capsule);
    BodyMesh->SetRelativeScale3D(FVector(1.4, 1.4, 3.0));

    AxeRightPivot = CreateDefaultSubobject<USceneComponent>("AxeRightPivot");
    AxeRightPivot->SetupAttachment(Capsule);
    AxeRightPivot->SetRelativeLocation(FVector(60, 75, 60));
    AxeRightMesh = MakeShapeMesh(*this, "AxeRightMesh", Basic.Cube, AxeRightPivot);
    AxeRightMesh->SetRelativeLocation(FVector(0, 0, 150));
    AxeRightMesh->SetRelativeScale3D(FVector(0.5, 0.25, 2.8));

    AxeLeftPivot = CreateDefaultSubobject<USceneComponent>("AxeLeftPivot");
    AxeLeftPivot->SetupAttachment(Capsule);
    AxeLeftPivot->SetRelativeLocation(FVector(60, -75, 60));
    AxeLeftMesh = MakeShapeMesh(*this, "AxeLeftMesh", Basic.Cube, AxeLeftPivot);
    AxeLeftMesh->SetRelativeLocation(FVector(0, 0, 150));
    AxeLeftMesh->SetRelativeScale3D(FVector(0.5, 0.25, 2.8));

    ForkPivot = CreateDefaultSubobject<USceneComponent>("ForkPivot");
    ForkPivot->SetupAttachment(Capsule);
    ForkPivot->SetRelativeLocation(FVector(40, 0, 40));
    ForkMesh = MakeShapeMesh(*this, "ForkMesh", Basic.Cube, ForkPivot);
    ForkMesh->SetRelativeLocation(FVector(0, 0, 320));
    ForkMesh->SetRelativeScale3D(FVector(0.6, 0.3, 6.0));
    ForkMesh->SetVisibility(false, true);

    ShellRoot = CreateDefaultSubobject<USceneComponent>("ShellRoot");
    ShellRoot->SetupAttachment(Capsule);
    ShellMesh = MakeShapeMesh(*this, "ShellMesh", nullptr, ShellRoot);
    ShellMesh->SetVisibility(false, true);

    ShieldBlocker = CreateDefaultSubobject<UBoxComponent>("ShieldBlocker");
    ShieldBlocker->SetupAttachment(Capsule);
    SetupShieldCollision(*ShieldBlocker);
    ShieldRing = CreateDefaultSubobject<UCapsuleComponent>("ShieldRing");
    ShieldRing->SetupAttachment(Capsule);
    ShieldRing->InitCapsuleSize(300.0f, 500.0f);
    SetupShieldCollision(*ShieldRing);

    Shapes = CreateDefaultSubobject<UMorvekAttackShapes>("Shapes");
    Shapes->SetupAttachment(Capsule);
}

float AMorvekBoss::DrawRandom() const
{
    if (RandomSource)
        return FMath::Clamp(RandomSource(), 0.0f, 1.0f);
    return float(FMath::Rand15()) / 32767.0f;
}


void AMorvekBoss::BeginPlay()
{
    Super::BeginPlay();
    HP = MaxHP;
}

void AMorvekBoss::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (Shapes)
    {
        Shapes->Brightness = TelegraphBrightness;
        Shapes->BeginFrame();
        Shapes->EndFrame();
    }
}

void AMorvekBoss::EndPlay(const EEndPlayReason::Type EndPlayReason) { Super::EndPlay(EndPlayReason); }
void AMorvekBoss::OnDefenseOutcome(EDefenseOutcome, const FAttackTiming*) {}
void AMorvekBoss::OnAxeClash(int32) {}
void AMorvekBoss::OnSwordHit(AActor*, float) {}
void AMorvekBoss::GetTravellingProjectiles(std::vector<FMorvekThrownWeapon>& Out) const { Out.clear(); }

float AMorvekBoss::GetHealthFraction() const
{
    return MaxHP > 0.0f ? HP / MaxHP : 0.0f;
}
