// Game-thread cost of whole frames and of the effects field, run in-process with the null renderer,
// no sound and a fixed step (100 Hz), so a frame measures only simulation and draw-list work.
#include "Arena/MorvekArenaDirector.h"
#include "Arena/MorvekArenaFlat.h"
#include "Arena/MorvekArenaHazards.h"
#include "Arena/MorvekArenaHazardSubsystem.h"
#include "Audio/MorvekAudio.h"
#include "Boss/MorvekBoss.h"
#include "Dream/MorvekDreamCoordinates.h"
#include "Dream/MorvekDreamEnemy.h"
#include "Dream/MorvekDreamLeafCrab.h"
#include "Dream/MorvekDreamScene.h"
#include "Effects/MorvekVfxField.h"
#include "Effects/MorvekVfxParticle.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Flow/MorvekGameMode.h"
#include "Player/CombatComponent.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "UI/MorvekUIContractScreen.h"
#include "UI/MorvekUIHUD.h"
#include "UI/MorvekUIKit.h"
#include "UI/MorvekUIPainter.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UI/MorvekUITitleScreen.h"
#include "Void/MorvekVoidHitsSubsystem.h"

#include "Assets/AssetPaths.h"
#include "Core/App.h"
#include "Core/CommandLine.h"
#include "Core/Paths.h"
#include "Framework/Actor.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/MinimalViewInfo.h"
#include "Framework/Components/RenderSceneSubsystem.h"
#include "Framework/GameEngine.h"
#include "Framework/GameInstance.h"
#include "Framework/GameMapsSettings.h"
#include "Framework/GameModeBase.h"
#include "Framework/World.h"
#include "Input/Keys.h"
#include "Render/MeshData.h"
#include "Render/Renderer.h"
#include "Render/SceneDrawList.h"
#include "Render/ViewMatrices.h"
#include "Slate/Geometry.h"
#include "Slate/SlateWindowElementList.h"

#include "GameBenchEngine.h"

#include <benchmark/benchmark.h>

#define EGL_NO_X11
#include <epoxy/gl.h>

#include <algorithm>
#include <unordered_map>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{

void BM_FrameEmptyWorld(benchmark::State& State)
{
    FBenchEngine Bench("", AGameModeBase::StaticClass());
    if (!Bench.World())
    {
        State.SkipWithError("engine did not start");
        return;
    }
    for (auto _ : State)
        Bench.Engine->Tick();
}
BENCHMARK(BM_FrameEmptyWorld)->Unit(benchmark::kMicrosecond);

void BM_FrameGrayboxIdle(benchmark::State& State)
{
    FBenchEngine Bench("M_Graybox?Graybox", AMorvekGameMode::StaticClass());
    if (!Bench.World())
    {
        State.SkipWithError("engine did not start");
        return;
    }
    for (auto _ : State)
        Bench.Engine->Tick();
    Bench.RequireCueSounds(State);
}
BENCHMARK(BM_FrameGrayboxIdle)->Unit(benchmark::kMicrosecond);

// 1,000 actors spawned, destroyed and collected at the end of the frame.
void BM_SpawnDestroy1000Actors(benchmark::State& State)
{
    FBenchEngine Bench("", AGameModeBase::StaticClass());
    UWorld* World = Bench.World();
    if (!World)
    {
        State.SkipWithError("engine did not start");
        return;
    }
    std::vector<AActor*> Actors;
    Actors.reserve(1000);
    for (auto _ : State)
    {
        for (int32 I = 0; I < 1000; ++I)
            Actors.push_back(World->SpawnActor<AActor>());
        for (AActor* Actor : Actors)
            if (Actor)
                Actor->Destroy();
        Actors.clear();
        CollectGarbage();
    }
    State.SetItemsProcessed(State.iterations() * 1000);
}
BENCHMARK(BM_SpawnDestroy1000Actors)->Unit(benchmark::kMicrosecond);

