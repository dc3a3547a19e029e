// The arena hazard self-test's harness: start-up, the case runner, the check lines, the result
// file and the small operations every case uses. The cases are in MorvekArenaHazardTest<Family>.cpp.

#include "SelfTests/MorvekArenaHazardTest.h"

#include "Arena/MorvekArenaDirector.h"
#include "Arena/MorvekArenaFlat.h"
#include "Boss/MorvekArenaHazardSubsystem.h"
#include "Arena/MorvekArenaHazards.h"
#include "Boss/MorvekBoss.h"
#include "Core/CommandLine.h"
#include "Framework/GameEngine.h"
#include "Core/Parse.h"
#include "Core/Strings.h"
#include "Framework/ActorIterator.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/CameraActor.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/MinimalViewInfo.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Player/AttackTiming.h"
#include "Player/CombatComponent.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Scenes/MorvekGameViewport.h"
#include "SelfTests/MorvekSelfTestRun.h"
#include "SelfTests/MorvekTestReport.h"

#include <algorithm>
#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekArenaTest);

namespace
{
// Splits and trims, keeping empty pieces: "a; b;" gives "a", "b" and "". At the last piece find
// returns npos, min brings that back to the text's size, and Start then passes the end and stops
// the loop. Empty text gives one empty piece.
std::vector<FString> SplitList(const FString& Text, char Separator)
{
    std::vector<FString> Out;
    size_t Start = 0;
    while (Start <= Text.size())
    {
        const size_t End = std::min(Text.find(Separator, Start), Text.size());
        Out.push_back(Str::Trim(std::string_view(Text).substr(Start, End - Start)));
        Start = End + 1;
    }
    return Out;
}
}

MORVEK_IMPLEMENT_CLASS(AMorvekArenaHazardTest, CLASS_None)
{
    MORVEK_PROPERTY(Hazards);
    MORVEK_PROPERTY(Player);
    MORVEK_PROPERTY(Arena);
    MORVEK_PROPERTY(Flat);
    MORVEK_PROPERTY(TestBoss);
    MORVEK_PROPERTY(TestCamera);
}

AMorvekArenaHazardTest::AMorvekArenaHazardTest()
{
    PrimaryActorTick.bCanEverTick = true;
}

void AMorvekArenaHazardTest::BeginPlay()
{
    Super::BeginPlay();
    // Read here as well as in SetUpTest, because a time-out during start-up already needs FixedFps
    // for the result file's name.
    ReadCommandLine();
    // A run that outlasts the frame's limits ends with its own file, the time-out line last.
    FMorvekSelfTestRun::Get().SetTimeoutHandler([this](const FString& Detail) {
        // Once the results are written, a late time-out must not add a second RESULT line.
        if (bFinished)
            return;
        // Reported before WriteResults so that the failure is counted in the RESULT line.
        ReportCheck(false, FMorvekSelfTestRun::TimeoutSentence, Detail);
        WriteResults();
    });
}

void AMorvekArenaHazardTest::EndPlay(const EEndPlayReason::Type Reason)
{
    // Unbinds only what SetUpTest bound; bListening records whether that happened.
    if (bListening && Player && Player->Combat)
        Player->Combat->OnOutcomeApplied.RemoveAll(this);
    bListening = false;
    // The handler captures this actor, so it has to go before the actor does.
    FMorvekSelfTestRun::Get().ClearTimeoutHandler();
    Super::EndPlay(Reason);
}

void AMorvekArenaHazardTest::ReadCommandLine()
{
    const FString& CommandLine = FCommandLine::Get();
    // Starts again from 0 at each reading, since this runs twice. With "fps=60" the results go to
    // results_fps60.txt.
    FixedFps = 0;
    FMorvekSelfTestRun::Get().ReadSwitch("fps=", 1, 1000, FixedFps);
    bShots = FParse::Param(CommandLine, "ArenaTestShots");
}

// ---- Harness ---------------------------------------------------------------------------------

FString AMorvekArenaHazardTest::FormatLine(bool bPass, const FString& CaseName, const FString& Sentence, const FString& Detail)
{
    return FMorvekTestLineForm::Result().FormatLine(bPass, "[" + CaseName + "] " + Sentence, Detail);
}

