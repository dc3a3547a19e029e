// Game-thread cost of whole frames and of the effects field, run in-process with the null renderer,
// no sound and a fixed step (100 Hz), so a frame measures only simulation and draw-list work.
#include "Arena/MorvekArenaDirector.h"
#include "Arena/MorvekArenaFlat.h"
#include "Arena/MorvekArenaHazards.h"
#include "Audio/MorvekAudio.h"
#include "Boss/MorvekArenaHazardSubsystem.h"
#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossSprite.h"
#include "Cinematics/MorvekAssemble.h"
#include "Cinematics/MorvekAssembleOverlay.h"
#include "Cinematics/MorvekBreakoutCinematic.h"
#include "Cinematics/MorvekBreakoutScene.h"
#include "Cinematics/MorvekBreakoutStage.h"
#include "Credits/MorvekCreditsHyper.h"
#include "Credits/MorvekCreditsScene.h"
#include "Dream/MorvekDreamCoordinates.h"
#include "Dream/MorvekDreamEnemy.h"
#include "Dream/MorvekDreamLeafCrab.h"
#include "Dream/MorvekDreamScene.h"
#include "Dream/MorvekGroundBandsData.h"
#include "Effects/MorvekVfxField.h"
#include "Effects/MorvekVfxParticle.h"
#include "Figures/MorvekBossVisual.h"
#include "Figures/MorvekPlayerVisual.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Game/MorvekGameMode.h"
#include "Player/CombatComponent.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekPlayerSprite.h"
#include "Player/RealityComponent.h"
#include "UI/MorvekUIContractScreen.h"
#include "UI/MorvekUIHUD.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UI/MorvekUITitleScreen.h"
#include "UIKit/MorvekUIKit.h"
#include "UIKit/MorvekUIPainter.h"
#include "Void/MorvekVoidHitsSubsystem.h"

#include "Assets/AssetPaths.h"
#include "Core/App.h"
#include "Core/CommandLine.h"
#include "Core/Paths.h"
#include "Framework/Actor.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/MinimalViewInfo.h"
#include "Framework/Components/RenderSceneSubsystem.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/GameEngine.h"
#include "Framework/GameInstance.h"
#include "Framework/GameMapsSettings.h"
#include "Framework/GameModeBase.h"
#include "Framework/World.h"
#include "GameBenchEngine.h"
#include "Input/Keys.h"
#include "Render/MeshData.h"
#include "Render/Renderer.h"
#include "Render/SceneDrawList.h"
#include "Render/ViewMatrices.h"
#include "Slate/Geometry.h"
#include "Slate/SlateWindowElementList.h"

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
// Target: 50 µs: about 47 µs on a quiet machine with one pinned core, well above it while the
// machine is loaded (the frame is about 400,000 instructions, a fifth of them the character's
// floor and wall sweeps).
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

// The player's camera placed in the void's 3D third-person view, without (0) and with (1) the
// camera probe's sweep from the pivot: what the probe adds to every frame.
void BM_PlayerViewThirdPerson(benchmark::State& State)
{
    FBenchEngine Bench("?Scene=Void", AMorvekGameMode::StaticClass());
    for (int32 I = 0; Bench.World() && I < 30; ++I)
        Bench.Engine->Tick();
    AMorvekPlayerCharacter* Player = Bench.World() ? AMorvekPlayerCharacter::Get(Bench.World()) : nullptr;
    URealityComponent* Reality = Player ? Player->Reality.Get() : nullptr;
    if (!Reality || Reality->Mode != ERealityMode::FirstPerson3D || !Reality->bThirdPerson)
    {
        State.SkipWithError("no third-person player in the void");
        return;
    }
    Reality->ThirdPersonProbeRadius = State.range(0) != 0 ? 12.0f : 0.0f;
    for (auto _ : State)
        Reality->UpdateView(1.0f / 60.0f);
    State.counters["free"] = Reality->ThirdPersonFreeShare;
}
BENCHMARK(BM_PlayerViewThirdPerson)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The credits' five four-dimensional objects rewritten in full view (positions and colours of
// every vertex, no culling), as a frame of the open 3D credits does. Target: 0.5 ms a frame.
void BM_CreditsHyperRewriteAll(benchmark::State& State)
{
    FBenchEngine Bench("?Scene=Credits", AMorvekGameMode::StaticClass());
    AMorvekCreditsScene* Credits = nullptr;
    for (TActorIterator<AMorvekCreditsScene> It(Bench.World()); Bench.World() && It; ++It)
        Credits = *It;
    AMorvekCreditsHyper* Hyper = Credits ? Credits->Hyper.Get() : nullptr;
    if (!Hyper || Hyper->Entries.size() != 5)
    {
        State.SkipWithError("no hyper objects");
        return;
    }
    FMorvekHyperView View;
    View.Eye = FVector(0.0, -3000.0, 800.0);
    View.CellTangent = 0.0008f;
    View.Reveal = 1.0f;
    for (auto _ : State)
    {
        View.Time += 1.0f / 60.0f;
        benchmark::DoNotOptimize(Hyper->UpdateMeshes(View, 90.0f, FVector(1.0, 0.0, 0.0), true));
    }
    State.counters["vertices"] = double(Hyper->Entries[0].VertexCount + Hyper->Entries[1].VertexCount + Hyper->Entries[2].VertexCount +
                                        Hyper->Entries[3].VertexCount + Hyper->Entries[4].VertexCount);
}
BENCHMARK(BM_CreditsHyperRewriteAll)->Unit(benchmark::kMicrosecond);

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

