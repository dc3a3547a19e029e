/*
 * Assembles the boss from simple shapes, dresses her with slot meshes, and advances the fight each
 * tick. BeginPlay prepares meshes, shell tiles and strike targets, then ends in ResetFight, which
 * puts the fight state back to its start. Tick settles a forced reality shift and a turn-in move
 * before it lets the brain's clock run, then handles lane, falling, camera and part visuals. The
 * queries read the shared State, CurrentAttack, AttackClock and HitStates, and give a neutral
 * answer when no attack applies. LiftCm is already contained in the actor's Z, so the two must
 * change together.
 */
#include "Boss/MorvekBoss.h"

#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekAttackShapes.h"
#include "Boss/MorvekAttackTarget.h"
#include "Boss/MorvekBossGiant.h"
#include "Boss/MorvekBossSprite.h"
#include "Boss/MorvekBroodCrab.h"
#include "Effects/MorvekVfxField.h"
#include "Effects/MorvekVfxService.h"
#include "Meshes/MorvekVisualSlot.h"
#include "Meshes/MorvekVisuals.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekForceDome.h"
#include "Props/MorvekReflectionPane.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Framework/Components/BoxComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

#include <cmath>

DEFINE_LOG_CATEGORY(LogMorvekBoss);

MORVEK_IMPLEMENT_CLASS(AMorvekBoss, CLASS_None)
{
    MORVEK_PROPERTY(Capsule);
    MORVEK_PROPERTY(ShapeBody);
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
    MORVEK_PROPERTY(ShellMirrorPane);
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

// Creates default subobjects, so it belongs in the constructor only. Mesh may be null: the shell
// starts that way and gets its mesh from a slot in BeginPlay.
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

// Collision starts off, but the responses are prepared, so switching it on is enough to block
// pawns. The pawn response must come after the all-channels call, which would otherwise overwrite
// it.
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
    // A row that names a bone is refused here, and the caller then keeps its plain shape.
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
    // Radius 70 and half height 150 match the body cylinder below: 100 cm scaled by 1.4 is 140
    // across, and by 3.0 is 300 tall.
    Capsule->InitCapsuleSize(70.0f, 150.0f);
    Capsule->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    Capsule->SetCollisionObjectType(ECC_Pawn);
    Capsule->SetCollisionResponseToAllChannels(ECR_Overlap);
    Capsule->SetGenerateOverlapEvents(false);
    SetRootComponent(Capsule);

    // Her shape body: the 3D figure the side view's sprite fades out and hides.
    ShapeBody = CreateDefaultSubobject<USceneComponent>("BossShapeBody");
    ShapeBody->SetupAttachment(Capsule);

    BodyMesh = MakeShapeMesh(*this, "BodyMesh", Basic.Cylinder, ShapeBody);
    BodyMesh->SetRelativeScale3D(FVector(1.4, 1.4, 3.0));

    // Each axe hangs off a pivot so that turning the pivot swings it from the handle end. The
    // blade is 280 cm long and centred 150 above the pivot, so it spans 10 to 290.
    AxeRightPivot = CreateDefaultSubobject<USceneComponent>("AxeRightPivot");
    AxeRightPivot->SetupAttachment(ShapeBody);
    AxeRightPivot->SetRelativeLocation(FVector(60, 75, 60));
    AxeRightMesh = MakeShapeMesh(*this, "AxeRightMesh", Basic.Cube, AxeRightPivot);
    AxeRightMesh->SetRelativeLocation(FVector(0, 0, 150));
    AxeRightMesh->SetRelativeScale3D(FVector(0.5, 0.25, 2.8));

    AxeLeftPivot = CreateDefaultSubobject<USceneComponent>("AxeLeftPivot");
    AxeLeftPivot->SetupAttachment(ShapeBody);
    AxeLeftPivot->SetRelativeLocation(FVector(60, -75, 60));
    AxeLeftMesh = MakeShapeMesh(*this, "AxeLeftMesh", Basic.Cube, AxeLeftPivot);
    AxeLeftMesh->SetRelativeLocation(FVector(0, 0, 150));
    AxeLeftMesh->SetRelativeScale3D(FVector(0.5, 0.25, 2.8));

    // The fork hangs from the capsule, not from ShapeBody, so changes to the shape body do not
    // carry over to it. It is 600 cm long and centred at 320, which puts it between 20 and 620
    // above its pivot.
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

// RandomSource, when set, replaces the engine's generator and is clamped to 0..1, so callers can
// rely on that range and can be driven with fixed values.
float AMorvekBoss::DrawRandom() const
{
    if (RandomSource)
        return FMath::Clamp(RandomSource(), 0.0f, 1.0f);
    return float(FMath::Rand15()) / 32767.0f;
}

// ---- Life cycle ----

void AMorvekBoss::BeginPlay()
{
    Super::BeginPlay();
    OnCue.AddUObject(this, &AMorvekBoss::OnOwnCue);

    UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
    bBodySlotApplied = ApplyVisualSlot(Visuals, BodyMesh, "Boss.Body");
    // Only the plain cylinder gets a BodyMaterial; with a slot mesh on the body the pointer is not
    // set here, so users of it must allow for null.
    if (!bBodySlotApplied && BodyMesh)
        BodyMaterial = BodyMesh->CreateDynamicMaterialInstance(0);
    if (!ApplyVisualSlot(Visuals, AxeRightMesh, "Boss.AxeRight"))
        TintMaterial(AxeRightMesh, FLinearColor(1.0f, 0.75f, 0.1f, 1.0f));
    if (!ApplyVisualSlot(Visuals, AxeLeftMesh, "Boss.AxeLeft"))
        TintMaterial(AxeLeftMesh, FLinearColor(1.0f, 0.75f, 0.1f, 1.0f));
    bForkSlotApplied = ApplyVisualSlot(Visuals, ForkMesh, "Boss.Fork");
    if (!bForkSlotApplied)
        TintMaterial(ForkMesh, FLinearColor(0.8f, 0.82f, 0.9f, 1.0f));
    PhantomAxeMesh = Visuals ? Cast<UStaticMesh>(Visuals->ResolveSlot(FName("Boss.AxeRight"))) : nullptr;
    bShellSlotApplied = ApplyVisualSlot(Visuals, ShellMesh, "Boss.Shell");
    // The tiles copy the mesh, bounds and transform of ShellMesh, so they can be built only after
    // its slot has loaded. Without the slot ShellTiles is left empty.
    if (bShellSlotApplied)
        BuildShellTiles();

    SpawnAttackTargets();
    if (bUseSpawnAsMoveCenter)
        if (const USceneComponent* Root = GetRootComponent())
            MoveCenter = Root->GetComponentLocation();

    // A sprite component that is already on the actor is kept; one is created only when none is
    // found.
    if (!FindComponentByClass(UMorvekBossSprite::StaticClass()))
    {
        UMorvekBossSprite* Sprite = NewObject<UMorvekBossSprite>(this, FName("BossSprite2D"));
        Sprite->SetupAttachment(GetRootComponent());
        Sprite->RegisterComponent();
    }
    // Runs last because it sets HP from MaxHP and starts the idle state with the parts and targets
    // already in place.
    ResetFight();
}

void AMorvekBoss::BuildShellTiles()
{
    UStaticMesh* Mesh = ShellMesh ? ShellMesh->GetStaticMesh() : nullptr;
    if (!Mesh)
        return;
    FVector Min, Max;
    ShellMesh->GetLocalBounds(Min, Max);
    const FVector E = (Max - Min) * 0.5;
    const FVector S = ShellMesh->GetRelativeScale3D();
    // A and B are the scaled half extents along Y and X. The tile pitch is smaller than the full
    // tile, so neighbours overlap: a half width of 100 gives a pitch of 172 for a 200 cm tile, and
    // a half height of 80 gives 144 for 160.
    const double A = S.Y * E.Y;
    const double B = S.X * E.X;
    ShellOrigin = ShellMesh->GetRelativeLocation();
    ShellRotation = ShellMesh->GetRelativeRotation();
    ShellTileWidth = float(FMath::Max(A, B) * 1.72);
    ShellTileHeight = float(S.Z * E.Z * 1.8);
    // Rounds circumference divided by tile width to the nearest whole tile, then keeps it within 5
    // to 16. With radius 300 and width 250 the quotient is 7.54, N is 16 and the ring gets 8
    // tiles. The inner maximum prevents a division by zero for a flat mesh.
    const int32 N = int32(std::lround(2.0 * (ShieldRadius * 2.0 * UE_PI / FMath::Max(ShellTileWidth, 1.0f)) + 0.5));
    ShellRingTileCount = FMath::Max(N < 32 ? N / 2 : 16, 5);
    const int32 Rows = FMath::Max(ShellRows, 1);
    const int32 Columns = FMath::Max(ShellColumns, 1);
    // The pool must serve the wider of two rows: the configured columns, or the ring less one
    // tile. Two rows, 3 columns and a ring of 8 need 2 * 7 = 14 tiles.
    const int32 Count = Rows * FMath::Max(Columns, ShellRingTileCount - 1);

    ShellTiles.clear();
    // ShellMesh itself is tile 0, so the loop creates one tile fewer than Count, and whatever is
    // done to all tiles also affects ShellMesh.
    ShellTiles.push_back(ShellMesh);
    for (int32 I = 1; I < Count; ++I)
    {
        UStaticMeshComponent* Tile = NewObject<UStaticMeshComponent>(this);
        Tile->SetupAttachment(ShellRoot);
        Tile->SetStaticMesh(Mesh);
        Tile->SetRelativeScale3D(S);
        Tile->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        Tile->SetGenerateOverlapEvents(false);
        Tile->RegisterComponent();
        ShellTiles.push_back(Tile);
    }
    for (UStaticMeshComponent* Tile : ShellTiles)
        Tile->SetVisibility(false, true);
    LayoutShellTiles(false);

    ShellStackHeight = float(Rows * ShellTileHeight + 20.0);
    // The span runs from the bottom of the lowest row to the top of the highest, relative to
    // ShellRoot. With origin 0, two rows, a pitch of 144 and scaled bounds of -80 to 80, it is -80
    // to 224.
    ShellSpanLow = float(ShellOrigin.Z + S.Z * Min.Z);
    ShellSpanHigh = float(ShellOrigin.Z + (Rows - 1) * ShellTileHeight + S.Z * Max.Z);
    ShellMirrorRest = FVector(FMath::Min(A, B) - 8.0 + ShellOrigin.X, ShellTileWidth * 0.25 + ShellOrigin.Y, ShellTileHeight * 0.14 + ShellOrigin.Z);
    if (UStaticMesh* Cube = GetBasicShapes().Cube)
    {
        ShellMirror = NewObject<UStaticMeshComponent>(this, FName("ShellMirror"));
        ShellMirror->SetupAttachment(ShellRoot);
        ShellMirror->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        ShellMirror->SetGenerateOverlapEvents(false);
        ShellMirror->SetCastShadow(false);
        ShellMirror->SetStaticMesh(Cube);
        ShellMirror->RegisterComponent();
        ShellMirror->SetVisibility(false, true);
        // The gold material is optional and loads without a warning. If it is absent,
        // ShellMirrorMaterial stays null and the cube keeps the material it came with.
        if (UMaterialInterface* Gold = LoadObject<UMaterialInterface>(
                nullptr, TEXT("/Game/MorvekDemo/Art/Arena/Materials/M_MorvekArena_Gold.M_MorvekArena_Gold"), nullptr, LOAD_Quiet))
        {
            ShellMirrorMaterial = UMaterialInstanceDynamic::Create(Gold, this);
            ShellMirrorMaterial->SetVectorParameterValue("Color", FLinearColor(0.78f, 0.82f, 0.96f, 1.0f));
            ShellMirrorMaterial->SetScalarParameterValue("Metallic", 1.0f);
            ShellMirrorMaterial->SetScalarParameterValue("Roughness", 0.04f);
            ShellMirrorMaterial->SetScalarParameterValue("Glow", 0.1f);
            ShellMirror->SetMaterial(0, ShellMirrorMaterial);
        }
        ShellMirrorPane = UMorvekReflectionPane::Create(this, ShellRoot);
        if (ShellMirrorPane)
            ShellMirrorPane->HideFromReflection(ShellMirror);
    }
}

void AMorvekBoss::SpawnAttackTargets()
{
    UWorld* World = GetWorld();
    if (!World)
        return;
    const FVector At = GetActorLocation();
    const FVector Scale = GetActorScale3D();
    const FLinearColor Colour(0.3f, 0.72f, 0.83f, 1.0f);
    // Slot points at the member that receives the spawned actor, so one loop can fill three
    // different fields. A failed spawn leaves its field untouched, which is why users check these
    // pointers.
    struct FTargetSpec
    {
        TObjectPtr<AMorvekAttackTarget>* Slot;
        const char* Kind;
        FVector Size;
        const char* Visual;
        float Overlay;
    };
    // The fracture's overlay is 0.35 (the hold's fracture glows a little stronger than the seam).
    const FTargetSpec Specs[3] = {{&GlintTarget, "Glint", FVector(70, 70, 70), "Boss.Glint", 0.5f},
                                  {&FractureTarget, "Fracture", FVector(14, 60, 180), "Boss.Fracture", 0.35f},
                                  {&SeamTarget, "Seam", FVector(30, 110 * Scale.Y, 150 * Scale.Z), "Boss.ShellFlaw", 0.0f}};
    FActorSpawnParameters Params;
    // They spawn at the boss's own position, where an overlap check could otherwise refuse or move
    // them.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    Params.Owner = this;
    for (const FTargetSpec& Spec : Specs)
    {
        AMorvekAttackTarget* Target = World->SpawnActor<AMorvekAttackTarget>(At, FRotator::ZeroRotator, Params);
        if (!Target)
            continue;
        Target->Setup(FName(Spec.Kind), Spec.Size, Colour, FName(Spec.Visual), Spec.Overlay);
        Target->OnStruck.AddUObject(this, &AMorvekBoss::OnTargetStruck);
        Target->SetActive(false);
        *Spec.Slot = Target;
    }
}

// The order matters: a forced shift and the turn-in are settled first because both hold back the
// brain, and UpdatePartVisuals comes last so that it sees this tick's final state.
void AMorvekBoss::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    AMorvekPlayerCharacter* Player = FindPlayer();
    // Cleared every tick, so a crouch lasts only as long as something sets it again.
    CrouchAmount = 0.0f;

    if (Player)
    {
        URealityComponent* Reality = Player->Reality;
        const bool bShifting = Reality && Reality->bShifting;
        // The request is repeated each tick until RequestShift accepts it. It is dropped once the
        // target mode is reached, the attack ends, the timeout passes or the player has no
        // Reality; without those exits the brain would stay paused.
        if (bForceRealityPending)
        {
            ForceRealitySeconds += DeltaSeconds;
            if (!IsAttacking() || ForceRealitySeconds > ForceRealityTimeoutSeconds || !Reality)
                bForceRealityPending = false;
            else if (!bShifting && Reality->Mode != ForceRealityTarget)
            {
                if (Reality->RequestShift(ForceRealityTarget))
                    PlayDreamShift();
            }
            else if (!bShifting)
                bForceRealityPending = false;
        }

        // Read again because the block above may have started a shift in this same tick.
        const bool bShiftingNow = Reality && Reality->bShifting;
        // The turn-in runs on its own HopMoveSeconds while the state clock stands still, so it
        // does not use up attack time. When it finishes, the brain may already run in the same
        // tick.
        if (bTurnInRunning)
        {
            if (!IsAttacking())
                bHopRunning = bTurnInRunning = false;
            else if (!bShiftingNow)
            {
                HopMoveSeconds += DeltaSeconds;
                if (AdvanceMove(HopMove, HopMoveState, HopMoveSeconds, Player, DeltaSeconds))
                    bHopRunning = bTurnInRunning = false;
            }
        }
        // StateSeconds and the brain stop together during a shift, so time spent changing view is
        // not taken from the current state.
        if (!bShiftingNow && !bForceRealityPending && !bTurnInRunning)
        {
            StateSeconds += DeltaSeconds;
            UpdateBrain(Player, DeltaSeconds);
            UpdateTop(Player, DeltaSeconds);
        }

        if (!bHarmless && State != EBossState::Dead && Reality)
        {
            float LaneY = 0.0f;
            // She moves to the lane while a shift to the side view is pending, while it is running
            // and has a lane anchor, and once it is settled. LaneY only receives the anchor; just
            // the success of the call counts here.
            const bool bLane = (bForceRealityPending && ForceRealityTarget == ERealityMode::Side2D) ||
                               (Reality->bShifting && Reality->ToMode == ERealityMode::Side2D && Reality->GetLaneAnchor(LaneY)) ||
                               (Reality->Mode == ERealityMode::Side2D && !Reality->bShifting);
            if (bLane)
                AlignToLane(Player, LaneAlignSpeed, DeltaSeconds);
        }
    }

    // Outside a hop she sinks at FallSpeed unless the attack holds her up by floating, hovering or
    // a move still under way. At 600 cm per second a tick of 0.02 seconds lowers her 12 cm, and
    // the maximum stops her at the floor.
    if (LiftCm > 0.0f && !bHopRunning)
    {
        bool bHeld = false;
        if (IsAttacking())
        {
            bHeld = bFloating || bHoverAfterMove;
            for (const FBossMoveRun& Run : MoveStates)
                bHeld = bHeld || (Run.bStarted && !Run.bDone);
        }
        if (!bHeld)
            SetLift(GetGroundLocation(), FMath::Max(0.0f, LiftCm - DeltaSeconds * FallSpeed));
    }

    UpdateAttackCamera(Player, DeltaSeconds);

    if (Player && !bHarmless && State != EBossState::Dead)
        if (const UGhostHealthComponent* Health = Player->Health; Health && !Health->bDead && Health->MaxHP > 0.0f)
        {
            const float Share = (Health->SecureHP + Health->GhostHP) / Health->MaxHP;
            // Two thresholds keep the line from repeating when health hovers around the limit.
            // With PlayerLowFraction 0.25 it is said at 25 percent and can be said again only
            // after health has climbed to 60 percent; with 0.4 the second limit is 80. Ghost
            // health counts as health.
            if (bPlayerLowSaid)
            {
                if (Share >= FMath::Max(0.6f, 2.0f * PlayerLowFraction))
                    bPlayerLowSaid = false;
            }
            else if (Share <= PlayerLowFraction)
            {
                bPlayerLowSaid = true;
                SayLine(TEXT("Boss.PlayerLow"), false);
            }
        }

    UpdatePartVisuals();
}

