/*
 * Runs a scripted sequence as a state machine on MirrorBeat. OnSwordHit counts blows from outside
 * and starts the fall; from then on Tick drives StepStanding or StepBeats, which move the beat
 * forward on FallClock, LandClock and BeatClock. The beats write shared shares such as RollShare,
 * RevealAlpha and CraneAlpha, and the Update and Draw methods turn the state into roll, shake, the
 * tilting prop and the picture card. Tick steps the beat before those methods run, so they show
 * the state of the same frame. BeginPlay must have loaded the pictures and spawned the actors
 * first.
 */
#include "Dream/MorvekDreamMirror.h"

#include "Audio/MorvekAudio.h"
#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Dream/MorvekDreamBits.h"
#include "Dream/MorvekDreamCoordinates.h"
#include "Dream/MorvekDreamGroundBands.h"
#include "Dream/MorvekDreamJungle.h"
#include "Dream/MorvekDreamLevel.h"
#include "Dream/MorvekDreamLoops.h"
#include "Dream/MorvekDreamSigns.h"
#include "Dream/MorvekForestKit.h"
#include "Dream/MorvekPixelBuffer.h"
#include "EffectsDirector/MorvekVfxDirector.h"
#include "Flow/MorvekMoments.h"
#include "Meshes/MorvekRuntimeMaterials.h"
#include "Overlays/MorvekDissolve.h"
#include "Overlays/MorvekDreamShift.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Props/MorvekPropLadder.h"
#include "Props/MorvekPropMirror.h"
#include "Scenes/MorvekGameViewport.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Assets/Texture2D.h"
#include "Core/Math/MathUtility.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Quat.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/BoxComponent.h"
#include "Framework/Components/PrimitiveComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerController.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekDreamMirror, CLASS_None)
{
    MORVEK_PROPERTY(HitWindow);
    MORVEK_PROPERTY(FallSeconds);
    MORVEK_PROPERTY(BounceSeconds);
    MORVEK_PROPERTY(Bounce);
    MORVEK_PROPERTY(HoldAfterLanding);
    MORVEK_PROPERTY(HoldBeforeTurnSeconds);
    MORVEK_PROPERTY(UnrollSeconds);
    MORVEK_PROPERTY(RevealSeconds);
    MORVEK_PROPERTY(RevealHoldSeconds);
    MORVEK_PROPERTY(CraneSeconds);
    MORVEK_PROPERTY(TravelSeconds);
    MORVEK_PROPERTY(ShatterSeconds);
    MORVEK_PROPERTY(FlashSeconds);
    MORVEK_PROPERTY(BarInSeconds);
    MORVEK_PROPERTY(PullNearPx);
    MORVEK_PROPERTY(PullFarPx);
    MORVEK_PROPERTY(PullShare);
    MORVEK_PROPERTY(ThoughtDistancePx);
    MORVEK_PROPERTY(HoldSeconds);
    MORVEK_PROPERTY(TurnSeconds);
    MORVEK_PROPERTY(PullZoom);
    MORVEK_PROPERTY(LadderDistance);
    MORVEK_PROPERTY(BarEdge);
    MORVEK_PROPERTY(LadderToeInDegrees);
    MORVEK_PROPERTY(FilmDistance);
    MORVEK_PROPERTY(FilmLensHeight);
    MORVEK_PROPERTY(CraneOffset);
    MORVEK_PROPERTY(CranePitchDegrees);
    MORVEK_PROPERTY(GoldYaw);
    MORVEK_PROPERTY(GoldBehindLane);
    MORVEK_PROPERTY(Root);
    MORVEK_PROPERTY(Card);
    MORVEK_PROPERTY(HitBox);
    MORVEK_PROPERTY(CardMaterial);
    MORVEK_PROPERTY(Picture);
    MORVEK_PROPERTY(Gold);
    MORVEK_PROPERTY(FilmCamera);
    MORVEK_PROPERTY(BarLadders);
    MORVEK_PROPERTY(BarTrunks);
    MORVEK_PROPERTY(FallenCamera);
}

namespace
{
constexpr double Pi = 3.14159265358979323846;

// Cubic ease with flat ends; input outside 0..1 is clamped, so callers may pass times before the
// start or after the end of a phase. For example 0.25 gives 0.0625 * 2.5 = 0.156, and 0.5 gives
// 0.5.
float SmoothStep01(float V)
{
    if (V < 0.0f)
        return 0.0f;
    if (V >= 1.0f)
        return 1.0f;
    return V * V * (3.0f - 2.0f * V);
}

// r of the process-wide generator, 0..1.
float Draw01()
{
    // The mask keeps the low 15 bits, and dividing by 32767 makes exactly 1.0 a possible result.
    // Code that scales this into an array index must therefore cap it, as Land does.
    return float(FMath::Rand() & 32767) / 32767.0f;
}

float Square(float V)
{
    return V * V;
}

// Spawns deferred so that the glass and frame fields are set before FinishSpawning completes the
// actor. AlwaysSpawn keeps nearby collision from refusing the spawn. Returns null without a world
// or when the spawn fails.
AMorvekPropMirror* SpawnMirrorPropRotated(UWorld* World, const FVector& Location, const FRotator& Rotation)
{
    if (!World)
        return nullptr;
    const FTransform Transform(Rotation, Location, FVector(1.0, 1.0, 1.0));
    AMorvekPropMirror* Mirror = World->SpawnActorDeferred<AMorvekPropMirror>(
        AMorvekPropMirror::StaticClass(), Transform, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    if (!Mirror)
        return nullptr;
    Mirror->GlassWidth = 150.0f;
    Mirror->GlassHeight = 300.0f;
    Mirror->GlassBottom = 50.0f;
    Mirror->FrameThickness = 36.0f;
    Mirror->FrameColor = FLinearColor(2.7f, 1.85f, 0.45f, 1.0f);
    Mirror->bArchedTop = true;
    Mirror->bOnFeet = true;
    Mirror->FootReach = 34.0f;
    Mirror->FrameTexture = "floral_jacquard/floral_jacquard_diff_2k";
    Mirror->FrameTextureTile = 64.0f;
    Mirror->FrameRoughness = 0.3f;
    Mirror->bShowSlashOnStrike = true;
    Mirror->FinishSpawning(Transform);
    return Mirror;
}
}

AMorvekDreamMirror::AMorvekDreamMirror()
{
    PrimaryActorTick.bCanEverTick = true;
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root);
    Card = CreateDefaultSubobject<UStaticMeshComponent>("Card");
    Card->SetupAttachment(Root);
    Card->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Card->SetGenerateOverlapEvents(false);
    Card->SetCastShadow(false);
    Card->SetReceivesDecals(false);
    // The card ignores the actor's transform altogether, because UpdateCard writes its full world
    // placement, tilt included, while the actor itself stays upright.
    Card->SetUsingAbsoluteLocation(true);
    Card->SetUsingAbsoluteRotation(true);
    Card->SetUsingAbsoluteScale(true);
    Card->SetRenderCustomDepth(true);
    Card->SetCustomDepthStencilValue(7);
    Card->SetLightingChannels(false, false, true);
    Card->SetVisibility(false);
    HitBox = CreateDefaultSubobject<UBoxComponent>("HitBox");
    HitBox->SetupAttachment(Root);
    // Extents are half sizes, so the box is 424 cm tall; raising it by 212 puts its lower face
    // level with the actor's origin.
    HitBox->SetBoxExtent(FVector(96.0, 160.0, 212.0), false);
    HitBox->SetRelativeLocation(FVector(0.0, 0.0, 212.0));
    HitBox->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    HitBox->SetCollisionObjectType(ECollisionChannel::ECC_WorldDynamic);
    HitBox->SetCollisionResponseToAllChannels(ECollisionResponse::ECR_Overlap);
    // The box can be found by collision queries but raises no overlap events of its own.
    HitBox->SetGenerateOverlapEvents(false);
}