// The player's full frame in the gray-box room, walking right with the attack pressed every frame.
// Target: 50 µs.
void BM_FrameGrayboxPlayerAttacking(benchmark::State& State)
{
    FBenchEngine Bench("M_Graybox?Graybox", AMorvekGameMode::StaticClass());
    AMorvekPlayerCharacter* Player = Bench.World() ? AMorvekPlayerCharacter::Get(Bench.World()) : nullptr;
    if (!Player)
    {
        State.SkipWithError("no player in the gray-box room");
        return;
    }
    Player->SetMoveInput(FVector2D(1.0, 0.0));
    for (auto _ : State)
    {
        Player->PressAttack();
        Bench.Engine->Tick();
    }
    Bench.RequireCueSounds(State);
}
BENCHMARK(BM_FrameGrayboxPlayerAttacking)->Unit(benchmark::kMicrosecond);

// A full particle list: one simulation step plus the instance upload of both components. The
// list is refilled outside the timing so every step sees 4,000 live particles. Target: 0.5 ms.
void BM_VfxField4000Particles(benchmark::State& State)
{
    FBenchEngine Bench("", AGameModeBase::StaticClass());
    AMorvekVfxField* Field = Bench.World() ? Bench.World()->SpawnActor<AMorvekVfxField>() : nullptr;
    if (!Field)
    {
        State.SkipWithError("no effects field");
        return;
    }
    FMorvekVfxView View;
    View.CameraLocation = FVector(-1000.0, 0.0, 200.0);
    View.ArtPixelScale = 0.002f;
    std::vector<FMorvekVfxParticle> Source(AMorvekVfxField::MaxParticles);
    for (int32 I = 0; I < int32(Source.size()); ++I)
    {
        FMorvekVfxParticle& P = Source[I];
        P.Location = FVector(double(I % 64) * 10.0, double(I / 64) * 10.0 - 300.0, 100.0);
        P.Velocity = FVector(0.0, double(I % 7) * 20.0 - 60.0, 300.0);
        P.Lifetime = 100.0f;
        P.Gravity = 980.0f;
        P.Drag = 1.0f;
        P.FloorZ = 0.0f;
        P.HaloShare = (I % 2) ? 0.3f : 0.0f;
        P.Shape = EMorvekVfxShape(I % 6);
        P.Facing = (I % 3) ? EMorvekVfxFacing::Camera : EMorvekVfxFacing::Axis;
    }
    // The first frame grows both instance pools; time the steady state.
    Field->Particles = Source;
    Field->TickField(0.01f, View);
    for (auto _ : State)
    {
        State.PauseTiming();
        Field->Particles = Source;
        State.ResumeTiming();
        Field->TickField(0.01f, View);
    }
    State.SetItemsProcessed(State.iterations() * AMorvekVfxField::MaxParticles);
}
BENCHMARK(BM_VfxField4000Particles)->Unit(benchmark::kMicrosecond);