void AMorvekArenaHazardTest::ReportCheck(bool bPass, const FString& Sentence, const FString& Detail)
{
    // Lines written before the first case are tagged "[setup]". CurrentCase still names the
    // finished case while the test waits for quiet, so a hazard that won't end is charged to the
    // case that left it running.
    const bool bInCase = CurrentCase >= 0 && CurrentCase < int32(Cases.size());
    Lines.push_back(FormatLine(bPass, bInCase ? Cases[size_t(CurrentCase)].Name : FString("setup"), Sentence, Detail));
    (bPass ? Passed : Failed) += 1;
    if (!bPass)
        UE_LOG(LogMorvekArenaTest, Warning, "%s", Lines.back().c_str());
}

// Keeps, in their old order, the cases whose lower-case name contains at least one piece of the
// ';' list: "smash 3d" keeps "Smash 3D under the low claw". Empty pieces are dropped first,
// because an empty string is found in every name and would keep everything. A list with no pieces
// left keeps no case.
void AMorvekArenaHazardTest::FilterCases(std::vector<FMorvekArenaTestCase>& InOutCases, const FString& Only)
{
    std::vector<FString> Pieces;
    for (const FString& Piece : SplitList(Only, ';'))
        if (!Piece.empty())
            Pieces.push_back(Str::ToLower(Piece));
    std::vector<FMorvekArenaTestCase> Kept;
    for (FMorvekArenaTestCase& Case : InOutCases)
    {
        const FString Name = Str::ToLower(Case.Name);
        if (std::any_of(Pieces.begin(), Pieces.end(), [&Name](const FString& P) { return Name.find(P) != FString::npos; }))
            Kept.push_back(std::move(Case));
    }
    InOutCases = std::move(Kept);
}

void AMorvekArenaHazardTest::TakeShot(const FString& Name)
{
    if (!bShots)
        return;
    FMorvekSelfTestRun::RequestShot(FMorvekSelfTestRun::SavedPath("ArenaTest/" + Name + ".png"), true);
}

// Restarts the stage clock along with the stage, so StageSeconds counts from here and
// FirstFrameOfStage answers true once more.
void AMorvekArenaHazardTest::NextStage()
{
    ++Stage;
    StageStartSeconds = Now();
}

float AMorvekArenaHazardTest::StageSeconds() const
{
    return Now() - StageStartSeconds;
}

// Answers true once per stage and uses that answer up: a second call in the same stage, even in
// the same frame, gets false. StartCase resets LastSeenStage to -1 so that stage 0 has a first
// frame too.
bool AMorvekArenaHazardTest::FirstFrameOfStage()
{
    if (Stage == LastSeenStage)
        return false;
    LastSeenStage = Stage;
    return true;
}

float AMorvekArenaHazardTest::Now() const
{
    const UWorld* World = GetWorld();
    return World ? float(World->GetTimeSeconds()) : 0.0f;
}

// False can mean no subsystem, no bound handler or a refusal; callers can't tell these apart from
// the result.
bool AMorvekArenaHazardTest::RequestHazard(FName Name, AActor* InInstigator)
{
    UMorvekArenaHazardSubsystem* Service = UMorvekArenaHazardSubsystem::Get(this);
    return Service && Service->IsRequestHandlerBound() && Service->RequestHazard(Name, InInstigator);
}

// Inputs are released first and outcomes cleared last, so nothing held or recorded before the move
// leaks into the next attempt. Health, view mode and place are set at once, without waiting for
// play to bring them about.
void AMorvekArenaHazardTest::ResetPlayer(const FVector& Location, ERealityMode Mode)
{
    if (!Player)
        return;
    ReleaseInputs();
    if (Player->Health)
        Player->Health->HealFull();
    if (Player->Reality)
    {
        Player->Reality->bThirdPerson = false;
        Player->Reality->SetModeImmediate(Mode);
    }
    Player->PlaceAt(Location, 1.0f);
    ClearOutcomes();
}

bool AMorvekArenaHazardTest::AreSlamClawsDown() const
{
    // Fewer than three strikes counts as not down, so an empty or partly filled list can't pass
    // the loop below by having nothing to fail.
    if (!Hazards || Hazards->SlamClaws.size() < 3)
        return false;
    for (int32 K = 0; K < int32(Hazards->SlamClaws.size()); ++K)
        if (!IsStrikeDown(K))
            return false;
    return true;
}

// Samples each arm of one side at a point 1000 cm short of its full length, in its present pose,
// and counts it when that point is higher than 200. With an arm length of 5000 the sample lies
// 4000 along the arm.
int32 AMorvekArenaHazardTest::CountClawsAboveDeck(bool bNearSide) const
{
    if (!Hazards)
        return 0;
    int32 Count = 0;
    for (int32 I = 0; I < int32(Hazards->Arms.size()); ++I)
    {
        const FMorvekClawArm& Arm = Hazards->Arms[size_t(I)];
        if (Arm.bNear != bNearSide)
            continue;
        const FVector Point = Hazards->GetClawArmPoint(I, Arm.Pose, Hazards->Tuning.Claws.ArmLengthCm - 1000.0f);
        Count += Point.Z > 200.0 ? 1 : 0;
    }
    return Count;
}