void AMorvekDreamMirror::BeginPlay()
{
    Super::BeginPlay();
    // The result decides for the whole run whether the side view shows the card or the gold prop,
    // since bPicturesLoaded is set nowhere else.
    LoadPictures();
    const FVector Here = GetActorLocation();
    Gold = SpawnMirrorPropRotated(GetWorld(), Here - FVector(0.0, GoldBehindLane, 0.0), FRotator(0.0, GoldYaw, 0.0));
    if (AMorvekPropMirror* Prop = Gold.Get())
    {
        Prop->SetActorEnableCollision(false);
        Prop->SetPartsLighting(true, true, false, false);
        Prop->MaxCaptureDistance = 2600.0f;
        Prop->FullRateDistance = 1400.0f;
        // The film camera that was recording the side view, seen only in the gold mirror.
        const double Yaw = double(GoldYaw) * Pi / 180.0;
        // Puts the film camera 300 cm out from the mirror along its yaw, and the spawn turns it by
        // 180 degrees to look back. With GoldYaw 135 the offset is about (-212, 212, 0).
        const FVector At = Prop->GetActorLocation() + FVector(std::cos(Yaw), std::sin(Yaw), 0.0) * 300.0;
        if (AMorvekPropActor* Camera = SpawnFilmCamera(GetWorld(), At, GoldYaw + 180.0f))
        {
            Camera->SetActorScale3D(FVector(2.2, 2.2, 2.2));
            // Marks each primitive part separately, as the capture-only flag belongs to components
            // and not to the actor.
            for (UPrimitiveComponent* Part : Camera->GetComponentsByClass<UPrimitiveComponent>())
                Part->SetVisibleInSceneCaptureOnly(true);
            FilmCamera = Camera;
        }
    }
    if (UWorld* World = GetWorld())
    {
        const FRotator Zero(0.0, 0.0, 0.0);
        Jungle = World->SpawnActor<AMorvekDreamJungle>(FVector::ZeroVector, Zero);
        World->SpawnActor<AMorvekDreamLoops>(FVector::ZeroVector, Zero);
        World->SpawnActor<AMorvekDreamSigns>(FVector::ZeroVector, Zero);
        Bits = World->SpawnActor<AMorvekDreamBits>(FVector::ZeroVector, Zero);
    }
    SpawnBarLadders();
}

