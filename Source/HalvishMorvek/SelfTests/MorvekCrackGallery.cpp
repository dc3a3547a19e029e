/*
 * Plays a fixed timetable of full-screen effects and photographs them at chosen moments.
 * SpawnIfAsked puts the actor into the world, and its Tick adds up the frame times and works
 * through the entries that have come due, starting an effect or asking Shots for a picture.
 * NextEntry only moves forward, so an entry is handled once. The last entry closes the list and
 * ends the run.
 */
#include "SelfTests/MorvekCrackGallery.h"

#include "Cinematics/MorvekAssemble.h"
#include "Overlays/MorvekDissolve.h"
#include "Overlays/MorvekDreamShift.h"
#include "Overlays/MorvekRealityCrack.h"
#include "Props/MorvekPropBrokenGlass.h"
#include "SelfTests/MorvekSelfTestRun.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(AMorvekCrackGallery, CLASS_None) {}

void RequestFullDreamShift(const UObject* WorldContext)
{
    UMorvekDreamShift::PlayShift(WorldContext, 1.0f, true, true);
}

namespace
{
// Shards, paper and ash share these settings and differ only in style. The fog style needs its own
// colour, centre and direction and calls Play itself.
void Dissolve(const UObject* Context, EMorvekDissolveStyle Style)
{
    UMorvekDissolve::DissolveScreen(Context, 2.2f, FVector2D(0.5, 0.5), FVector2D(0.0, 0.0), nullptr, uint8(Style));
}
}

AMorvekCrackGallery::AMorvekCrackGallery()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.bTickEvenWhenPaused = true;
}

const std::vector<FMorvekGalleryEntry>& AMorvekCrackGallery::Entries()
{
    // Entries must stay in time order, because Tick stops at the first one that is not yet due. An
    // effect and its picture are separate entries, so the gap between them sets the moment shown:
    // the star crack starts at 8.5 s and is pictured 0.6 s later, at 9.1 s. The functions capture
    // nothing, which lets them be stored as plain function pointers.
    static const std::vector<FMorvekGalleryEntry> Table = {
        {5.0f, [](const UObject* C) { UMorvekRealityCrack::CrackScreen(C, 0.5f, 1.6f, false, true); }, nullptr},
        {5.75f, nullptr, "01_reality_crack_edges_void_pit"},
        {8.5f, [](const UObject* C) { UMorvekRealityCrack::CrackSingle(C, FVector2D(0.5, 0.5), 0.4f, 1.2f, false, true); }, nullptr},
        {9.1f, nullptr, "02_reality_crack_star"},
        {11.5f, [](const UObject* C) { AMorvekPropBrokenGlass::SpawnGlass(C, 1.8f, FVector2D(0.5, 0.56), 1.0f); }, nullptr},
        {11.85f, nullptr, "03_broken_glass_crab_fall"},
        {12.5f, nullptr, "03b_broken_glass_crab_fall_later"},
        {15.0f, [](const UObject* C) { Dissolve(C, EMorvekDissolveStyle::Shards); }, nullptr},
        {15.5f, nullptr, "04_dissolve_shards_cracking"},
        {16.1f, nullptr, "04b_dissolve_shards_falling"},
        {19.0f,
         [](const UObject* C) {
             UMorvekDissolve::Play(C, FLinearColor(0.0f, 0.0f, 0.0f, 1.0f), 2.6f, FVector2D(0.5, 0.45), FVector2D(-0.36, 1.0),
                                   uint8(EMorvekDissolveStyle::BreakFog));
         },
         nullptr},
        {19.45f, nullptr, "05_breakfog_cut_through_black"},
        {20.3f, nullptr, "05b_breakfog_parting"},
        {23.0f, [](const UObject* C) { Dissolve(C, EMorvekDissolveStyle::Paper); }, nullptr},
        {23.8f, nullptr, "06_dissolve_paper"},
        {26.5f, [](const UObject* C) { Dissolve(C, EMorvekDissolveStyle::Ash); }, nullptr},
        {27.3f, nullptr, "07_dissolve_ash"},
        {30.0f, [](const UObject* C) { UMorvekAssemble::StartAssemble(C, nullptr, 2.4f, nullptr, nullptr); }, nullptr},
        {30.9f, nullptr, "08_assemble_shards_arriving"},
        {31.6f, nullptr, "08b_assemble_shards_locking"},
        {35.0f, &RequestFullDreamShift, nullptr},
        {35.12f, nullptr, "09_dream_shift"},
        {38.0f, nullptr, nullptr},   // the end
    };
    return Table;
}

void AMorvekCrackGallery::SpawnIfAsked(UWorld& World)
{
    if (!FParse::Param(FCommandLine::Get(), "MorvekCrackGallery"))
        return;
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    World.SpawnActor<AMorvekCrackGallery>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
}

void AMorvekCrackGallery::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // Ticks can still arrive between the request for the exit and the exit itself.
    if (Shots.bFinished)
        return;
    Elapsed += DeltaSeconds;
    const std::vector<FMorvekGalleryEntry>& Table = Entries();
    // A slow frame can make several entries due at once. If Elapsed jumps from 11.8 to 12.6, both
    // broken glass pictures are requested in the same frame.
    while (NextEntry < int32(Table.size()) && Table[size_t(NextEntry)].AtSeconds <= Elapsed)
    {
        const FMorvekGalleryEntry& Entry = Table[size_t(NextEntry++)];
        // NextEntry has already moved on, so it equals the table's size exactly when the last
        // entry is in hand. That entry's function and picture name are never looked at, so a new
        // effect or picture must go before it.
        if (NextEntry == int32(Table.size()))
        {
            // An ordinary exit through the run, which needs no player controller.
            Shots.Finish("CrackGallery/shots.txt");
            return;
        }
        if (Entry.Run)
            Entry.Run(this);
        if (Entry.ShotName)
            Shots.Take(FString("CrackGallery/") + Entry.ShotName + ".png", true);
    }
    FMorvekSelfTestRun::Get().SetWaiting(Printf("the gallery's entry %d at %.2f s", NextEntry, Elapsed));
}