// Swaps the old lift for the new one in the actor's Z and leaves the ground height alone: at Z 350
// with lift 200, a new lift of 120 gives Z 270. Only X and Y of FloorPoint are used.
void AMorvekBoss::SetLift(const FVector& FloorPoint, float NewLift)
{
    const float OldLift = LiftCm;
    LiftCm = FMath::Max(NewLift, 0.0f);
    const FVector At = GetActorLocation();
    SetActorLocation(FVector(FloorPoint.X, FloorPoint.Y, At.Z - OldLift + LiftCm));
}

void AMorvekBoss::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // The attack is cancelled while the targets, giant and dome still exist; they are separate
    // actors, so they have to be destroyed explicitly afterwards.
    CancelAttack();
    ReleaseView();
    ClearFalseVictoryTimer();
    for (AActor* Spawned : {static_cast<AActor*>(GlintTarget.Get()), static_cast<AActor*>(FractureTarget.Get()),
                            static_cast<AActor*>(SeamTarget.Get()), static_cast<AActor*>(Giant.Get()), static_cast<AActor*>(Dome.Get())})
        if (Spawned)
            Spawned->Destroy();
    Super::EndPlay(EndPlayReason);
}

// Used both for the first start and for every restart, so any new state that belongs to one fight
// has to be reset here. The attack is cancelled first, before the fields it may depend on are
// cleared.
void AMorvekBoss::ResetFight()
{
    CancelAttack();
    if (AMorvekForceDome* OwnDome = Dome)
        OwnDome->HideNow();

    TopState = FBossTopState();
    // The crabs are held by weak pointers, so those that are already gone come back null and are
    // skipped.
    for (const TWeakObjectPtr<AMorvekBroodCrab>& Crab : BroodCrabs)
        if (AMorvekBroodCrab* Live = Crab.Get())
            Live->Destroy();
    BroodCrabs.clear();

    HP = MaxHP;
    Posture = 0.0f;
    CurrentPhaseName.clear();
    PendingEntryAttackID.clear();
    UsedAttackIDs.clear();
    PhaseIdleSeconds = 0.0f;
    bFalseVictoryRunning = false;
    ClearFalseVictoryTimer();
    bFalseVictoryLineSaid = false;

    bHopRunning = false;
    bTurnInRunning = false;
    HopMoveSeconds = 0.0f;
    HopPauseLeft = 0.0f;
    HopMoveState = FBossMoveRun();

    // Takes the lift out of Z at once instead of letting her fall. Clearing LiftCm alone would
    // leave her in the air with that height counted as ground.
    if (LiftCm != 0.0f)
    {
        const FVector At = GetActorLocation();
        SetActorLocation(FVector(At.X, At.Y, At.Z - LiftCm));
        LiftCm = 0.0f;
    }

    bLegsOut = bLegsFromStart;
    // A time far in the past makes these events read as long over. When legs are out from the
    // start, GetSecondsSinceLegsOut then returns at least 1000 rather than a fresh value.
    LegsOutTime = -1000.0f;
    LastHurtLineTime = -1000.0f;
    LastParriedLineTime = -1000.0f;
    bLowLineSaid = false;

    State = EBossState::Idle;
    StateSeconds = 0.0f;
    BreakDome();
    SetVfxStyle(0);
}