// Builds the two bars, M = -1 first and then M = 1, so BarLadders and BarTrunks fill in that
// order. Each ladder carries two trunk cylinders whose Y offsets are mirrored by M. They start
// hidden and black; DressBars gives them their materials and shows them.
void AMorvekDreamMirror::SpawnBarLadders()
{
    UWorld* World = GetWorld();
    if (!World)
        return;
    for (int32 M = -1; M <= 1; M += 2)
    {
        // The toe-in is added to a base yaw of 90 degrees with opposite signs: at 24 degrees the
        // two ladders stand at yaw 66 and 114.
        const FTransform At(FRotator(0.0, M * double(LadderToeInDegrees) + 90.0, 0.0), GetActorLocation(), FVector(1.0, 1.0, 1.0));
        AMorvekPropLadder* Ladder = World->SpawnActorDeferred<AMorvekPropLadder>(
            AMorvekPropLadder::StaticClass(), At, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
        if (!Ladder)
            continue;
        Ladder->VisualSlot = FName("Tutorial.Ladder");
        Ladder->Color = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
        Ladder->Height = 300.0f;
        Ladder->Width = 72.0f;
        Ladder->RailDepth = 6.0f;
        Ladder->FinishSpawning(At);
        const FLinearColor Black(0.0f, 0.0f, 0.0f, 1.0f);
        BarTrunks.push_back(Ladder->AddCylinder(FVector(-52.0, -14.0 * M, -460.0), 96.0f, 1480.0f, Black));
        BarTrunks.push_back(Ladder->AddCylinder(FVector(-20.0, -90.0 * M, 150.0), 84.0f, 2700.0f, Black));
        // Unlit and black, the ladders read as two black bars at the sides of the side view.
        Ladder->SetPartsLighting(false, false, false, false);
        Ladder->SetActorEnableCollision(false);
        Ladder->SetActorHiddenInGame(true);
        BarLadders.push_back(Ladder);
    }
}

// Turns the black bars into lit, wooden ones and fixes the film lens position. Runs its work once;
// later calls return at the flag. StartCameraMoment needs it done first, because it reads
// FilmLensLocation.
void AMorvekDreamMirror::DressBars()
{
    if (bBarsDressed)
        return;
    // Skips the rest of the slide-in that Tick would otherwise step through, so the bars are fully
    // in when they appear.
    BarShare = 1.0f;
    UMaterialInstanceDynamic* Bark = MakeSurfaceMaterial(this, TEXT("file:UI/TutorialForest/bark.png"), 150.0f,
                                                         FLinearColor(1.1f, 1.0f, 0.92f, 1.0f), 0.9f, 0.0f);
    for (const TObjectPtr<AMorvekPropLadder>& Ladder : BarLadders)
        if (AMorvekPropLadder* L = Ladder.Get())
        {
            L->SetActorHiddenInGame(false);
            L->SetPartsLighting(false, true, false, false);
            L->ApplySurfaceMaterial(TEXT("dark_wood/dark_wood_diff_2k"), 110.0f, FLinearColor(0.95f, 0.9f, 0.85f, 1.0f), 0.7f);
        }
    if (Bark)
        for (const TObjectPtr<UStaticMeshComponent>& Trunk : BarTrunks)
            if (UStaticMeshComponent* T = Trunk.Get())
                T->SetMaterial(0, Bark);
    // The lens keeps the X and Z of the captured view and takes only its Y from FilmDistance, so
    // it stays level with that view.
    FilmLensLocation = FVector(CapturedViewLocation.X, FilmDistance, CapturedViewLocation.Z);
    bBarsDressed = true;
}

AMorvekPropLadder* AMorvekDreamMirror::GetBarLadder(int32 Index) const
{
    // The sign test comes first because a negative index cast to size_t would become a huge
    // number.
    return Index >= 0 && size_t(Index) < BarLadders.size() ? BarLadders[size_t(Index)].Get() : nullptr;
}

// Gives the view override back only while it is still bound to this mirror. If something else has
// bound itself since, writing the old copy back would throw that binding away.
void AMorvekDreamMirror::EndPlay(const EEndPlayReason::Type Reason)
{
    if (AMorvekPlayerCharacter* Player = ModifiedPlayer.Get())
        if (URealityComponent* Reality = Player->Reality.Get())
            if (Reality->ViewOverride.IsBoundToObject(this))
                Reality->ViewOverride = ChainedModifier;
    // The copy is dropped after the hand-back, so this actor keeps no binding to the earlier
    // modifier once play has ended.
    ChainedModifier.Unbind();
    ModifiedPlayer = nullptr;
    Super::EndPlay(Reason);
}

void AMorvekDreamMirror::PlayMirrorCue(FName Cue) const
{
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        Audio->PlayCueAtLocation(this, Cue, GetActorLocation() + FVector(0.0, 0.0, 220.0));
}

int32 AMorvekDreamMirror::GetShardsThrown() const
{
    const AMorvekDreamBits* B = Bits.Get();
    return B ? B->EmittedCount : 0;
}

// World Z grows upward and dream y grows downward, hence the swapped subtraction for y. At 4 cm
// per pixel, a mirror 400 cm to the right of the origin and 40 cm below it is at (100, 10).
FVector2D AMorvekDreamMirror::GetDreamPx() const
{
    const FVector O = GetDreamOrigin(), At = GetActorLocation();
    return FVector2D((At.X - O.X) / DreamCmPerPixel, (O.Z - At.Z) / DreamCmPerPixel);
}

float AMorvekDreamMirror::GetFallProgress() const
{
    if (MirrorBeat == EMorvekMirrorBeat::Standing)
        return 0.0f;
    // Squaring makes the fall start slowly and speed up: half of FallSeconds gives 0.25 of the
    // tilt. StepBeats keeps FallClock running in the later beats, so the result stays at 1 after
    // landing.
    return Square(std::min(1.0f, FallClock / std::max(FallSeconds, 0.0001f)));
}

// Replaces a shake that is still running instead of adding to it. ShakeSeconds keeps the full
// length, which UpdateRollAndShake needs to work out how far the shake has faded.
void AMorvekDreamMirror::SetShake(float AmplitudePx, float Seconds)
{
    ShakeAmplitude = AmplitudePx;
    ShakeSeconds = ShakeLeft = Seconds;
}

void AMorvekDreamMirror::HoldHero(AMorvekPlayerCharacter* Player)
{
    if (!Player)
        return;
    Player->SetHolder(this);
    // Stops sideways motion only; Velocity.Z is left alone so a hero held in mid-jump still comes
    // down.
    if (UCharacterMovementComponent* Move = Player->GetCharacterMovement())
        Move->Velocity.X = Move->Velocity.Y = 0.0;
}

// Counts hits inside a window that restarts with each blow; the third one starts the fall. Hits in
// later beats are ignored, so the topple cannot start twice.
void AMorvekDreamMirror::OnSwordHit(AActor* Striker, float Damage)
{
    (void)Damage;
    if (MirrorBeat != EMorvekMirrorBeat::Standing)
        return;
    if (WindowLeft <= 0.0f)
        Hits = 0;
    // A missing striker, or one at exactly the mirror's X, counts as standing on the lower X side.
    StrikeSide = Striker && Striker->GetActorLocation().X > GetActorLocation().X ? 1 : -1;
    ++Hits;
    switch (std::min(Hits, 3))
    {
        case 1: SetShake(1.4f, 0.9f); break;
        case 2: SetShake(3.2f, 0.9f); break;
        default: SetShake(6.0f, 0.5f); break;
    }
    WindowLeft = HitWindow;
    PlayMirrorCue(FName("world_mirror_crack"));
    if (AMorvekDreamBits* B = Bits.Get())
    {
        // The shards leave the glass on the striker's side and fly away from him.
        const FVector2D Px = GetDreamPx();
        // The count grows with the hits: 5, 8, then 11 shards. They start 22 px above the mirror's
        // foot and 9 px toward the striker.
        B->BurstShards(3 * Hits + 2, FVector2D(Px.X + (StrikeSide > 0 ? 9.0 : -9.0), Px.Y - 22.0), float(StrikeSide));
    }
    FMorvekMoments::Broadcast(FName("mirror_hit"), this);
    if (Hits < 3)
        return;

    MirrorBeat = EMorvekMirrorBeat::Falling;
    // The mirror topples away from the striker. The sign then steers the view roll, both hinges,
    // the debris and the dust, so it has to be set before the first falling frame.
    FallDirection = -StrikeSide;
    FallClock = 0.0f;
    WindowLeft = 0.0f;
    HoldHero(AMorvekPlayerCharacter::Get(this));
    if (UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
        Dialogue->ClearLine();
    PlayMirrorCue(FName("world_mirror_shatter"));
    FMorvekMoments::Broadcast(FName("mirror_topple"), this);
}

// Steps the sequence first and draws after it. Each part that needs the hero runs after the null
// check, which also means the clocks stand still while there is no player.
void AMorvekDreamMirror::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    if (!Player)
        return;
    // Tried every frame because the override can only be wrapped once something is bound to it,
    // which may be later than this actor's start. Once bound, the call returns early.
    BindModifier(Player);
    if (!bHidHeroFromGold && Gold.Get())
    {
        for (UPrimitiveComponent* Part : Player->GetComponentsByClass<UPrimitiveComponent>())
            Gold->HideFromReflection(Part);
        bHidHeroFromGold = true;
    }
    TotalSeconds += DeltaSeconds;
    MendFlash = std::max(0.0f, MendFlash - DeltaSeconds);

    // Signed distance in pixels, positive when the mirror is at greater X than the hero.
    // StepStanding uses the sign to pull the view toward the mirror.
    const float D = float((GetActorLocation().X - Player->GetActorLocation().X) / DreamCmPerPixel);
    const float BarTarget = MirrorBeat != EMorvekMirrorBeat::Standing || std::abs(D) < PullFarPx ? 1.0f : 0.0f;
    const float BarStep = DeltaSeconds / std::max(BarInSeconds, 0.0001f);
    // Moves at a constant rate that covers 0 to 1 in BarInSeconds. Within 0.0001 of the target it
    // snaps, so the share ends on exactly 0 or 1.
    BarShare = Square(BarTarget - BarShare) < 1e-8f ? BarTarget
                                                    : BarShare + std::clamp(BarTarget - BarShare, -BarStep, BarStep);

    if (MirrorBeat == EMorvekMirrorBeat::Standing)
        StepStanding(DeltaSeconds, D);
    else if (MirrorBeat != EMorvekMirrorBeat::Finished)
        StepBeats(Player, DeltaSeconds);
    UpdateRollAndShake(DeltaSeconds);
    const float SideWeight = AMorvekPlayerCharacter::GetSideViewWeight(this);
    DrawPicture(Player);
    UpdateCard(SideWeight);
    UpdateGold(SideWeight);
}

// Wraps the current view override by keeping a copy and binding this mirror in its place. The test
// for being bound to this object matters: copying our own binding would make the chain call itself
// without end.
void AMorvekDreamMirror::BindModifier(AMorvekPlayerCharacter* Player)
{
    URealityComponent* Reality = Player->Reality.Get();
    if (!Reality || !Reality->ViewOverride.IsBound() || Reality->ViewOverride.IsBoundToObject(this))
        return;
    ChainedModifier = Reality->ViewOverride;
    Reality->ViewOverride.BindUObject(this, &AMorvekDreamMirror::ModifyCamera);
    ModifiedPlayer = Player;
}

void AMorvekDreamMirror::StepStanding(float DeltaSeconds, float DistancePx)
{
    // Gives 1 at PullNearPx or closer and 0 at PullFarPx or further. At 174 px, T = 1 - 126 / 252
    // = 0.5, so the weight is 0.5 and the offset is 174 * 0.45 * 0.5 = 39 px. The floor of 1
    // guards the division if both limits are set equal.
    const float T = 1.0f - (std::abs(DistancePx) - PullNearPx) / std::max(PullFarPx - PullNearPx, 1.0f);
    PullWeight = SmoothStep01(T);
    PullOffsetPx = DistancePx * PullShare * PullWeight;

    if (UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
    {
        if (!bSaidNoReflection && std::abs(DistancePx) < ThoughtDistancePx)
        {
            Dialogue->SayLine(this, "Dream", "There is no reflection.", 3.2f);
            bSaidNoReflection = true;
            // Slightly longer than the 3.2 passed with the first line. The countdown goes on even
            // if the hero walks away again, but only while the mirror stands.
            RecordingLineDelay = 3.4f;
        }
        else if (bSaidNoReflection && !bSaidRecording)
        {
            RecordingLineDelay -= DeltaSeconds;
            if (RecordingLineDelay <= 0.0f)
            {
                Dialogue->SayLine(this, "Dream", "Behind the glass, something is recording.", 3.2f);
                bSaidRecording = true;
            }
        }
    }

    if (WindowLeft > 0.0f)
    {
        WindowLeft -= DeltaSeconds;
        // The window ran out before a third hit, so the count starts over. Clearing Hits also
        // removes the crack, because DrawPicture sees the change and composes the picture anew.
        if (WindowLeft <= 0.0f && Hits > 0)
        {
            ++Mends;
            Hits = 0;
            MendFlash = 0.35f;
            PlayMirrorCue(FName("reality_repair"));
            FMorvekMoments::Broadcast(FName("mirror_mend"), this);
        }
    }
}

// Advances the beats after the third hit, at most one beat per frame apart from the jump to
// Shattering when there is no way out. BeatClock is reset at each change that goes on to use it;
// FallClock and LandClock run on.
void AMorvekDreamMirror::StepBeats(AMorvekPlayerCharacter* Player, float DeltaSeconds)
{
    FallClock += DeltaSeconds;
    if (MirrorBeat == EMorvekMirrorBeat::Falling)
    {
        // Land sets LandClock to 0 and the return leaves it there, so the landing frame itself is
        // time zero for the bounce and the hold.
        if (FallClock >= FallSeconds)
            Land();
        return;
    }
    LandClock += DeltaSeconds;
    URealityComponent* Reality = Player->Reality.Get();
    switch (MirrorBeat)
    {
        case EMorvekMirrorBeat::Landed:
            if (LandClock >= HoldAfterLanding)
            {
                MirrorBeat = EMorvekMirrorBeat::Holding;
                BeatClock = 0.0f;
            }
            break;
        case EMorvekMirrorBeat::Holding:
            BeatClock += DeltaSeconds;
            if (BeatClock >= HoldBeforeTurnSeconds)
            {
                MirrorBeat = EMorvekMirrorBeat::Turning;
                BeatClock = 0.0f;
                bCameraMoment = false;
                if (UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
                    Dialogue->ClearLine();
            }
            break;
        case EMorvekMirrorBeat::Turning:
        {
            BeatClock += DeltaSeconds;
            // The view is first brought upright in the side view; StartCameraMoment may only
            // follow once RollShare has run down to 0.
            if (!bCameraMoment)
                RollShare = 1.0f - SmoothStep01(BeatClock / std::max(UnrollSeconds, 0.0001f));
            if (!bCameraMoment && BeatClock >= UnrollSeconds)
                StartCameraMoment(Player);
            if (!bCameraMoment)
                break;
            // Time since the camera moment began. With the default values the reveal runs from 0
            // to 1.4, the crane from 1.7 to 2.8 and the travel from 2.8 to 4.5; SmoothStep01 holds
            // each share at 0 before its part and at 1 after it.
            const float A = BeatClock - UnrollSeconds;
            RevealAlpha = SmoothStep01(A / std::max(RevealSeconds, 0.0001f));
            CraneAlpha = SmoothStep01((A - RevealSeconds - RevealHoldSeconds) / std::max(CraneSeconds, 0.0001f));
            TravelAlpha =
                SmoothStep01((A - RevealSeconds - RevealHoldSeconds - CraneSeconds) / std::max(TravelSeconds, 0.0001f));
            if (AMorvekDreamJungle* J = Jungle.Get(); J && TravelAlpha > 0.55f && J->FlattenTarget > 0.5f)
                J->FlattenTarget = 0.0f;   // the flattened trees grow back
            const bool bShifting = Reality && Reality->bShifting;
            // Both must hold: the path has played out, 4.5 s by default, and the reality shift has
            // ended. Freeing the hero earlier would give him control in the middle of the shift.
            if (A >= RevealSeconds + RevealHoldSeconds + CraneSeconds + TravelSeconds && !bShifting)
            {
                MirrorBeat = EMorvekMirrorBeat::Free3D;
                BeatClock = 0.0f;
                RollShare = 0.0f;
                TravelAlpha = 1.0f;
                PullOffsetPx = 0.0f;
                // Releases him only if this mirror is still the holder, so a hold that something
                // else has taken over is left in place.
                if (Player->GetHolder() == this)
                    Player->SetHolder(nullptr);
                Player->bManualCutEnabled = true;
                if (const char* Why = FindNoExitReason())
                    ShatterWithoutExit(Player, Why);
            }
            break;
        }
        case EMorvekMirrorBeat::Free3D:
            BeatClock += DeltaSeconds;
            // Asked every frame, since the jungle and its door may go away while the hero walks
            // about. The missing-door case is tested before the open door.
            if (const char* Why = FindNoExitReason())
                ShatterWithoutExit(Player, Why);
            else if (IsExitOpen())
                Shatter(Player);
            break;
        case EMorvekMirrorBeat::Shattering:
            BeatClock += DeltaSeconds;
            if (BeatClock >= ShatterSeconds)
                EnterFlashing();
            break;
        case EMorvekMirrorBeat::Flashing:
            BeatClock += DeltaSeconds;
            // Tick stops calling this method once the beat is Finished, so the closing moment is
            // broadcast a single time.
            if (BeatClock >= FlashSeconds)
            {
                MirrorBeat = EMorvekMirrorBeat::Finished;
                FMorvekMoments::Broadcast(FName("mirror_shattered"), this);
            }
            break;
        default: break;
    }
}

// Returns string literals, so the caller has nothing to free. The words are sentence openings that
// ShatterWithoutExit completes in its log line.
const char* AMorvekDreamMirror::FindNoExitReason() const
{
    const AMorvekDreamJungle* J = Jungle.Get();
    if (!J)
        return "no jungle";
    if (!J->ExitDoor.IsValid())
        return "the jungle has no exit door";
    return nullptr;
}

void AMorvekDreamMirror::ShatterWithoutExit(AMorvekPlayerCharacter* Player, const char* Why)
{
    // Only the jungle's door leads out of 3D; without one the hero would be held there for ever.
    UE_LOG(LogMorvekDream, Warning, "Dream mirror: %s to leave the 3D view by, shattering at once", Why);
    Shatter(Player);
}

bool AMorvekDreamMirror::IsExitOpen() const
{
    const AMorvekDreamJungle* J = Jungle.Get();
    return J && J->IsExitDoorOpened();
}

// Starts the landing clock, then throws everything toward the fall side: shards, ten light bits
// and three puffs of dust. Each effect is skipped on its own if its actor or director is absent.
void AMorvekDreamMirror::Land()
{
    MirrorBeat = EMorvekMirrorBeat::Landed;
    LandClock = 0.0f;
    SetShake(5.0f, 0.4f);
    PlayMirrorCue(FName("world_mirror_shatter"));
    FMorvekMoments::Broadcast(FName("mirror_land"), this);
    if (AMorvekDreamBits* B = Bits.Get())
    {
        const FVector2D Px = GetDreamPx();
        const double F = double(FallDirection);
        B->BurstShards(22, FVector2D(Px.X + 80.0 * F, Px.Y - 8.0), float(StrikeSide));
        static const FName Kinds[] = {FName("leaf_a"), FName("leaf_b"), FName("mote")};
        for (int32 I = 0; I < 10; ++I)
        {
            // Picks one of three kinds; the cap at 2 covers a draw of exactly 1.0, which would
            // give index 3.
            const FName Kind = Kinds[std::min(int32(std::floor(3.0f * Draw01())), 2)];
            // Scatters the bits from 10 to 100 px along the side the mirror fell on. The draws go
            // into named values one by one because C++ does not fix the order in which function
            // arguments are evaluated.
            const double X = Px.X + F * (10.0 + 90.0 * Draw01());
            const FVector2D At(X, Px.Y - 2.0);
            const double VX = -30.0 + 60.0 * Draw01();
            // From -40 to -10, which is upward, as dream y points down.
            const double VY = -40.0 + 30.0 * Draw01();
            const float Life = 0.6f + 0.5f * Draw01();
            const float Angle = 6.0f * Draw01();
            const float Spin = -4.0f + 8.0f * Draw01();
            B->Emit(Kind, At, FVector2D(VX, VY), Life, 40.0f, 2.0f, 8.0f, Angle, Spin);
        }
    }
    if (UMorvekVfxDirector* Vfx = UMorvekVfxDirector::Get(this))
        for (int32 I = 1; I <= 3; ++I)
            Vfx->PlayLandDust(GetActorLocation() + FVector(double(I * FallDirection) * 120.0, 0.0, 0.0), 1.6f);
}

// Hands over from the side view to 3D. The flag set first stops StepBeats from coming here again
// and lets it start the reveal, crane and travel shares. DressBars has to precede the jungle
// settings, which are centred on the lens position it stores.
void AMorvekDreamMirror::StartCameraMoment(AMorvekPlayerCharacter* Player)
{
    bCameraMoment = true;
    RollShare = 0.0f;
    DressBars();
    if (URealityComponent* Reality = Player->Reality.Get())
    {
        Reality->bThirdPerson = true;
        Reality->RequestShift(ERealityMode::FirstPerson3D);
    }
    UMorvekDreamShift::PlayShift(this, 1.0f, true, true);
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        Audio->SetMusicPitch(0.65f, 2.0f);
    if (AMorvekDreamJungle* J = Jungle.Get())
    {
        J->OpenThreeD();
        // The background trees near the lens flatten while the camera turns, then grow back.
        J->FlattenTarget = J->FlattenValue = 1.0f;
        J->RevealValue = -1.0f;
        // The flattened stretch reaches 1500 cm to either side of the lens along X, 3000 cm in
        // all. StepBeats sets the target back to 0 late in the travel.
        J->FlattenFrom = float(FilmLensLocation.X - 1500.0);
        J->FlattenTo = float(FilmLensLocation.X + 1500.0);
    }
    FMorvekMoments::Broadcast(FName("camera_moment"), this);
}

FVector2D AMorvekDreamMirror::GetShatterCentre(const AMorvekPlayerCharacter* Player) const
{
    // A viewport without a size yet falls back to 1280 x 720, so the projection below still has
    // something to work with.
    FIntPoint Size = FMorvekGameViewport::GetSize();
    if (Size.X <= 0 || Size.Y <= 0)
        Size = FIntPoint(1280, 720);
    const APlayerController* PC = GetWorld() ? GetWorld()->GetFirstPlayerController() : nullptr;
    FVector2D Screen;
    if (!Player || !PC || Size.X <= 1 || Size.Y <= 1 ||
        !PC->ProjectWorldLocationToScreen(Player->GetActorLocation(), Size, Screen))
        return FVector2D(0.5, 0.5);
    // Turns pixels into shares and keeps them off the border: a hero at x = 1216 of 1280 gives
    // 0.95, which is cut to 0.9.
    return FVector2D(std::clamp(Screen.X / double(Size.X), 0.1, 0.9), std::clamp(Screen.Y / double(Size.Y), 0.1, 0.9));
}

// Reached from Free3D through the open door, or at once when there is none. The hero was released
// at the end of the camera path, so he has to be held again here.
void AMorvekDreamMirror::Shatter(AMorvekPlayerCharacter* Player)
{
    MirrorBeat = EMorvekMirrorBeat::Shattering;
    BeatClock = 0.0f;
    HoldHero(Player);
    if (UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
        Dialogue->ClearLine();
    SetShake(4.5f, 0.45f);
    PlayMirrorCue(FName("world_mirror_shatter"));
    UMorvekDissolve::SetNextCrackShare(this, 0.7f);
    // The dissolve is given more time than the beat lasts, 0.8 / 0.85 = 0.94 s by default.
    // EnterFlashing therefore cuts it off at about 85 percent, before it can finish by itself.
    UMorvekDissolve::DissolveScreen(this, ShatterSeconds / 0.85f, GetShatterCentre(Player), FVector2D::ZeroVector, nullptr,
                                    uint8(EMorvekDissolveStyle::Shards));
    FMorvekMoments::Broadcast(FName("dream_shatter"), this);
}

void AMorvekDreamMirror::EnterFlashing()
{
    MirrorBeat = EMorvekMirrorBeat::Flashing;
    BeatClock = 0.0f;
    // The shard dissolve is still running at this point and has to be stopped before the black
    // overlay is started.
    UMorvekDissolve::Stop(this);
    UMorvekDissolve::Play(this, FLinearColor(0.0f, 0.0f, 0.0f, 1.0f), 1.3f, FVector2D(0.5, 0.5), FVector2D::ZeroVector,
                          uint8(EMorvekDissolveStyle::Ash));
}

// Derives the view roll and a fresh random shake offset for this frame. It must run after the beat
// step, which moves the clocks and RollShare it reads.
void AMorvekDreamMirror::UpdateRollAndShake(float DeltaSeconds)
{
    const float Fall = GetFallProgress();
    float BounceShare = 0.0f;
    // Relies on the order of the enum values: every beat from Landed on counts as down.
    if (MirrorBeat >= EMorvekMirrorBeat::Landed)
    {
        const float U = std::clamp(LandClock / std::max(BounceSeconds, 0.0001f), 0.0f, 1.0f);
        // Half a sine wave, so the roll dips back once and returns. With Bounce 0.07 the low point
        // is 0.93 * 90 = 83.7 degrees. Past BounceSeconds U stays at 1 and the share at 0.
        if (U > 0.0f && U < 1.0f)
            BounceShare = float(std::sin(Pi * U)) * Bounce;
    }
    // The roll's sign is opposite to FallDirection, and RollShare scales the full 90 degrees down
    // to 0 as the view rights itself.
    ViewRoll = (Fall - BounceShare) * RollShare * (-float(FallDirection) * 90.0f);
    if (ShakeLeft > 0.0f)
    {
        ShakeLeft -= DeltaSeconds;
        // The strength fades in a straight line: 6 px over 0.5 s is down to 3 px with 0.25 s left.
        // The offset is drawn anew each frame between -S and S on both axes.
        const float S = std::max(ShakeLeft, 0.0f) * ShakeAmplitude / std::max(ShakeSeconds, 0.0001f);
        const float Rx = Draw01();
        const float Ry = Draw01();
        ShakeOffset = FVector2D((2.0f * Rx - 1.0f) * S, (2.0f * Ry - 1.0f) * S);
    }
    else
        ShakeOffset = FVector2D::ZeroVector;
}

void AMorvekDreamMirror::UpdateGold(float SideWeight)
{
    AMorvekPropMirror* Prop = Gold.Get();
    if (!Prop)
        return;
    // In the side view the picture card stands for it; without pictures the prop always shows.
    const bool bHidden = bPicturesLoaded && SideWeight > 0.5f;
    if (Prop->IsHidden() != bHidden)
        Prop->SetActorHiddenInGame(bHidden);
    // The prop's crack stage stops at 2, which the second hit already reaches; the third hit shows
    // as the topple itself.
    Prop->SetCrackStage(MirrorBeat != EMorvekMirrorBeat::Standing ? 2 : std::min(Hits, 2));
    const double F = double(FallDirection);
    const double T = F * double(GetFallProgress()) * Pi / 2.0;
    const FVector Here = GetActorLocation();
    // The hinge is at floor height, 100 cm from the mirror's middle on the fall side. At tilt 0
    // the offset of -100 * F brings the prop back to its standing place; fully fallen, its base
    // centre is 100 cm beyond it and 100 cm up.
    const FVector Pivot(Here.X + 100.0 * F, Here.Y - GoldBehindLane, Here.Z);
    // The rotation that turns world up onto (sin t, 0, cos t): about world Y by t.
    const FQuat Tilt(FVector(0.0, 1.0, 0.0), T);
    const FQuat Yaw(FRotator(0.0, GoldYaw, 0.0));
    // Tilt * Yaw turns the prop by its yaw first and then tilts it about the world Y axis. The
    // other order would tilt it about its own turned axis, out of the fall plane.
    Prop->SetActorLocationAndRotation(Pivot + Tilt.RotateVector(FVector(-100.0 * F, 0.0, 0.0)), Tilt * Yaw);
}

// Loads three pictures of fixed size and builds the texture and material for the card.
// bPicturesLoaded turns true at the very end, so an early return leaves the card hidden and the
// gold prop visible.
void AMorvekDreamMirror::LoadPictures()
{
    struct FNeed
    {
        const char* Path;
        int32 W, H;
        std::vector<uint32>* Out;
    };
    const FNeed Needs[] = {{"UI/Dream/mirror.png", 192, 336, &FramePixels},
                           {"UI/Dream/mirror_cam.png", 48, 32, &CameraPixels},
                           {"UI/Dream/mirror_glass.png", 64, 100, &GlassPixels}};
    bPicturesLoaded = false;
    for (const FNeed& N : Needs)
    {
        FMorvekPixelBuffer Buffer;
        // The sizes must match exactly, because DrawPicture indexes these arrays with fixed row
        // widths and does not look at their length.
        if (!Buffer.LoadPng(N.Path, N.W, N.H))
        {
            UE_LOG(LogMorvekDream, Warning, "Dream mirror: %s is missing or not %d x %d; the gold mirror shows instead", N.Path, N.W,
                   N.H);
            return;
        }
        *N.Out = std::move(Buffer.Pixels);
    }
    UMaterialInterface* Sprite = LoadObject<UMaterialInterface>(nullptr, MorvekMaterialPaths::PlayerSprite, nullptr, LOAD_NoWarn);
    UStaticMesh* Plane = LoadObject<UStaticMesh>(nullptr, "/Engine/BasicShapes/Plane.Plane");
    FMorvekPixelBuffer Blank(64, 112);
    UTexture2D* Texture = Sprite && Plane ? MakePixelTexture(Blank, this) : nullptr;
    if (!Texture)
        return;
    Picture = Texture;
    // Gives the canvas its 64 x 112 entries once; DrawPicture writes into them in place and never
    // resizes.
    CanvasPixels = Blank.Pixels;
    CardMaterial = UMaterialInstanceDynamic::Create(Sprite, this);
    CardMaterial->SetTextureParameterValue(FName("Sheet"), Texture);
    CardMaterial->SetVectorParameterValue(FName("SheetSize"), FLinearColor(64.0f, 112.0f, 0.0f, 0.0f));
    CardMaterial->SetVectorParameterValue(FName("Frame"), FLinearColor(0.0f, 0.0f, 1.0f, 1.0f));
    CardMaterial->SetScalarParameterValue(FName("Flip"), 0.0f);
    CardMaterial->SetScalarParameterValue(FName("Flat"), 0.0f);
    CardMaterial->SetScalarParameterValue(FName("Fade"), 1.0f);
    CardMaterial->SetScalarParameterValue(FName("SelfLight"), 1.0f);
    CardMaterial->SetVectorParameterValue(FName("Tint"), FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    Card->SetStaticMesh(Plane);
    Card->SetMaterial(0, CardMaterial);
    bPicturesLoaded = true;
}

// Composes the card's picture on the CPU, but only when something visible has changed. What is
// behind the glass slides against the hero's movement, the camera twice as far as the backdrop,
// which gives depth.
void AMorvekDreamMirror::DrawPicture(const AMorvekPlayerCharacter* Player)
{
    if (!bPicturesLoaded || !Picture.Get() || !Player)
        return;
    // Rounds halves upward for negative values too, where a plain integer cast would cut toward
    // zero and make the slide stick around the middle.
    const auto N = [](double V) { return int32(std::floor(V + 0.5)); };
    // The hero's offset in pixels, capped at 160 to either side. At E = 100 the backdrop shift G
    // is -6 and the camera's left edge H is 24 - 12 = 12.
    const double E = std::clamp((Player->GetActorLocation().X - GetActorLocation().X) / 4.0, -160.0, 160.0);
    const int32 G = N(-0.06 * E), H = N(36.0 - 0.12 * E) - 12, L = int32(std::floor(1.6 * TotalSeconds)) % 2;
    // The Drawn fields start at values that cannot occur here, so the first call gets past this
    // test and draws.
    if (G == DrawnGlassShift && H == DrawnCameraShift && L == DrawnCameraFrame && Hits == DrawnHits && StrikeSide == DrawnSide)
        return;
    DrawnGlassShift = G;
    DrawnCameraShift = H;
    DrawnCameraFrame = L;
    DrawnHits = Hits;
    DrawnSide = StrikeSide;
    // Row-major lookup in the sheet, 192 pixels wide. Rows from 0 hold the frame, from 112 the
    // light layer and from 224 the crack cells, each 64 wide.
    const auto Sheet = [this](int32 X, int32 Y) { return FramePixels[size_t(Y) * 192 + size_t(X)]; };
    const auto Over = [](uint32& D, uint32 S) { BlendPixelOver(D, S); };
    for (int32 I = 0; I < 112; ++I)
        for (int32 J = 0; J < 64; ++J)
        {
            uint32 P = 0u;
            // Rounds the top of the opening: above row 35, pixels more than 18 px (18 * 18 = 324)
            // from the centre at (31.5, 34.5) are left out. The opening is 36 px wide, so the arc
            // meets its sides.
            const bool bArch = I < 35 && (I - 34.5) * (I - 34.5) + (J - 31.5) * (J - 31.5) > 324.0;
            if (J >= 14 && J <= 49 && I >= 17 && I <= 109 && !bArch)
            {
                // G stays within -10..10 and J within 14..49, so the column read lies between 4
                // and 59 and the backdrop fills the opening at every shift.
                if (J - G >= 0 && J - G <= 63 && I >= 13)
                    Over(P, GlassPixels[size_t(I - 13) * 64 + size_t(J - G)]);
                // The camera picture is 24 x 32 and may slide partly out of the opening. The
                // column test stops it from reading into the neighbouring animation frame, which
                // starts 24 columns further on.
                if (J - H >= 0 && J - H <= 23 && I >= 77 && I <= 108)
                    Over(P, CameraPixels[size_t(I - 77) * 48 + size_t(24 * L + J - H)]);
                Over(P, Sheet(J, 112 + I));
            }
            // Picks crack cell 0, 1 or 2 by the number of hits and mirrors it when the blow came
            // from the greater X side, so one drawing serves both sides.
            if (Hits >= 1)
                Over(P, Sheet(64 * std::min(Hits - 1, 2) + (StrikeSide > 0 ? 63 - J : J), 224 + I));
            // The frame goes on last and covers whatever the layers below spill over the edge of
            // the glass.
            Over(P, Sheet(J, I));
            CanvasPixels[size_t(I) * 64 + size_t(J)] = P;
        }
    UploadPixels(Picture.Get(), CanvasPixels, 64, 112);
}

// Places the card in world space with the same hinge and angle as UpdateGold, so prop and card
// agree on the tilt when one replaces the other.
void AMorvekDreamMirror::UpdateCard(float SideWeight)
{
    UStaticMeshComponent* Plane = Card.Get();
    if (!Plane)
        return;
    const bool bShown = bPicturesLoaded && SideWeight > 0.5f;
    if (Plane->IsVisible() != bShown)
        Plane->SetVisibility(bShown);
    if (!bShown)
        return;
    const double F = double(FallDirection);
    const double T = F * double(GetFallProgress()) * Pi / 2.0;
    const FVector Here = GetActorLocation();
    // The card turns about a hinge on its bottom edge, 100 cm from its centre on the fall side.
    const FVector XAxis(std::cos(T), 0.0, -std::sin(T)), YAxis(-std::sin(T), 0.0, -std::cos(T));
    const FMatrix Basis(XAxis, YAxis, FVector::CrossProduct(XAxis, YAxis), FVector::ZeroVector);
    // Standing, the centre is 224 cm above the floor, half the card's height. Fallen toward +X it
    // is at X + 324 and 100 cm up.
    Plane->SetWorldLocationAndRotation(FVector(Here.X + 100.0 * F - 100.0 * F * std::cos(T) + 224.0 * std::sin(T), Here.Y - 20.0,
                                               Here.Z + 100.0 * F * std::sin(T) + 224.0 * std::cos(T)),
                                       Basis.Rotator());
    // The engine plane is 100 cm square, so these scales make 256 x 448 cm, which is 4 cm for each
    // of the 64 x 112 pixels.
    Plane->SetWorldScale3D(FVector(2.56, 4.48, 1.0));
    // Starts at 0.7 when the mirror mends and fades to 0 over the 0.35 s that StepStanding puts
    // into MendFlash.
    if (UMaterialInstanceDynamic* M = CardMaterial.Get())
        M->SetScalarParameterValue(FName("Flat"), 0.7f * std::clamp(MendFlash / 0.35f, 0.0f, 1.0f));
}