// Building the shipped dream level (file read, blocks, pictures, objects) into a running world.
// Target: 50 ms.
void BM_DreamSceneBuild(benchmark::State& State)
{
    FBenchEngine Bench("?Scene=Dream", AMorvekGameMode::StaticClass());
    if (!Bench.World())
    {
        State.SkipWithError("engine did not start");
        return;
    }
    for (auto _ : State)
    {
        AMorvekDreamScene* Scene = Bench.World()->SpawnActor<AMorvekDreamScene>(FVector::ZeroVector, FRotator());
        const FTransform Start = Scene->BuildScene();
        benchmark::DoNotOptimize(Start);
        State.PauseTiming();
        for (const auto& Spawned : Scene->SpawnedActors)
            if (Spawned)
                Spawned->Destroy();
        Scene->Destroy();
        Bench.Engine->Tick();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_DreamSceneBuild)->Unit(benchmark::kMillisecond);

// A game-thread frame of the dream level with the player walking. Target: 1 ms.
void BM_FrameDream(benchmark::State& State)
{
    FBenchEngine Bench("?Scene=Dream", AMorvekGameMode::StaticClass());
    AMorvekPlayerCharacter* Player = Bench.World() ? AMorvekPlayerCharacter::Get(Bench.World()) : nullptr;
    if (!Player)
    {
        State.SkipWithError("no dream player");
        return;
    }
    Player->SetMoveInput(FVector2D(1.0, 0.0));
    for (auto _ : State)
        Bench.Engine->Tick();
    Bench.RequireCueSounds(State);
}
BENCHMARK(BM_FrameDream)->Unit(benchmark::kMicrosecond);

// The void's sword sweep with every reaction of the scene bound, the sword active and no
// reaction started (only the search is timed). Target: 50 us.
void BM_VoidSweep(benchmark::State& State)
{
    FBenchEngine Bench("?Scene=Void", AMorvekGameMode::StaticClass());
    for (int32 I = 0; Bench.World() && I < 60; ++I)
        Bench.Engine->Tick();
    AMorvekPlayerCharacter* Player = Bench.World() ? AMorvekPlayerCharacter::Get(Bench.World()) : nullptr;
    UMorvekVoidHitsSubsystem* Hits = UMorvekVoidHitsSubsystem::Get(Bench.World());
    if (!Player || !Player->Combat || !Hits || Hits->Reactions.empty())
    {
        State.SkipWithError("no bound void");
        return;
    }
    Hits->MaxHitsPerSwing = 0;
    Player->Combat->SwordState = ESwordState::Active;
    for (auto _ : State)
    {
        Hits->HitThisSwing.clear();
        Hits->SweepSword(Player);
    }
    State.counters["reactions"] = double(Hits->Reactions.size());
}
BENCHMARK(BM_VoidSweep)->Unit(benchmark::kMicrosecond);

// A game-thread frame of the dream level with every enemy awake: the crabs chase the player, who
// stands among them, and the leaf crab is woken. No enemy sleeps far from the player, so each one
// moves and traces every frame. Target: 1 ms.
void BM_FrameDreamEnemiesAwake(benchmark::State& State)
{
    FBenchEngine Bench("?Scene=Dream", AMorvekGameMode::StaticClass());
    AMorvekPlayerCharacter* Player = Bench.World() ? AMorvekPlayerCharacter::Get(Bench.World()) : nullptr;
    if (!Player)
    {
        State.SkipWithError("no dream player");
        return;
    }
    int32 Enemies = 0;
    for (AMorvekDreamEnemy* Enemy : TActorRange<AMorvekDreamEnemy>(Bench.World()))
    {
        if (!Enemy)
            continue;
        ++Enemies;
        Enemy->State = Enemy->IsA<AMorvekDreamLeafCrab>() ? FName("Idle") : FName("Approach");
        Enemy->StateTime = 0.0f;
    }
    if (Enemies == 0)
    {
        State.SkipWithError("no dream enemies");
        return;
    }
    // Among the first crabs, so the nearest notice and strike while the rest patrol.
    Player->SetActorLocation(DreamPixelToWorld(430.0f, 300.0f, 0.0f));
    Player->Health->bDamageLocked = true;   // the player stays alive among them
    for (auto _ : State)
        Bench.Engine->Tick();
    State.counters["enemies"] = Enemies;
}
BENCHMARK(BM_FrameDreamEnemiesAwake)->Unit(benchmark::kMicrosecond);
// A game-thread frame of the boss scene, no rendering, with the boss mid-row drawing every kind of
// warning (fan, disc, ring, thrown axes), her umbrella top out with its brood, a dome raised, the
// effects field busy and the arena's wave running. Target: 1 ms.
void BM_BossFightFrame(benchmark::State& State)
{
    FBenchEngine Bench("?Scene=Boss", AMorvekGameMode::StaticClass());
    UWorld* World = Bench.World();
    AMorvekBoss* Boss = nullptr;
    if (World)
        for (AMorvekBoss* Candidate : TActorRange<AMorvekBoss>(World))
            Boss = Candidate;
    if (!Boss)
    {
        State.SkipWithError("no boss");
        return;
    }
    Boss->bAutoAttack = false;
    FAttackTiming Row;
    Row.AttackID = "bench";
    auto AddHit = [&Row](const char* Shape, float Time, float Active) {
        FAttackHit Hit;
        Hit.Shape = Shape;
        Hit.TimeSeconds = Time;
        Hit.TelegraphSeconds = Time;
        Hit.ActiveSeconds = Active;
        Hit.RingMaxRadiusCm = 4000.0f;
        Hit.RingSpeedCmPerSec = 60.0f;
        Hit.DamageHP = 0.0f;
        Row.Hits.push_back(Hit);
        return &Row.Hits.back();
    };
    AddHit("Fan", 0.5f, 600.0f);
    AddHit("Circle", 0.5f, 600.0f)->OffsetCm = 300.0f;
    AddHit("Ring", 0.5f, 0.0f);
    AddHit("Fan", 900.0f, 0.1f);   // still telegraphing
    for (const char* Axe : {"AxeRight", "AxeLeft"})
    {
        FAttackHit* Thrown = AddHit("Fan", 0.5f, 0.0f);
        Thrown->Projectile = Axe;
        Thrown->TravelCm = 900.0f;
        Thrown->TravelSeconds = 600.0f;
        Thrown->TravelReturn = true;
    }
    Row.Cues = {{0.2f, "Morvek.Bench.Note", true}, {900.0f, "Morvek.Bench.Note", true}};
    Row.Top.Enabled = true;
    Row.Top.StartSeconds = 0.1f;
    Row.Top.TravelSeconds = 600.0f;
    Row.Brood.Count = 4;
    Row.Dome.Enabled = true;
    Row.Dome.StartSeconds = 0.2f;
    Boss->StartAttack(Row);
    if (UMorvekArenaHazardSubsystem* Hazards = UMorvekArenaHazardSubsystem::Get(World))
        Hazards->RequestHazard(FName("Wave"), Boss);
    for (int32 I = 0; I < 400; ++I)   // into the row: everything out
        Bench.Engine->Tick();
    for (auto _ : State)
        Bench.Engine->Tick();
    if (!Boss->IsAttacking())
        State.SkipWithError("the row ended while timing");
}
BENCHMARK(BM_BossFightFrame)->Unit(benchmark::kMicrosecond);

// A game-thread frame of the boss arena with the player in 3D and the four hazards asked for again
// as each ends. Arg 1: the arena's director, hazards and flat view tick; arg 0: they stand still,
// the rest of the frame the same. The arena's share is the difference. Target: 0.4 ms.
void BM_FrameBossArena(benchmark::State& State)
{
    FBenchEngine Bench("?Scene=Boss", AMorvekGameMode::StaticClass());
    UWorld* World = Bench.World();
    AMorvekPlayerCharacter* Player = World ? AMorvekPlayerCharacter::Get(World) : nullptr;
    AMorvekArenaHazards* Hazards = AMorvekArenaHazards::Find(World);
    UMorvekArenaHazardSubsystem* Service = UMorvekArenaHazardSubsystem::Get(World);
    if (!Player || !Hazards || !Service)
    {
        State.SkipWithError("no boss arena");
        return;
    }
    if (Player->Reality)
        Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    Hazards->SetClawsOut(true);
    const bool bArena = State.range(0) != 0;
    for (TActorIterator<AActor> It(World); It; ++It)
        if (Cast<AMorvekArenaDirector>(*It) || Cast<AMorvekArenaHazards>(*It) || Cast<AMorvekArenaFlat>(*It))
            It->SetActorTickEnabled(bArena);
    static const FName Names[4] = {"ClawSlam", "Wave", "ClawBarrage", "TidalDivide"};
    for (auto _ : State)
    {
        if (bArena)
            for (const FName& Name : Names)
                Service->RequestHazard(Name, nullptr);
        Bench.Engine->Tick();
    }
}
BENCHMARK(BM_FrameBossArena)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}