// ---- Setters ----

void AMorvekBoss::UpdateBodyVisibility()
{
    // Two independent reasons can hide the body, and it returns only when neither holds. Keeping
    // both flags means that ending one does not reveal her while the other still applies.
    const bool bShow = !bBodyHidden && !bGiantShown;
    for (UStaticMeshComponent* Mesh : {BodyMesh.Get(), AxeRightMesh.Get(), AxeLeftMesh.Get()})
        if (Mesh)
            Mesh->SetVisibility(bShow, true);
}

void AMorvekBoss::SetBodyHidden(bool bHidden)
{
    bBodyHidden = bHidden;
    UpdateBodyVisibility();
}

void AMorvekBoss::SetGiantShown(bool bShown)
{
    bGiantShown = bShown;
    UpdateBodyVisibility();
}

void AMorvekBoss::SetLegsOut(bool bOut)
{
    // Repeating the current value neither restarts the time stamp nor emits the event again.
    // Drawing the legs back in emits nothing.
    if (bLegsOut == bOut)
        return;
    bLegsOut = bOut;
    if (bOut)
    {
        LegsOutTime = GetWorldTime();
        EmitFightEvent(TEXT("LegsOut"));
    }
}

// ---- Queries ----

float AMorvekBoss::GetWorldTime() const
{
    const UWorld* World = GetWorld();
    return World ? float(World->GetTimeSeconds()) : 0.0f;
}