// Records outcomes of attacks whose ID starts with "arena_", so other damage doesn't disturb a
// case. The damage is added up here, in the callback, which relies on the combat component having
// set LastOutcomeDamage before it broadcasts.
void AMorvekArenaHazardTest::OnDefenseResolved(EDefenseOutcome Outcome, const FAttackTiming& Attack)
{
    if (!Str::StartsWith(Attack.AttackID, "arena_", true))
        return;
    Outcomes.push_back(Outcome);
    if (Player && Player->Combat)
        DamageTaken += Player->Combat->LastOutcomeDamage;
}

// ---- Queries the cases share -----------------------------------------------------------------

FVector AMorvekArenaHazardTest::PlayerLocation() const
{
    return Player ? Player->GetActorLocation() : FVector::ZeroVector;
}

FString AMorvekArenaHazardTest::AtText() const
{
    const FVector L = PlayerLocation();
    return Printf("at (%.0f, %.0f, %.0f)", L.X, L.Y, L.Z);
}

bool AMorvekArenaHazardTest::IsOnGround() const
{
    const UCharacterMovementComponent* Move = Player ? Player->GetCharacterMovement() : nullptr;
    return Move && Move->IsMovingOnGround();
}

// Capsule centre less its half height, with 88 as the half height when there is no capsule: a
// centre at Z 150 then gives 62. Without a player the location is zero and the answer is -88.
float AMorvekArenaHazardTest::FeetHeight() const
{
    const UCapsuleComponent* Capsule = Player ? Player->GetCapsuleComponent() : nullptr;
    return float(PlayerLocation().Z - (Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 88.0f));
}

bool AMorvekArenaHazardTest::IsInsideClaw() const
{
    return Hazards && Player && Hazards->IsInsideClaw(PlayerLocation());
}

int32 AMorvekArenaHazardTest::SolidClaws() const
{
    return Hazards ? Hazards->CountBuiltClaws() : 0;
}

float AMorvekArenaHazardTest::TopAt(const FVector2D& Point) const
{
    return Hazards ? Hazards->GetClawSurfaceHeightAt(FVector(Point.X, Point.Y, 0.0)) : 0.0f;
}

float AMorvekArenaHazardTest::TopUnderPlayer() const
{
    const FVector L = PlayerLocation();
    return TopAt(FVector2D(L.X, L.Y));
}

int32 AMorvekArenaHazardTest::SlamStrikeCount() const
{
    return Hazards ? int32(Hazards->SlamClaws.size()) : 0;
}

bool AMorvekArenaHazardTest::IsStrikeDown(int32 K) const
{
    if (!Hazards || K < 0 || K >= int32(Hazards->SlamClaws.size()))
        return false;
    const FMorvekSlamClaw& Claw = Hazards->SlamClaws[size_t(K)];
    // bLifting belongs to the whole slam, so every strike stops being down at the moment the lift
    // begins.
    return Claw.bLanded && !Hazards->bLifting;
}

// An invalid strike gives the world's origin, which looks like a real point; check K against
// SlamStrikeCount where that matters.
FVector2D AMorvekArenaHazardTest::LanePoint(int32 K) const
{
    if (!Hazards || K < 0 || K >= int32(Hazards->SlamClaws.size()))
        return FVector2D::ZeroVector;
    return Hazards->SlamClaws[size_t(K)].Target;
}

// Goes from strike to arm to side. A strike whose arm index is out of range answers false, and
// NearSlamStrikes therefore leaves it out.
bool AMorvekArenaHazardTest::StrikeUsesNearArm(int32 K) const
{
    if (!Hazards || K < 0 || K >= int32(Hazards->SlamClaws.size()))
        return false;
    const int32 Arm = Hazards->SlamClaws[size_t(K)].ArmIndex;
    return Arm >= 0 && Arm < int32(Hazards->Arms.size()) && Hazards->Arms[size_t(Arm)].bNear;
}

int32 AMorvekArenaHazardTest::NearSlamStrikes() const
{
    int32 Count = 0;
    for (int32 K = 0; K < SlamStrikeCount(); ++K)
        Count += StrikeUsesNearArm(K) ? 1 : 0;
    return Count;
}