// The UI kit's per-frame cost: the shipped kit on a 1920 x 1080 canvas. After the first frame no
// kit cache may grow (every glyph and key brush is already made).
namespace
{
struct FKitBench
{
    FKitBench() : Bench("?Scene=Title", AGameModeBase::StaticClass())
    {
#ifdef MORVEK_GENERATED_CONTENT_DIR
        FAssetPaths::AddContentRoot(MORVEK_GENERATED_CONTENT_DIR);
#endif
        if (UMorvekFlowSubsystem* Flow = Bench.World() ? UMorvekFlowSubsystem::Get(Bench.World()) : nullptr)
            Kit = std::make_unique<FMorvekUIKit>(Flow);
    }
    FBenchEngine Bench;
    std::unique_ptr<FMorvekUIKit> Kit;
};

int32 CachedBrushes(const FMorvekUIKit& Kit)
{
    int32 N = Kit.GetCachedPictureCount();
    for (const auto& [Name, Texture] : Kit.Textures)
        N += Texture ? int32(Texture->SubBrushes.size()) : 0;
    return N;
}
}

void BM_UIKitThousandGlyphsAndTwentyKeys(benchmark::State& State)
{
    FKitBench K;
    if (!K.Kit || !K.Kit->IsKitPresent())
    {
        State.SkipWithError("no UI kit");
        return;
    }
    const FGeometry Geometry = FGeometry::MakeViewportRoot(FIntPoint(1920, 1080));
    FSlateWindowElementList List;
    const FString Line = "The quick brown fox jumps over the lazy dog, 0123456789!";   // 50 letters
    const FKey Keys[] = {EKeys::SpaceBar, EKeys::LeftMouseButton, FKey("Gamepad_FaceButton_Bottom"), FKey("Gamepad_LeftShoulder"), FKey("F")};
    auto Frame = [&] {
        List.Reset();
        FMorvekUIPainter Painter(List, Geometry, 0);
        FMorvekUIPixelCanvas Canvas(&Painter, K.Kit.get(), Geometry, 384, 216);
        for (int32 I = 0; I < 20; ++I)   // 20 lines of 50 letters: 1,000 shadowed glyphs
            Canvas.DrawShadowedText(EMorvekUIFont::SerifWhite, Line, 4, 4 + I * 10, FLinearColor::White);
        for (int32 I = 0; I < 20; ++I)
            Canvas.DrawKey(Keys[I % 5], 40 + I * 16, 200);
    };
    Frame();
    const int32 Cached = CachedBrushes(*K.Kit);
    for (auto _ : State)
    {
        Frame();
        benchmark::DoNotOptimize(List.Num());
    }
    if (CachedBrushes(*K.Kit) != Cached)
        State.SkipWithError("a kit cache grew after the first frame");
    State.counters["elements"] = double(List.Num());
}
BENCHMARK(BM_UIKitThousandGlyphsAndTwentyKeys)->Unit(benchmark::kMicrosecond);