// Returns null when there is no world, controller or pawn of the player class, so callers have to
// check it each time.
AMorvekPlayerCharacter* AMorvekBoss::FindPlayer() const
{
    const UWorld* World = GetWorld();
    const APlayerController* Controller = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    return Controller ? Controller->GetPawn<AMorvekPlayerCharacter>() : nullptr;
}

bool AMorvekBoss::IsSideView(const AMorvekPlayerCharacter* Player)
{
    return Player && Player->Reality && Player->Reality->Mode == ERealityMode::Side2D;
}

float AMorvekBoss::GetHealthFraction() const
{
    return MaxHP > 0.0f ? HP / MaxHP : 0.0f;
}

EBossHitResult AMorvekBoss::GetHitResult(int32 Hit) const
{
    return Hit >= 0 && Hit < int32(HitStates.size()) ? HitStates[Hit].Result : EBossHitResult::Pending;
}

int32 AMorvekBoss::GetNextHitIndex() const
{
    if (!IsAttacking())
        return -1;
    for (size_t I = 0; I < HitStates.size(); ++I)
        if (!HitStates[I].bStarted)
            return int32(I);
    return -1;
}

// Time left until a hit, negative once it has passed. Exactly -1 is reserved for no answer, so
// older hits are held at -0.999: for a hit at 2.0 seconds, clock 1.4 gives 0.6, clock 2.5 gives
// -0.5 and clock 3.5 gives -0.999.
float AMorvekBoss::GetSecondsToHit(int32 Hit) const
{
    if (!IsAttacking() || Hit < 0 || Hit >= int32(CurrentAttack.Hits.size()) || Str::EqualsIgnoreCase(CurrentAttack.Kind, "ShellShield"))
        return -1.0f;
    const float Seconds = CurrentAttack.Hits[Hit].TimeSeconds - AttackClock;
    return Seconds <= -1.0f ? -0.999f : Seconds;
}

