#include "Support/CombatTestTypes.h"

#include "Framework/Components/BoxComponent.h"
#include "Framework/SceneComponent.h"

MORVEK_IMPLEMENT_CLASS(ATestCombatPlayer, CLASS_None) {}
MORVEK_IMPLEMENT_CLASS(ATestAttacker, CLASS_None) {}
MORVEK_IMPLEMENT_CLASS(ATestSwordTarget, CLASS_None) {}
MORVEK_IMPLEMENT_CLASS(ATestSolidTarget, CLASS_None) {}
MORVEK_IMPLEMENT_CLASS(ATestProp, CLASS_None) {}

ATestCombatPlayer::ATestCombatPlayer()
{
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    RootComponent = Root;
    Body = CreateDefaultSubobject<UBoxComponent>("Body");
    Body->InitBoxExtent(FVector(40.0, 40.0, 90.0));
    Body->SetCollisionObjectType(ECC_Pawn);
    Body->SetupAttachment(Root);
    Combat = CreateDefaultSubobject<UCombatComponent>("Combat");
    Health = CreateDefaultSubobject<UGhostHealthComponent>("Health");
    Reality = CreateDefaultSubobject<URealityComponent>("Reality");
}

FVector ATestCombatPlayer::GetFacingVector() const
{
    // In the side view only the sign of Facing matters, and 0 counts as right. In any other mode
    // ViewDirection is returned as it was set, without being normalized.
    return GetRealityMode() == ERealityMode::Side2D ? FVector(Facing >= 0.0f ? 1.0 : -1.0, 0.0, 0.0) : ViewDirection;
}

bool ATestCombatPlayer::GetControlRotation(FRotator& Out) const
{
    // Without a controller Out keeps whatever the caller put in it, so the result has to be
    // checked before Out is used.
    if (!bHasController)
        return false;
    Out = ControlRotation;
    return true;
}

void ATestCombatPlayer::LaunchPogo(const FVector& NewVelocity)
{
    // The launch replaces the velocity and adds nothing to the old one; each call is also
    // recorded, so a test can count launches.
    PogoLaunches.push_back(NewVelocity);
    Velocity = NewVelocity;
    bOnGround = false;
}

ATestAttacker::ATestAttacker()
{
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    RootComponent = Root;
}

void ATestAttacker::OnDefenseOutcome(EDefenseOutcome Outcome, const FAttackTiming* Attack)
{
    // Both lists grow together, so the same index gives an outcome and its strike. Only the
    // pointer is kept: the attack must still exist when a test reads through it.
    Outcomes.push_back(Outcome);
    Strikes.push_back(Attack);
    // Copies the component's value at the moment of this call, which shows whether it was already
    // up to date when the attacker was told.
    if (Combat)
        LastOutcomeSeenByListeners = Combat->LastOutcome;
}

ATestSwordTarget::ATestSwordTarget()
{
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    RootComponent = Root;
}

void ATestSwordTarget::OnSwordHit(AActor* Striker, float InDamage)
{
    ++Hits;
    Damage += InDamage;
    LastStriker = Striker;
    // Only a target of the dream enemy kind takes on a new answer when hit; the other kinds just
    // count the hit and its damage.
    if (Kind == EMorvekSweepTargetKind::DreamEnemy)
        StoredAnswer = AnswerOnHit;
}

ATestSolidTarget::ATestSolidTarget()
{
    Box = CreateDefaultSubobject<UBoxComponent>("Box");
    Box->InitBoxExtent(FVector(20.0, 20.0, 20.0));
    // Root is not created here: the base class constructor, which runs first, has to have made it.
    Box->SetupAttachment(Root);
}

ATestProp::ATestProp()
{
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    RootComponent = Root;
}

FCombatTestWorld::FCombatTestWorld(double InStep) : Step(InStep)
{
    World = UWorld::CreateWorld(EWorldType::Game, nullptr, FURL("/Game/Test/Maps/M_Combat"));
    World->BeginPlay();
}

FCombatTestWorld::~FCombatTestWorld()
{
    if (World)
        World->DestroyWorld(EEndPlayReason::Quit, true);
    // Collecting once more after the world is destroyed keeps its objects from lingering into the
    // next test.
    CollectGarbage();
}

void FCombatTestWorld::Tick(int32 Frames)
{
    for (int32 I = 0; I < Frames; ++I)
    {
        World->Tick(float(Step));
        CollectGarbage();
    }
}

void FCombatTestWorld::RunUntil(double Seconds)
{
    // The half step of slack absorbs rounding in the summed time. With a step of 0.01 and a target
    // of 1.0 the loop ends at 0.995 or later, so a clock reading 0.9999999 after 100 frames does
    // not cause a 101st. A time already reached ticks nothing.
    while (Now() < Seconds - Step * 0.5)
        Tick();
}

ATestCombatPlayer* FCombatTestWorld::SpawnPlayer()
{
    return World->SpawnActor<ATestCombatPlayer>(FVector::ZeroVector, FRotator());
}

void FCombatTestWorld::QueryActorsInBox(UCombatComponent* Combat, std::vector<AActor*> Candidates)
{
    // The query outlives this call, so it holds its own copy of the list, and weakly: a candidate
    // that has since been destroyed is skipped.
    std::vector<TWeakObjectPtr<AActor>> Weak(Candidates.begin(), Candidates.end());
    Combat->SweepQuery = [Weak](const UCombatComponent&, const FSwordSweepBox& Box) {
        std::vector<AActor*> Inside;
        for (const TWeakObjectPtr<AActor>& Entry : Weak)
        {
            AActor* Actor = Entry.Get();
            if (!Actor)
                continue;
            // Turning the offset into the box's own axes lets a rotated box be tested with three
            // plain comparisons. Only the actor's location counts, not its collision shape: with a
            // half extent of 50, an actor at 50 is inside and one at 51 is not, however large it
            // is.
            const FVector Local = Box.Rotation.UnrotateVector(Actor->GetActorLocation() - Box.Center);
            if (FMath::Abs(Local.X) <= Box.HalfExtent.X && FMath::Abs(Local.Y) <= Box.HalfExtent.Y &&
                FMath::Abs(Local.Z) <= Box.HalfExtent.Z)
                Inside.push_back(Actor);
        }
        return Inside;
    };
}