void BM_UIKitMeasureFortyLetters(benchmark::State& State)
{
    FKitBench K;
    if (!K.Kit || !K.Kit->IsKitPresent())
    {
        State.SkipWithError("no UI kit");
        return;
    }
    const FGeometry Geometry = FGeometry::MakeViewportRoot(FIntPoint(1920, 1080));
    FSlateWindowElementList List;
    FMorvekUIPainter Painter(List, Geometry, 0);
    const FMorvekUIPixelCanvas Canvas(&Painter, K.Kit.get(), Geometry, 384, 216);
    const FString Text = "Choose an action, confirm, then press it";   // 40 letters
    for (auto _ : State)
        benchmark::DoNotOptimize(Canvas.MeasureText(EMorvekUIFont::SerifWhite, Text));
}
BENCHMARK(BM_UIKitMeasureFortyLetters)->Unit(benchmark::kNanosecond);

namespace
{
// Counts the runs that ended in an error, so such a run fails the program.
class FErrorCountingReporter : public benchmark::ConsoleReporter
{
public:
    using ConsoleReporter::ConsoleReporter;
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        for (const Run& R : Runs)
            Errors += R.error_occurred ? 1 : 0;
        ConsoleReporter::ReportRuns(Runs);
    }
    int32 Errors = 0;
};
}

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    if (benchmark::ReportUnrecognizedArguments(Argc, Argv))
        return 1;
    FErrorCountingReporter Reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                          : benchmark::ConsoleReporter::OO_None);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    ReleaseArenaRenderBench();
    benchmark::Shutdown();
    if (Reporter.Errors > 0)
        std::fprintf(stderr, "%d benchmark(s) failed\n", Reporter.Errors);
    return Reporter.Errors > 0 ? 1 : 0;
}