float AMorvekBoss::GetSecondsToFirstHit() const
{
    if (State != EBossState::Windup)
        return -1.0f;
    // An attack without hits counts down to the end of its windup instead.
    const float First = CurrentAttack.Hits.empty() ? CurrentAttack.WindupSeconds : CurrentAttack.Hits[0].TimeSeconds;
    return First - AttackClock;
}

float AMorvekBoss::GetHitLeadTime(float LeadSeconds) const
{
    if (!IsAttacking() || CurrentAttack.Hits.empty())
        return -1.0f;
    // Takes the first listed hit that is at most 0.15 seconds past and measures how far the clock
    // is into its lead. For a hit at 2.0 with a lead of 0.5, clock 1.7 gives 0.2, clock 2.1 gives
    // 0.6, and clock 1.4 is too early and gives -1.
    for (const FAttackHit& Hit : CurrentAttack.Hits)
        if (AttackClock - 0.15f <= Hit.TimeSeconds)
        {
            const float Lead = AttackClock - (Hit.TimeSeconds - LeadSeconds);
            return Lead < 0.0f ? -1.0f : Lead;
        }
    return -1.0f;
}

FVector AMorvekBoss::GetHitCenter(int32 Hit) const
{
    if (Hit >= 0 && Hit < int32(HitStates.size()))
        return HitStates[Hit].Center;
    const USceneComponent* Root = GetRootComponent();
    return Root ? Root->GetComponentLocation() : FVector::ZeroVector;
}