// A missing hazard actor counts as quiet, so waiting on this can't hang for want of one.
bool AMorvekArenaHazardTest::IsQuiet() const
{
    return !Hazards || !Hazards->IsAnyHazardActive();
}

int32 AMorvekArenaHazardTest::CountOutcomes(EDefenseOutcome Outcome) const
{
    return int32(std::count(Outcomes.begin(), Outcomes.end(), Outcome));
}

// Exactly one outcome is required: two equal hits from the same attack fail this, where
// CountOutcomes would just report 2.
bool AMorvekArenaHazardTest::IsOnlyOutcome(EDefenseOutcome Outcome) const
{
    return Outcomes.size() == 1 && Outcomes[0] == Outcome;
}

void AMorvekArenaHazardTest::ClearOutcomes()
{
    Outcomes.clear();
    DamageTaken = 0.0f;
}

void AMorvekArenaHazardTest::ReleaseInputs()
{
    if (!Player)
        return;
    Player->SetMoveInput(FVector2D(0.0, 0.0));
    Player->ReleaseParry();
    Player->ReleaseJump();
}

void AMorvekArenaHazardTest::SetMove(double X, double Y)
{
    if (Player)
        Player->SetMoveInput(FVector2D(X, Y));
}

void AMorvekArenaHazardTest::SetView(ERealityMode Mode)
{
    if (Player && Player->Reality)
        Player->Reality->SetModeImmediate(Mode);
}

void AMorvekArenaHazardTest::PlaceAt(const FVector& Location, float FacingX)
{
    if (Player)
        Player->PlaceAt(Location, FacingX);
}

// RestZ is the player's standing centre height taken at start-up, so adding it to the claw's top
// puts the feet at the shell; the extra 6 starts the player just above it. A top of 300 and a
// RestZ of 90 give Z 396.
void AMorvekArenaHazardTest::PlaceOnClaw(int32 K)
{
    const FVector2D P = LanePoint(K);
    PlaceAt(FVector(P.X, P.Y, TopAt(P) + RestZ + 6.0f));
}

// Undoes the forced-out claws that StartCase sets for each case. Phase, flag and height are
// written together so that they agree. A Risen of 0 also takes the arms out of ClawViewFill.
void AMorvekArenaHazardTest::PutArmsUnderSea()
{
    if (!Hazards)
        return;
    Hazards->ClawPhase = EMorvekClawPhase::UnderSea;
    Hazards->bClawsForcedOut = false;
    for (FMorvekClawArm& Arm : Hazards->Arms)
        Arm.Risen = 0.0f;
}

// Seconds from the start of the slam to its third strike: the warning, then two staggers. A
// warning of 1.5 and a stagger of 0.4 give 2.3. It reads the live tuning, so a case that changes
// the tuning gets the changed time.
float AMorvekArenaHazardTest::SlamLandedAfter() const
{
    return Hazards ? Hazards->Tuning.ClawSlam.WarnSeconds + 2.0f * Hazards->Tuning.ClawSlam.StaggerSeconds : 0.0f;
}

// Distance on the ground plane, height ignored. Without strikes it returns 1e9, which reads as
// very far away, not as an error.
float AMorvekArenaHazardTest::NearestSlamClawDistance() const
{
    const FVector L = PlayerLocation();
    double Best = 1e9;
    for (int32 K = 0; K < SlamStrikeCount(); ++K)
        Best = std::min(Best, (LanePoint(K) - FVector2D(L.X, L.Y)).Size());
    return float(Best);
}

// ---- View fill -------------------------------------------------------------------------------