// The boss of the scene (the last spawned), or null.
AMorvekBoss* FindLastBoss(UWorld* World)
{
    AMorvekBoss* Boss = nullptr;
    if (World)
        for (AMorvekBoss* Candidate : TActorRange<AMorvekBoss>(World))
            Boss = Candidate;
    return Boss;
}

// A game-thread frame of the boss scene, no rendering, with the boss mid-row drawing every kind of
// warning (fan, disc, ring, thrown axes), her umbrella top out with its brood, a dome raised, the
// effects field busy and the arena's wave running. Target: 1 ms.
void BM_BossFightFrame(benchmark::State& State)
{
    FBenchEngine Bench("?Scene=Boss", AMorvekGameMode::StaticClass());
    UWorld* World = Bench.World();
    AMorvekBoss* Boss = FindLastBoss(World);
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
    Bench.RequireCueSounds(State);
    for (auto _ : State)
        Bench.Engine->Tick();
    if (!Boss->IsAttacking())
        State.SkipWithError("the row ended while timing");
}
BENCHMARK(BM_BossFightFrame)->Unit(benchmark::kMicrosecond);

// The boss sprite's own game-thread work in one frame: the choice, her body, eight crab legs and
// two thrown axes in flight as cards, with their render-scene updates (null renderer). Arg 0: the
// side view; 1: mid-cut (the cards fade); 2: the 3D view (the cards hide). Only the sprite's tick
// is timed; the rest of the frame runs with the timer paused. Target: 0.1 ms.
void BM_BossSpriteTick(benchmark::State& State)
{
    FBenchEngine Bench("?Scene=Boss", AMorvekGameMode::StaticClass());
    UWorld* World = Bench.World();
    AMorvekBoss* Boss = FindLastBoss(World);
    AMorvekPlayerCharacter* Player = World ? AMorvekPlayerCharacter::Get(World) : nullptr;
    UMorvekBossSprite* Sprite = Boss ? Cast<UMorvekBossSprite>(Boss->FindComponentByClass(UMorvekBossSprite::StaticClass())) : nullptr;
    if (!Sprite || !Sprite->bReady || !Player || !Player->Reality)
    {
        State.SkipWithError("no boss sprite with its sheets");
        return;
    }
    Boss->bAutoAttack = false;
    Boss->bForceReality = false;   // she would pull the 3D run back into the side view
    Boss->SetLegsOut(true);
    FAttackTiming Row;
    Row.AttackID = "bench_sprite";
    for (const char* Axe : {"AxeRight", "AxeLeft"})
    {
        FAttackHit Hit;
        Hit.TimeSeconds = 0.3f;
        Hit.TelegraphSeconds = 0.3f;
        Hit.DamageHP = 0.0f;
        Hit.Weapon = Axe;
        Hit.Projectile = Axe;
        Hit.TravelCm = 900.0f;
        Hit.TravelSeconds = 600.0f;
        Row.Hits.push_back(Hit);
    }
    FAttackHit Late;
    Late.TimeSeconds = 900.0f;
    Late.Weapon = "AxeRight";
    Row.Hits.push_back(Late);
    Boss->StartAttack(Row);
    const int32 View = int32(State.range(0));
    if (View == 2)
        Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    for (int32 I = 0; I < 100; ++I)
        Bench.Engine->Tick();
    Sprite->SetComponentTickEnabled(false);
    for (auto _ : State)
    {
        State.PauseTiming();
        Bench.Engine->Tick();
        if (!Boss->IsAttacking() && Boss->GetState() != EBossState::Recovery)
            Boss->StartAttack(Row);
        if (View == 1)
            Player->Reality->RealityBlend = 0.3f;
        State.ResumeTiming();
        Sprite->TickComponent(0.01f, LEVELTICK_All, nullptr);
    }
    State.counters["cards"] = double(Sprite->CountVisibleCards());
}
BENCHMARK(BM_BossSpriteTick)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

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
    Bench.RequireCueSounds(State);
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