// A projectile is in flight from the start of its hit until its active time runs out; a Perfect
// result ends the flight early. Both lists are checked because the row and the run state are read
// by the same index.
bool AMorvekBoss::IsHitTravelling(int32 Hit) const
{
    if (!IsAttacking() || Hit < 0 || Hit >= int32(HitStates.size()) || Hit >= int32(CurrentAttack.Hits.size()))
        return false;
    const FAttackHit& Row = CurrentAttack.Hits[Hit];
    const FBossHitState& Run = HitStates[Hit];
    return Row.TravelCm > 0.0f && Run.bStarted && Run.Result != EBossHitResult::Perfect &&
           AttackClock - Row.TimeSeconds <= GetHitActiveSeconds(Row);
}

bool AMorvekBoss::IsProjectileTravelling(const FString& Projectile) const
{
    for (size_t I = 0; I < CurrentAttack.Hits.size(); ++I)
        if (Str::EqualsIgnoreCase(CurrentAttack.Hits[I].Projectile, Projectile) && IsHitTravelling(int32(I)))
            return true;
    return false;
}

void AMorvekBoss::GetTravellingProjectiles(std::vector<FMorvekThrownWeapon>& Out) const
{
    Out.clear();
    for (size_t I = 0; I < CurrentAttack.Hits.size(); ++I)
    {
        const FAttackHit& Hit = CurrentAttack.Hits[I];
        if (Hit.Projectile.empty() || !IsHitTravelling(int32(I)))
            continue;
        const FVector& C = HitStates[I].Center;
        // Height is measured from the floor through GetFeetZ, so a thrown weapon does not rise
        // when the boss does.
        Out.push_back({int32(I), FVector(C.X, C.Y, GetFeetZ() + Hit.HeightCm)});
    }
}