// The screens' paint into the null back end: the HUD with the boss bar up, the title, and the
// contract's terms page. One paint of the widget into a fresh element list per iteration.
namespace
{
template <typename TWidget>
void PaintWidget(benchmark::State& State, const TWidget& Widget)
{
    const FGeometry Geometry = FGeometry::MakeViewportRoot(FIntPoint(1920, 1080));
    FSlateWindowElementList List;
    const FSlateRect Cull;
    const FWidgetStyle Style;
    const FPaintArgs Args;
    for (auto _ : State)
    {
        List.Reset();
        benchmark::DoNotOptimize(Widget.OnPaint(Args, Geometry, Cull, List, 0, Style, true));
    }
    State.counters["elements"] = double(List.Num());
}
}

void BM_UIHudWithBossBar(benchmark::State& State)
{
    FBenchEngine Bench("?Scene=Graybox", AMorvekGameMode::StaticClass());
    UWorld* World = Bench.World();
    AMorvekPlayerCharacter* Player = World ? AMorvekPlayerCharacter::Get(World) : nullptr;
    if (!Player)
    {
        State.SkipWithError("no player");
        return;
    }
    for (TActorIterator<AMorvekBoss> It(World); It; ++It)
        It->HP = It->MaxHP * 0.5f;
    SMorvekUIHUD Hud(UMorvekFlowSubsystem::Get(World));
    Hud.TrackedPlayer = Player;
    Hud.BossBarVisibility = 1.f;
    PaintWidget(State, Hud);
    if (!Hud.bBossBarShown)
        State.SkipWithError("the boss bar did not show");
}
BENCHMARK(BM_UIHudWithBossBar)->Unit(benchmark::kMicrosecond);

void BM_UITitleScreen(benchmark::State& State)
{
    FBenchEngine Bench("?Scene=Title", AMorvekGameMode::StaticClass());
    UMorvekFlowSubsystem* Flow = Bench.World() ? UMorvekFlowSubsystem::Get(Bench.World()) : nullptr;
    if (!Flow)
    {
        State.SkipWithError("no flow");
        return;
    }
    auto Title = std::make_shared<SMorvekUITitleScreen>(Flow, nullptr);
    Title->ShownAt = -100.0;
    PaintWidget(State, *Title);
}
BENCHMARK(BM_UITitleScreen)->Unit(benchmark::kMicrosecond);

void BM_UIContractTerms(benchmark::State& State)
{
    FBenchEngine Bench("?Scene=Graybox", AMorvekGameMode::StaticClass());
    UMorvekFlowSubsystem* Flow = Bench.World() ? UMorvekFlowSubsystem::Get(Bench.World()) : nullptr;
    if (!Flow)
    {
        State.SkipWithError("no flow");
        return;
    }
    SMorvekUIContractScreen::FArguments ContractArgs;
    ContractArgs.bFirstDeath = false;
    auto Contract = std::make_shared<SMorvekUIContractScreen>(ContractArgs, Flow, nullptr);
    for (int32 I = 0; I < 120; ++I)
        Contract->Advance(1.f / 60.f);
    PaintWidget(State, *Contract);
    if (Contract->GetPhaseName() != FName("Terms"))
        State.SkipWithError("the contract did not reach its terms");
}
BENCHMARK(BM_UIContractTerms)->Unit(benchmark::kMicrosecond);