float AMorvekArenaHazardTest::ViewFillOfSpheres(const FMinimalViewInfo& View, int32 Width, int32 Height,
                                                const std::vector<FMorvekViewFillSphere>& Spheres)
{
    // The view is sampled at the centres of 64 x 36 = 2304 cells. Each cell is one flag, so
    // overlapping spheres are counted once, and the result moves in steps of 1/2304.
    constexpr int32 Columns = 64;
    constexpr int32 Rows = 36;
    if (Width <= 0 || Height <= 0)
    {
        Width = 1280;
        Height = 720;
    }
    const FQuat Rotation(View.Rotation);
    // Focal length in pixels from the horizontal field of view; dividing by 360 halves the angle
    // while turning degrees into radians. A width of 1280 at 90 degrees gives 640. The clamp keeps
    // the tangent away from 0 and from its pole at a half angle of 90.
    const double Focal = (Width * 0.5) / std::tan(std::clamp(double(View.FOV), 1.0, 179.0) * UE_PI / 360.0);
    std::vector<bool> Cells(size_t(Columns * Rows), false);
    for (const FMorvekViewFillSphere& Sphere : Spheres)
    {
        const FVector Local = Rotation.UnrotateVector(Sphere.Centre - View.Location);
        // A camera inside a sphere sees nothing else. This has to come before the test below,
        // because the centre of such a sphere may lie behind the camera.
        if (Local.Size() <= Sphere.Radius)
            return 1.0f;
        // A centre level with the camera would divide by zero, and one behind it would project
        // mirrored.
        if (Local.X <= 0.0)
            continue;
        // In camera space X is forward, Y right and Z up, while pixel rows grow downwards, hence
        // the minus for CY. The sphere is drawn as a circle: radius 100 at 1000 ahead with a focal
        // length of 640 covers 64 pixels.
        const double CX = Width * 0.5 + Local.Y / Local.X * Focal;
        const double CY = Height * 0.5 - Local.Z / Local.X * Focal;
        const double R = Sphere.Radius / Local.X * Focal;
        for (int32 Row = 0; Row < Rows; ++Row)
        {
            const double Y = (Row + 0.5) * Height / Rows;
            if (std::abs(Y - CY) > R)
                continue;
            for (int32 Column = 0; Column < Columns; ++Column)
            {
                const double X = (Column + 0.5) * Width / Columns;
                if ((X - CX) * (X - CX) + (Y - CY) * (Y - CY) <= R * R)
                    Cells[size_t(Row * Columns + Column)] = true;
            }
        }
    }
    return float(std::count(Cells.begin(), Cells.end(), true)) / float(Columns * Rows);
}

float AMorvekArenaHazardTest::ClawViewFill() const
{
    const UWorld* World = GetWorld();
    const auto* Controller = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    if (!Hazards || !Controller || !Controller->GetPlayerCameraManager())
        return 0.0f;
    FMinimalViewInfo View;
    View.Location = Controller->GetPlayerCameraManager()->GetCameraLocation();
    View.Rotation = Controller->GetPlayerCameraManager()->GetCameraRotation();
    View.FOV = Controller->GetPlayerCameraManager()->GetFOVAngle();
    const FMorvekArenaClawTuning& C = Hazards->Tuning.Claws;
    // The spacing is half the smallest radius used below (2.5 x CrossScale), so neighbouring
    // spheres overlap without gaps. The minimum of 1 keeps the loop moving when CrossScale is tiny
    // or zero.
    const float Step = std::max(1.0f, 1.25f * C.CrossScale);
    std::vector<FMorvekViewFillSphere> Spheres;
    for (int32 I = 0; I < int32(Hazards->Arms.size()); ++I)
    {
        const FMorvekClawArm& Arm = Hazards->Arms[size_t(I)];
        // Arms that have barely risen or aren't drawn can't cover the view, so they add no
        // spheres.
        if (Arm.Risen < 0.05f || !Arm.Mesh || !Arm.Mesh->IsVisible())
            continue;
        for (float Along = 1000.0f; Along <= C.ArmLengthCm; Along += Step)
        {
            const float FromEnd = C.ArmLengthCm - Along;
            // The radius follows the distance from the tip, fingers tested first because they lie
            // within the claw's length too. With an arm of 5000, fingers of 400 and a claw of 900,
            // a point at 4700 gets 2.5, one at 4300 gets 5.75 and one at 3000 gets 4.0.
            const float Scale = FromEnd <= C.FingerLengthCm ? 2.5f : (FromEnd <= C.ClawLengthCm ? 5.75f : 4.0f);
            Spheres.push_back({Hazards->GetClawArmPoint(I, Arm.Pose, Along), double(C.CrossScale * Scale)});
        }
    }
    const FIntPoint Size = FMorvekGameViewport::GetSize();
    return ViewFillOfSpheres(View, Size.X, Size.Y, Spheres);
}

// ---- Start-up and the case runner ------------------------------------------------------------