bool AMorvekBoss::IsMoving() const
{
    if (bHopRunning)
        return true;
    if (!IsAttacking())
        return false;
    for (const FBossMoveRun& Run : MoveStates)
        if (Run.bStarted && !Run.bDone)
            return true;
    return false;
}

bool AMorvekBoss::WantsParryPrompt() const
{
    if (!IsAttacking() || !CurrentAttack.ParryPrompt)
        return false;
    // The prompt opens TelegraphSeconds before a parryable, tracking hit and closes when that hit
    // starts. A hit at 3.0 with a telegraph of 0.8 shows it from 2.2 on.
    for (size_t I = 0; I < CurrentAttack.Hits.size() && I < HitStates.size(); ++I)
    {
        const FAttackHit& Hit = CurrentAttack.Hits[I];
        if (Hit.Parryable && Hit.TrackPlayer && !HitStates[I].bStarted && AttackClock >= Hit.TimeSeconds - Hit.TelegraphSeconds)
            return true;
    }
    return false;
}

bool AMorvekBoss::IsUntouchablePose() const
{
    const FString Pose = GetUmbrellaPoseName();
    if (Pose.empty())
        return false;
    UMorvekAttackData* Data = UMorvekAttackData::Get(this);
    FUmbrellaPose Found;
    return Data && Data->FindUmbrellaPose(Pose, Found) && Found.Untouchable;
}

bool AMorvekBoss::IsGiantPhase() const
{
    return IsAttacking() && !CurrentAttack.Giant.empty() && AttackClock >= CurrentAttack.SnapSeconds;
}

bool AMorvekBoss::IsGiantShown() const
{
    return bGiantShown || IsGiantPhase() || (Giant && Giant->IsShown());
}

bool AMorvekBoss::IsHazardAttackActive() const
{
    return State == EBossState::Active && Str::EqualsIgnoreCase(CurrentAttack.Kind, "Hazard");
}

void AMorvekBoss::GetPhaseThresholds(std::vector<float>& Out) const
{
    Out.clear();
    UMorvekAttackData* Data = bUsePhaseDirector ? UMorvekAttackData::Get(this) : nullptr;
    if (!Data)
        return;
    // Phases at 0 or 1 are left out because they would mark the very ends of the health range.
    for (const FBossPhase& Phase : Data->GetPhases())
        if (Phase.MinHealthPercent > 0.0f && Phase.MinHealthPercent < 1.0f)
            Out.push_back(Phase.MinHealthPercent);
}

float AMorvekBoss::GetFlinch(FVector& Direction) const
{
    // Direction is written even when the strength returned is 0, so callers should test the return
    // value.
    Direction = FlinchDirection;
    if (FlinchSeconds <= 0.0f)
        return 0.0f;
    const float T = (GetWorldTime() - FlinchStartTime) / FlinchSeconds;
    if (T < 0.0f || T >= 1.0f)
        return 0.0f;
    // Rises over the first tenth, then dies away as a square. At T 0.05 the result is about 0.45
    // of FlinchStrength, at 0.1 it is 0.81, and at 0.5 it is 0.25.
    return FMath::Min(10.0f * T, 1.0f) * FlinchStrength * (1.0f - T) * (1.0f - T);
}