// The figures' game-thread share of a boss-arena frame: the player's sprite and 3D figure, the
// boss's figure (legs out, mid-attack with an axe in flight), their poses and the render-scene
// updates they send, ticked once each. Arg: 0 the side view, 1 mid-cut, 2 3D. Target: 0.1 ms.
void BM_FiguresFrame(benchmark::State& State)
{
    FBenchEngine Bench("?Scene=Boss", AMorvekGameMode::StaticClass());
    UWorld* World = Bench.World();
    AMorvekPlayerCharacter* Player = World ? AMorvekPlayerCharacter::Get(World) : nullptr;
    AMorvekBoss* Boss = nullptr;
    if (World)
        for (AMorvekBoss* Candidate : TActorRange<AMorvekBoss>(World))
            if (!Candidate->bHarmless)
                Boss = Candidate;
    auto* PlayerVisual = Player ? Player->FindComponentByClass<UMorvekPlayerVisual>() : nullptr;
    auto* BossVisual = Boss ? Boss->FindComponentByClass<UMorvekBossVisual>() : nullptr;
    if (!PlayerVisual || !PlayerVisual->bReady || !BossVisual || !BossVisual->bReady || !Player->Reality)
    {
        State.SkipWithError("no figures (content not found?)");
        return;
    }
    Boss->bAutoAttack = false;
    Boss->SetLegsOut(true);
    FAttackTiming Row;
    Row.AttackID = "bench";
    FAttackHit Swing;
    Swing.Shape = "Fan";
    Swing.TimeSeconds = 900.0f;
    Swing.TelegraphSeconds = 900.0f;
    Swing.DamageHP = 0.0f;
    Row.Hits.push_back(Swing);
    FAttackHit Thrown = Swing;
    Thrown.TimeSeconds = 0.2f;
    Thrown.TelegraphSeconds = 0.2f;
    Thrown.Projectile = "AxeRight";
    Thrown.TravelCm = 900.0f;
    Thrown.TravelSeconds = 600.0f;
    Thrown.TravelReturn = true;
    Row.Hits.push_back(Thrown);
    Boss->StartAttack(Row);
    const int64 Mode = State.range(0);
    Player->Reality->SetModeImmediate(Mode == 2 ? ERealityMode::FirstPerson3D : ERealityMode::Side2D);
    for (int32 I = 0; I < 60; ++I)   // the axe out, the legs up
        Bench.Engine->Tick();
    if (Mode == 1 && Player->Reality->RequestShift(ERealityMode::FirstPerson3D))
        for (int32 I = 0; I < 200 && Player->Reality->GetShiftBlend() < 0.5f; ++I)   // the cut half way
            Bench.Engine->Tick();
    const float Dt = 0.01f;
    for (auto _ : State)
    {
        if (Player->Sprite)
            Player->Sprite->TickComponent(Dt, LEVELTICK_All, nullptr);
        PlayerVisual->TickComponent(Dt, LEVELTICK_All, nullptr);
        PlayerVisual->Body->TickAnimationAndRefresh(Dt);
        BossVisual->TickComponent(Dt, LEVELTICK_All, nullptr);
        BossVisual->Body->TickAnimationAndRefresh(Dt);
    }
    if (!Boss->IsProjectileTravelling("AxeRight"))
        State.SkipWithError("the axe was not in flight");
}
BENCHMARK(BM_FiguresFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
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
            Kit = std::make_unique<FMorvekUIKit>(Flow, [Flow](FName Name, UTexture2D* Texture) { Flow->RetainKitImage(Name, Texture); });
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
// Counts the runs that ended in an error, so such a run fails the program, and hands everything to
// the reporter --benchmark_format chose (console, json or csv).
class FErrorCountingReporter : public benchmark::BenchmarkReporter
{
public:
    explicit FErrorCountingReporter(benchmark::BenchmarkReporter* InShown)
        : Shown(InShown)
    {
    }
    bool ReportContext(const Context& Info) override { return Shown->ReportContext(Info); }
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        for (const Run& R : Runs)
            Errors += R.error_occurred ? 1 : 0;
        Shown->ReportRuns(Runs);
    }
    void Finalize() override { Shown->Finalize(); }
    benchmark::BenchmarkReporter* Shown;
    int32 Errors = 0;
};
}