bool AMorvekArenaHazardTest::SetUpTest()
{
    UWorld* World = GetWorld();
    auto* Controller = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    Player = Controller ? Cast<AMorvekPlayerCharacter>(Controller->GetPawn()) : nullptr;
    // A negative value means the wait hasn't begun; the first attempt stamps it and later attempts
    // measure from there.
    if (SetupWaitStartSeconds < 0.0f)
        SetupWaitStartSeconds = Now();
    if (!Player)
    {
        // The test would otherwise wait for ever for a pawn that a scene without one never makes.
        if (Now() - SetupWaitStartSeconds > SetupLimitSeconds)
        {
            ReportCheck(false, "the scene has a player", Printf("none after %.0f s; run on ?Scene=Boss", SetupLimitSeconds));
            WriteResults();
            // True means start-up is over, not that it succeeded: WriteResults has set bFinished,
            // so Tick goes on to the exit and no case starts.
            return true;
        }
        return false;
    }
    // Even with a pawn present the world must be 3 s old before its actors are looked up.
    if (Now() < 3.0f)
        return false;

    for (TActorIterator<AMorvekArenaHazards> It(World); It; ++It)
        Hazards = *It;
    for (TActorIterator<AMorvekArenaDirector> It(World); It; ++It)
        Arena = *It;
    for (TActorIterator<AMorvekArenaFlat> It(World); It; ++It)
        Flat = *It;
    ReadCommandLine();

    if (!Hazards)
    {
        ReportCheck(false, "the scene has a hazard actor", "run on ?Scene=Boss");
        WriteResults();
        return true;
    }

    // Used when the scene has no boss that fights; otherwise the test boss takes the place of the
    // last one found.
    FVector BossPoint(900.0, 0.0, 150.0);
    std::vector<AMorvekBoss*> Bosses;
    for (TActorIterator<AMorvekBoss> It(World); It; ++It)
    {
        Bosses.push_back(*It);
        if (!It->bHarmless)
            BossPoint = It->GetActorLocation();
    }
    // The scene's bosses are stopped and hidden before the test boss is spawned, so the list can't
    // include the test boss itself.
    for (AMorvekBoss* Boss : Bosses)
    {
        Boss->SetActorTickEnabled(false);
        Boss->SetActorHiddenInGame(true);
        Boss->SetActorEnableCollision(false);
    }
    FActorSpawnParameters Params;
    // The spawn point is normally where another boss stands, so an overlap must not prevent the
    // spawn.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    TestBoss = World->SpawnActor<AMorvekBoss>(BossPoint, FRotator(0.0, 180.0, 0.0), Params);
    if (TestBoss)
    {
        TestBoss->bAutoAttack = false;
        TestBoss->bForceReality = false;
        TestBoss->SetActorTickEnabled(false);
        // Kept so that StartCase can undo a case that changes the boss's health.
        BossMaxHP = TestBoss->MaxHP;
    }

    // Device input is cut off; the cases move the player through direct calls such as
    // SetMoveInput.
    Player->DisableInput(Controller);
    Player->bManualCutEnabled = false;
    // A second binding would record each outcome twice, so bListening guards it.
    if (Player->Combat && !bListening)
    {
        Player->Combat->OnOutcomeApplied.AddUObject(this, &AMorvekArenaHazardTest::OnDefenseResolved);
        bListening = true;
    }
    RestZ = float(Player->GetActorLocation().Z);

    int32 Near = 0;
    for (const FMorvekClawArm& Arm : Hazards->Arms)
        Near += Arm.bNear ? 1 : 0;
    ReportCheck(Hazards->Arms.size() == 8, "there are eight claw arms", Printf("%d", int32(Hazards->Arms.size())));
    const int32 FarUp = CountClawsAboveDeck(false);
    const int32 NearUp = CountClawsAboveDeck(true);
    // This has to be checked before the first StartCase, which forces the claws out.
    ReportCheck(Hazards->ClawPhase == EMorvekClawPhase::UnderSea && FarUp == 0 && NearUp == 0, "they are under the sea while she is whole",
                Printf("%d far and %d near above the deck", FarUp, NearUp));
    ReportCheck(Near == 4, "four of them on the camera side", Printf("%d", Near));
    UMorvekArenaHazardSubsystem* Service = UMorvekArenaHazardSubsystem::Get(this);
    ReportCheck(Service && Service->RequestHazardHandler && Service->AnyHazardRunningHandler, "the hazard subsystem is bound");
    // RequestHazard is also false while nothing is bound, so it takes the check before this one to
    // show that the name itself was refused.
    ReportCheck(Service && !RequestHazard("NoSuchHazard", nullptr), "an unknown hazard name is refused");

    BuildCases();
    if (FString Only; FParse::Value(FCommandLine::Get(), "ArenaTestOnly=", Only))
    {
        FilterCases(Cases, Only);
        // A filter that keeps nothing would otherwise pass a run that tested nothing.
        if (Cases.empty())
            ReportCheck(false, "ArenaTestOnly= names at least one case", Only);
    }
    return true;
}