float AMorvekBoss::GetCrouchAmount() const
{
    float Squash = 0.0f;
    const float D = GetWorldTime() - LandTime;
    // Landing adds a squash that eases out: halfway through LandSeconds it is 0.25. The larger of
    // squash and crouch wins, so the two never add up beyond either one.
    if (LandSeconds > 0.0f && D >= 0.0f && D < LandSeconds)
        Squash = (1.0f - D / LandSeconds) * (1.0f - D / LandSeconds);
    return FMath::Max(CrouchAmount, Squash);
}

// Floor height under her, even in the air: Z 350 less lift 200 less a half height of 150 is 0. The
// unscaled half height is multiplied by the scale exactly once.
float AMorvekBoss::GetFeetZ() const
{
    const USceneComponent* Root = GetRootComponent();
    const double Z = Root ? Root->GetComponentLocation().Z : 0.0;
    const double Half = Capsule ? double(Capsule->GetUnscaledCapsuleHalfHeight()) * Capsule->GetComponentScale().Z : 0.0;
    return float(Z - LiftCm - Half);
}

FVector AMorvekBoss::GetGroundLocation() const
{
    const USceneComponent* Root = GetRootComponent();
    const FVector At = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
    return FVector(At.X, At.Y, At.Z - LiftCm);
}

float AMorvekBoss::GetSecondsSinceLegsOut() const
{
    return bLegsOut ? GetWorldTime() - LegsOutTime : -1.0f;
}

FVector AMorvekBoss::GetSeamLocation(float HeightShare) const
{
    // SeamAngle is relative to her facing, so the seam turns with her. The distance grows with the
    // X scale, while the height is up to 130 cm above the floor at scale 1: a HeightShare of 0.5
    // gives 65.
    const double Yaw = FMath::DegreesToRadians(double(GetActorRotation().Yaw) + SeamAngle);
    const FVector Unit(std::cos(Yaw), std::sin(Yaw), 0.0);
    const double R = CurrentAttack.ShieldAllRound ? ShieldRadius : SeamDistance;
    const FVector At = GetActorLocation();
    const FVector Scale = GetActorScale3D();
    const FVector Point = At + Unit * (R * Scale.X);
    return FVector(Point.X, Point.Y, GetFeetZ() + Scale.Z * 130.0 * HeightShare);
}

int32 AMorvekBoss::CountLiveBrood() const
{
    int32 Count = 0;
    // A crab counts only if its actor still exists and it is not dead, so bodies still lying
    // around are not included.
    for (const TWeakObjectPtr<AMorvekBroodCrab>& Crab : BroodCrabs)
        if (const AMorvekBroodCrab* Live = Crab.Get(); Live && !Live->IsDead())
            ++Count;
    return Count;
}

FVector AMorvekBoss::GetViewLocation(const AMorvekPlayerCharacter& Player)
{
    if (const APlayerController* Controller = Player.GetController<APlayerController>())
        if (const APlayerCameraManager* Camera = Controller->PlayerCameraManager)
            return Camera->GetCameraLocation();
    return Player.GetActorLocation();
}

AMorvekVfxField* AMorvekBoss::GetReadyVfxField() const
{
    UMorvekVfxService* Director = UMorvekVfxService::Get(this);
    AMorvekVfxField* Field = Director ? Director->GetField() : nullptr;
    // A field without materials is treated as no field, which leaves callers a single null check.
    return Field && Field->HasMaterials() ? Field : nullptr;
}

// ---- Fight subsystem warm-up ----

void AMorvekBoss::WarmGiantForms()
{
    UMorvekAttackData* Data = UMorvekAttackData::Get(this);
    UWorld* World = GetWorld();
    if (!Data || !World)
        return;
    // Goes through the attacks of all phases ahead of their use and prepares each giant form once;
    // the set skips forms already handled, under its own key comparison.
    std::set<FString, FAttackEventKeyLess> Done;
    for (const FBossPhase& Phase : Data->GetPhases())
        for (const FString& Id : Phase.Attacks)
        {
            FAttackTiming Row;
            if (!Data->FindAttack(Id, Row) || Row.Giant.empty() || Done.count(Row.Giant))
                continue;
            Done.insert(Row.Giant);
            // One giant actor serves all forms. It is spawned at the first attack that needs it,
            // so a boss without giant attacks never creates one here.
            if (!Giant)
            {
                FActorSpawnParameters Params;
                Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
                Giant = World->SpawnActor<AMorvekBossGiant>(GetActorLocation(), GetActorRotation(), Params);
            }
            if (AMorvekBossGiant* Form = Giant)
            {
                Form->SetupForm(this, Row.Giant);
                Form->WarmDiningWorld(Row.GiantWorld);
            }
        }
}