// ---- Dream ground bands ----------------------------------------------------------------------------

namespace
{
// Three bands of floors, ceilings and walls across a 4000-pixel level, as the dream's file has.
FMorvekGroundBandsData MakeBenchGroundBands()
{
    FMorvekGroundBandsData D;
    FMorvekGroundSheet S;
    S.Name = FName("rock");
    const auto Picture = [](int32 W, int32 H) {
        FMorvekGroundPicture P;
        P.Width = W;
        P.Height = H;
        P.Pixels.resize(size_t(W) * size_t(H));
        for (size_t I = 0; I < P.Pixels.size(); ++I)
            P.Pixels[I] = (I % 7 == 0 ? 0x80000000u : 0xFF000000u) | uint32(I * 2654435761u & 0xFFFFFFu);
        return P;
    };
    S.Floor = Picture(960, 240);
    S.Wall = Picture(160, 576);
    S.Pieces = Picture(256, 108);
    S.Ceiling = S.Floor;
    BuildFadeStrips(S.Floor, 192, 240, S.FloorFades);
    BuildFadeStrips(S.Ceiling, 192, 240, S.CeilingFades);
    BuildFadeStrips(S.Wall, 160, 576, S.WallFades);
    D.Sheets.push_back(S);
    const double Factors[3] = {1.05, 1.12, 1.22};
    for (int32 J = 0; J < 3; ++J)
    {
        FMorvekGroundBand B;
        B.F = Factors[J];
        B.Up = 8.0;
        B.Down = 8.0;
        B.Rows = 60;
        B.Cw = 16;
        for (int32 K = 0; K < 20; ++K)
        {
            const double X = 200.0 * K;
            FMorvekGroundWall W;
            W.Face = K % 2 ? 1.0 : -1.0;
            W.X = W.LxRest = W.Wx = X + (K % 2 ? 180.0 : 0.0);
            W.Y0 = 100.0 + 20.0 * J;
            W.Y1 = 320.0;
            W.Thick = 40.0;
            B.Walls.push_back(int32(D.Walls.size()));
            D.Walls.push_back(W);
            FMorvekGroundFloor F;
            F.X0 = X;
            F.X1 = X + 180.0;
            F.Y = F.FloorY = 160.0 + 30.0 * J + (K % 3) * 20.0;
            F.Depth = 90.0;
            F.EndL = EMorvekGroundEnd::Inner;
            F.VL = B.Walls.back();
            B.Floors.push_back(F);
            FMorvekGroundFloor C = F;
            C.Y = C.FloorY = 40.0 + 10.0 * J;
            C.EndL = EMorvekGroundEnd::None;
            C.VL = -1;
            B.Ceilings.push_back(C);
            FMorvekGroundPiece P;
            P.X = P.Wx = X + 60.0;
            P.Floor = K;
            P.W = 24;
            P.H = 30;
            B.Pieces.push_back(P);
        }
        D.Bands.push_back(B);
    }
    D.FillOrder = {0};
    D.FillRects = {{0, 300, 4000, 200, 0}};
    D.bLoaded = true;
    return D;
}
}

