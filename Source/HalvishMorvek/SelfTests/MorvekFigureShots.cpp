/*
 * Checks which body meshes the renderer would draw for the player and the bosses, and writes one
 * PASS or FAIL line. SpawnIfAsked places the actor, BeginPlay reads the wanted view, and Tick
 * holds the player in that view until the check time, then runs Check once. Check reads the render
 * scene's own records rather than component flags, so it judges what reaches the colour pass.
 * Fault texts travel up as strings, and an empty string means no fault.
 */
#include "SelfTests/MorvekFigureShots.h"

#include "Assets/StaticMesh.h"
#include "Boss/MorvekBoss.h"
#include "Core/CommandLine.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Figures/MorvekBossVisual.h"
#include "Figures/MorvekPlayerVisual.h"
#include "Player/MorvekPlayerSprite.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/RenderSceneSubsystem.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

DEFINE_LOG_CATEGORY_STATIC(LogMorvekFigureShots);

namespace
{
// Drawn in the colour pass: visible, in the main pass and with a mesh.
bool IsDrawn(const FRenderScene& Scene, const UMeshComponent* Mesh)
{
    // A null mesh or one without a primitive in the scene counts as not drawn, so callers may pass
    // optional parts unchecked.
    const FPrimitiveSceneInfo* Info = Mesh ? Scene.FindPrimitive(Mesh->GetPrimitiveHandle()) : nullptr;
    return Info && Info->Desc.Mesh && Info->Desc.bVisible && Info->Desc.bRenderInMainPass;
}

// The figure's body is drawn skinned and posed, and none of the shape-body meshes it replaces is
// (thrown weapons and other fight pieces are not the figure's).
FString CheckFigure(const FRenderScene& Scene, const USkeletalMeshComponent* Body, std::initializer_list<const UMeshComponent*> ShapeBody,
                    const char* Who)
{
    const FPrimitiveSceneInfo* Info = Body ? Scene.FindPrimitive(Body->GetPrimitiveHandle()) : nullptr;
    // An empty bone palette means the body has no pose to draw, which fails even when the mesh
    // itself is visible.
    if (!Info || !IsDrawn(Scene, Body) || Info->Desc.Kind != EPrimitiveKind::SkinnedMesh || Info->BonePalette.empty())
        return Printf("%s: no posed skinned body drawn", Who);
    // The first shape mesh found drawn ends the check, so the text names one mesh even if several
    // are wrong.
    for (const UMeshComponent* Mesh : ShapeBody)
        if (IsDrawn(Scene, Mesh))
            return Printf("%s: shape mesh %s still drawn", Who, Mesh->GetName().c_str());
    return FString();
}

// The player's meshes other than the figure, its sprite cards and the first-person sword.
std::vector<const UMeshComponent*> PlayerShapeParts(const AMorvekPlayerCharacter& Player, const USkeletalMeshComponent* Body)
{
    std::vector<const UMeshComponent*> Parts;
    for (const UStaticMeshComponent* Mesh : Player.GetComponentsByClass<UStaticMeshComponent>())
    {
        // Sprite cards are the sprite itself and the meshes attached directly to it; a mesh deeper
        // in that chain would be listed as a shape part.
        const bool bSprite = Mesh == Player.Sprite.Get() || (Player.Sprite && Mesh->GetAttachParent() == Player.Sprite.Get());
        // Meshes hanging anywhere below the body, such as something held, belong to the figure.
        // The first-person sword is known only by its name, so renaming that component would make
        // it count as a shape part.
        if (!bSprite && !Mesh->IsAttachedTo(Body) && Mesh->GetName() != "FirstPersonSwordMesh")
            Parts.push_back(Mesh);
    }
    return Parts;
}
}

void AMorvekFigureShots::SpawnIfAsked(UWorld& World)
{
    // Only the presence of the switch matters here; the text is read again in BeginPlay.
    if (FString ShotMode; !FParse::Value(FCommandLine::Get(), "MorvekFigureShots=", ShotMode))
        return;
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    World.SpawnActor<AMorvekFigureShots>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
}

MORVEK_IMPLEMENT_CLASS(AMorvekFigureShots, CLASS_None)
{
    MORVEK_PROPERTY(CheckSeconds);
}

AMorvekFigureShots::AMorvekFigureShots()
{
    PrimaryActorTick.bCanEverTick = true;
    // The late group puts the forced view and the check after the work of the frame's earlier
    // groups.
    PrimaryActorTick.TickGroup = TG_PostUpdateWork;
}