// The order here is the running order and gives the case numbers shown while waiting. The names
// are what "ArenaTestOnly=" is matched against, so renaming a case changes which filters find it.
void AMorvekArenaHazardTest::BuildCases()
{
    Cases.clear();
    Cases.push_back(MakeArmsComeOut());
    Cases.push_back(MakeStairSlamThenWave());
    Cases.push_back(MakeWaveAndBarrage());
    Cases.push_back(MakeShieldThrowsBack());
    Cases.push_back(MakeSlamStandStill());
    Cases.push_back(MakeSlamWalkOut());
    Cases.push_back(MakeSlamParry());
    Cases.push_back(MakeSlam3DStair());
    // The four 2D waves share one point and differ in the number after it, 0 for the floor up to 3
    // for the high claw; the outcome changes from Hit to Evaded between 1 and 2.
    Cases.push_back(MakeWave("Wave 2D on the floor", false, FVector2D(-400, 0), 0, 0, EDefenseOutcome::Hit, "wave_2d_floor"));
    Cases.push_back(MakeWave("Wave 2D on the low claw", false, FVector2D(-400, 0), 1, 0, EDefenseOutcome::Hit, ""));
    Cases.push_back(MakeWave("Wave 2D on the middle claw", false, FVector2D(-400, 0), 2, 0, EDefenseOutcome::Evaded, "wave_2d_on_claw"));
    Cases.push_back(MakeWave("Wave 2D on the high claw", false, FVector2D(-400, 0), 3, 0, EDefenseOutcome::Evaded, ""));
    Cases.push_back(MakeWave("Wave 3D in the middle", true, FVector2D(200, 0), 0, 0, EDefenseOutcome::Hit, "wave_3d_middle"));
    Cases.push_back(MakeWave("Wave 3D on the far side", true, FVector2D(200, -2100), 0, 1, EDefenseOutcome::Hit, ""));
    Cases.push_back(MakeWave("Wave 3D on the near side", true, FVector2D(200, 2100), 0, 2, EDefenseOutcome::Hit, "wave_3d_near"));
    Cases.push_back(MakeWaveGoingRound());
    Cases.push_back(MakeDivide("Tidal Divide 2D in the water, then in the channel", false, FVector2D(-400, 0), true, "divide_2d"));
    Cases.push_back(MakeDivide("Tidal Divide 2D in the channel both times", false, FVector2D(-900, 0), false, ""));
    Cases.push_back(MakeDivide("Tidal Divide 3D in the channel both times", true, FVector2D(-200, -700), false, "divide_3d"));
    Cases.push_back(MakeStairByName());
    Cases.push_back(MakeWaveAndDivide());
    Cases.push_back(MakeCollapsingStair());
    // Claws are numbered from 0 here, so the low claw is 0, whereas the MakeWave calls use 1 for
    // it.
    Cases.push_back(MakeSmash("Smash 2D under the low claw", false, 0));
    Cases.push_back(MakeSmash("Smash 2D under the high claw", false, 2));
    Cases.push_back(MakeSmash("Smash 3D under the low claw", true, 0));
    Cases.push_back(MakeSmash("Smash 3D under the middle claw", true, 1));
    Cases.push_back(MakeSmash("Smash 3D under the high claw", true, 2));
    Cases.push_back(MakeStairSmashed());
    Cases.push_back(MakeStairStepOut());
    Cases.push_back(MakeWaterQuestions());
    Cases.push_back(MakeFooting("Footing 2D feet on the shell of each claw", false, "footing_2d"));
    Cases.push_back(MakeFooting("Footing 3D feet on the shell of each claw", true, "footing_3d"));
    Cases.push_back(MakeBarrageStandStill());
    Cases.push_back(MakeBarrageKeepMoving());
    Cases.push_back(MakeBarrageParry());
    Cases.push_back(MakeBarrage3D());
    Cases.push_back(MakeLedges());
    Cases.push_back(MakeFlatView());
    Cases.push_back(MakeShoulderSlam());
    Cases.push_back(MakeTurnAlone());
    Cases.push_back(MakeForcedView("Turn to 3D over the shoulder for her claw slam, and the claws come down ahead", true));
    Cases.push_back(MakeForcedView("First person her claw slam never fills the view", false));
}

void AMorvekArenaHazardTest::StartCase(int32 Index)
{
    CurrentCase = Index;
    NextCase = Index + 1;
    // Reloaded for each case so that tuning changed by the last one doesn't carry over.
    Hazards->LoadTuning();
    if (TestBoss)
    {
        // MaxHP goes back before ResetFight so that the reset works from the original value.
        TestBoss->MaxHP = BossMaxHP;
        TestBoss->ResetFight();
        TestBoss->SetActorTickEnabled(false);
    }
    Hazards->SetClawsOut(true);
    Stage = 0;
    StageFlag = 0;
    bBetweenCases = false;
    LastSeenStage = -1;
    CaseStartSeconds = StageStartSeconds = Now();
    // Setup runs last, so it can override the defaults set above, such as putting the arms back
    // under the sea.
    if (Cases[size_t(Index)].Setup)
        Cases[size_t(Index)].Setup();
}