static void BM_DreamGroundBandsRedraw(benchmark::State& State)
{
    const FMorvekGroundBandsData Data = MakeBenchGroundBands();
    std::vector<uint32> Pixels;
    double CameraX = 900.0;
    for (auto _ : State)
    {
        CameraX += 1.0;
        const int32 Cx = int32(std::floor(CameraX + 0.5)), Cy = 180;
        DrawGroundBands(Data, Cx, Cy, Cx - 304, Cy - 199, 608, 398, Pixels, -1);
        benchmark::DoNotOptimize(Pixels.data());
    }
}
BENCHMARK(BM_DreamGroundBandsRedraw)->Unit(benchmark::kMillisecond);


int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    if (benchmark::ReportUnrecognizedArguments(Argc, Argv))
        return 1;
    // The library's own choice from the flags; it lives as long as the program.
    FErrorCountingReporter Reporter(benchmark::CreateDefaultDisplayReporter());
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

// The plain look: without a flow the HUD has no kit and paints boxes and engine text.
void BM_UIHudPlainWithBossBar(benchmark::State& State)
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
    SMorvekUIHUD Hud(nullptr);
    Hud.TrackedPlayer = Player;
    Hud.BossBarVisibility = 1.f;
    PaintWidget(State, Hud);
    if (!Hud.bBossBarShown)
        State.SkipWithError("the boss bar did not show");
}
BENCHMARK(BM_UIHudPlainWithBossBar)->Unit(benchmark::kMicrosecond);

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

// One frame of the breakout cinematic 5 s in, while the stars fade in (every star's custom value
// is rewritten): the scene's tick with its stage pose, then the overlay's paint.
void BM_BreakoutFrame(benchmark::State& State)
{
    FBenchEngine Bench("?Scene=Breakout", AMorvekGameMode::StaticClass());
    AMorvekGameMode* Mode = Bench.World() ? Cast<AMorvekGameMode>(Bench.World()->GetAuthGameMode()) : nullptr;
    AMorvekBreakoutScene* Scene = Mode ? Cast<AMorvekBreakoutScene>(Mode->ActiveScene.Get()) : nullptr;
    if (!Scene || !Scene->Stage)
    {
        State.SkipWithError("no breakout stage");
        return;
    }
    const SMorvekBreakoutCinematic Overlay(Scene);
    const FGeometry Geometry = FGeometry::MakeViewportRoot(FIntPoint(1920, 1080));
    FSlateWindowElementList List;
    for (auto _ : State)
    {
        Scene->Clock = 5.0f;
        Scene->Tick(1.0f / 60.0f);
        List.Reset();
        benchmark::DoNotOptimize(Overlay.OnPaint(FPaintArgs(), Geometry, FSlateRect(), List, 0, FWidgetStyle(), true));
    }
    State.counters["elements"] = double(List.Num());
    if (Scene->Stage->SkyBrightest <= 0.0f || Scene->Stage->SkyDimmest >= 1.0f)
        State.SkipWithError("the stars were not fading in");
}
BENCHMARK(BM_BreakoutFrame)->Unit(benchmark::kMicrosecond);
// The assemble's overlay in the middle of its Shards phase over a 960 x 540 captured view: the
// veil, every shard in flight or landed, two passes of crack lines.
void BM_AssemblePaintShards(benchmark::State& State)
{
    FBenchEngine Bench("?Scene=Graybox", AMorvekGameMode::StaticClass());
    UMorvekAssemble* Assemble = Bench.World() ? UMorvekAssemble::Get(Bench.World()) : nullptr;
    if (!Assemble)
    {
        State.SkipWithError("no assemble");
        return;
    }
    Assemble->Start(nullptr, FString(), 3.4f, nullptr, nullptr);
    while (Assemble->Phase != EMorvekAssemblePhase::Closed)
        Assemble->TickTransition(0.01f);
    std::vector<FColor> Pixels(size_t(1920) * 1080, FColor(90, 120, 160, 255));
    Assemble->bScreenshotPending = true;
    Assemble->OnScreenshotCaptured(1920, 1080, Pixels);
    while (Assemble->Phase != EMorvekAssemblePhase::Shards || Assemble->GetPhaseProgress() < 0.6f)
        Assemble->TickTransition(0.01f);
    Assemble->RefreshSeconds = 0.0f;
    const SMorvekAssembleOverlay Overlay(Assemble);
    PaintWidget(State, Overlay);
}
BENCHMARK(BM_AssemblePaintShards)->Unit(benchmark::kMicrosecond);