void AMorvekFigureShots::BeginPlay()
{
    Super::BeginPlay();
    FString Mode;
    FParse::Value(FCommandLine::Get(), "MorvekFigureShots=", Mode);
    // Any value other than these two spellings selects 3D.
    b3D = Mode != "2D" && Mode != "2d";
}

void AMorvekFigureShots::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UWorld* World = GetWorld();
    // Once the check has run the view is no longer held either.
    if (bDone || !World)
        return;
    auto* Controller = World->GetFirstPlayerController<APlayerController>();
    auto* Player = Controller ? Cast<AMorvekPlayerCharacter>(Controller->GetPawn()) : nullptr;
    if (Player && Player->Reality)
    {
        const ERealityMode Want = b3D ? ERealityMode::FirstPerson3D : ERealityMode::Side2D;
        // Applied again on each tick, so a mode change or a running shift started elsewhere is
        // snapped back before the check.
        if (Player->Reality->Mode != Want || Player->Reality->bShifting)
            Player->Reality->SetModeImmediate(Want);
        Player->Reality->bThirdPerson = true;
    }
    // This is world time, not time since the spawn; the seconds before it let the forced view
    // settle.
    if (World->GetTimeSeconds() < CheckSeconds)
        return;
    // Set before the check, so a failure too is reported once and not repeated each frame.
    bDone = true;
    const FString Fault = Check();
    // Gives "PASS figures 3D", or for example "FAIL player: no posed skinned body drawn".
    const FString Summary = Fault.empty() ? Printf("PASS figures %s", b3D ? "3D" : "2D") : "FAIL " + Fault;
    UE_LOG(LogMorvekFigureShots, Log, "FigureShots: %s", Summary.c_str());
    const FString Folder = FPaths::Combine(FPaths::ProjectSavedDir(), "SelfTests");
    IFileManager::Get().MakeDirectory(Folder, true);
    FFileHelper::SaveStringToFile(Summary + "\n", FPaths::Combine(Folder, "FigureShots.txt"));
}

// Tests run from the player to the bosses and stop at the first fault, so a FAIL says nothing
// about the later ones.
FString AMorvekFigureShots::Check() const
{
    UWorld* World = GetWorld();
    auto* Render = World ? World->GetSubsystem<URenderSceneSubsystem>() : nullptr;
    auto* Controller = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    auto* Player = Controller ? Cast<AMorvekPlayerCharacter>(Controller->GetPawn()) : nullptr;
    if (!Render || !Player)
        return "no player or render scene";
    const FRenderScene& Scene = Render->GetScene();
    const auto* Visual = Player->FindComponentByClass<UMorvekPlayerVisual>();
    if (!Visual || !Visual->bReady)
        return "the player has no figure";
    // The side view ends here with the sprite shown and the figure hidden; bosses are examined
    // only in 3D.
    if (!b3D)
    {
        if (!Player->Sprite || !Player->Sprite->bLoaded || !IsDrawn(Scene, Player->Sprite.Get()))
            return "2D: no player sprite card drawn";
        if (IsDrawn(Scene, Visual->Body.Get()))
            return "2D: the player's figure is still drawn over the sprite";
        return FString();
    }
    // The shape list is empty because the player's parts are gathered below. Passing this call
    // also proves that the body exists before PlayerShapeParts compares attachments with it.
    if (FString Fault = CheckFigure(Scene, Visual->Body.Get(), {}, "player"); !Fault.empty())
        return Fault;
    for (const UMeshComponent* Part : PlayerShapeParts(*Player, Visual->Body.Get()))
        if (IsDrawn(Scene, Part))
            return Printf("player: shape mesh %s still drawn", Part->GetName().c_str());
    for (TActorIterator<AMorvekBoss> It(World); It; ++It)
    {
        // Harmless bosses are skipped, and a world with no other boss still passes.
        if (It->bHarmless)
            continue;
        const auto* BossVisual = It->FindComponentByClass<UMorvekBossVisual>();
        if (!BossVisual || !BossVisual->bReady)
            return "a boss has no figure";
        if (FString Fault = CheckFigure(Scene, BossVisual->Body.Get(), {It->BodyMesh.Get(), It->AxeRightMesh.Get(), It->AxeLeftMesh.Get()}, "boss");
            !Fault.empty())
            return Fault;
    }
    return FString();
}