void AMorvekArenaHazardTest::EndCase()
{
    ReleaseInputs();
    UWorld* World = GetWorld();
    auto* Controller = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    // Only runs that take shots hand the view back here, with no blend, so the next case starts
    // from the player's own view.
    if (bShots && Controller && Player && Controller->GetViewTarget() != Player.Get())
        Controller->SetViewTargetWithBlend(Player.Get(), 0.0f);
    bBetweenCases = true;
    QuietWaitStartSeconds = -1.0f;
}

// One step per frame through four states: finished, start-up, waiting between cases, running a
// case. Each of the first three returns before the next, so Cases is indexed only once StartCase
// has chosen a valid CurrentCase. The exit is requested when more than 1.5 s have passed since the
// results were written.
void AMorvekArenaHazardTest::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    const float T = Now();
    if (bFinished)
    {
        if (T - FinishSeconds > 1.5f)
            FMorvekSelfTestRun::Get().RequestExit();
        return;
    }
    if (!bSetupDone)
    {
        // Noted before the attempt, so that a time-out during start-up can say what was being
        // waited for.
        NoteWaiting("the start-up (a player pawn and 3 s)");
        bSetupDone = SetUpTest();
        return;
    }
    if (bBetweenCases)
    {
        NoteWaiting(Printf("the wait for quiet hazards before case %d", NextCase + 1));
        if (Hazards && Hazards->IsAnyHazardActive())
        {
            // A hazard that never ends would hold the test for ever: one failure, then on.
            if (QuietWaitStartSeconds < 0.0f)
                QuietWaitStartSeconds = T;
            if (T - QuietWaitStartSeconds <= QuietLimitSeconds)
                return;
            ReportCheck(false, "the hazards fall quiet before the next case", Printf("still active after %.0f s", QuietLimitSeconds));
        }
        QuietWaitStartSeconds = -1.0f;
        // Reached only after the quiet wait, so the results wait for the last case's hazards as
        // well. An empty case list ends here straight away.
        if (NextCase < 0 || NextCase >= int32(Cases.size()))
        {
            WriteResults();
            return;
        }
        StartCase(NextCase);
        return;
    }
    const float Elapsed = T - CaseStartSeconds;
    FMorvekArenaTestCase& Case = Cases[size_t(CurrentCase)];
    NoteWaiting(Printf("case %d \"%s\", stage %d", CurrentCase + 1, Case.Name.c_str(), Stage));
    // A case without a Run function is done at once.
    const bool bDone = Case.Run ? Case.Run(Elapsed) : true;
    // Being done takes precedence over the limit: a case that finishes in the frame that passes
    // its limit gets no time-out failure.
    if (!bDone && Elapsed > Case.LimitSeconds)
    {
        ReportCheck(false, "finished in time", Printf("stage %d after %.1f s", Stage, Elapsed));
        EndCase();
    }
    else if (bDone)
        EndCase();
}

void AMorvekArenaHazardTest::NoteWaiting(const FString& What)
{
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    if (Run.GetWaiting() != What)
        Run.SetWaiting(What);
}

// Meant to run once, since each call appends a RESULT line; the time-out handler and Tick both
// check bFinished first. The line shows the engine's own fixed rate, rounded, while the file name
// uses the "fps=" switch. The case count is the one left after filtering.
void AMorvekArenaHazardTest::WriteResults()
{
    bFinished = true;
    FinishSeconds = Now();
    const int32 RealFps = int32(std::lround(FEngineStartupOptions::Parse(FCommandLine::Get()).FixedFPS));
    Lines.push_back(Printf("RESULT: %d passed, %d failed (fixed %d fps, %d cases)", Passed, Failed, RealFps, int32(Cases.size())));
    const FString Path = FMorvekSelfTestRun::SavedPath(Printf("ArenaTest/results_fps%d.txt", FixedFps));
    const bool bWritten = FMorvekTestReport::WriteLines(Lines, "\n", Path);
    // The write's success is passed on with the failure count, so a lost result file is known to
    // the run even when every check passed.
    FMorvekSelfTestRun::Get().Conclude(bWritten, Failed);
    UE_LOG(LogMorvekArenaTest, Log, "%s", Lines.back().c_str());
}
