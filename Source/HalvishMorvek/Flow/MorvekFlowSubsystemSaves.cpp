// The flow's save records and profile: loading, first-run seeding and the write rules.

#include "Flow/MorvekFlowSubsystem.h"

#include "Flow/MorvekFlowProfileSave.h"
#include "Flow/MorvekFlowSettings.h"
#include "Flow/MorvekFlowSlotSave.h"

#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Math/MathUtility.h"
#include "Core/Paths.h"

#include "Framework/GameplayStatics.h"
#include "Framework/KismetSystemLibrary.h"
#include "Framework/World.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace
{
constexpr int32 UserIndex = 0;
constexpr int32 SlotCount = 3;   // the size of SlotFiles
}

FString UMorvekFlowSubsystem::ProfileSlotName() const
{
    return SlotPrefix + "Profile";
}

FString UMorvekFlowSubsystem::SlotSaveName(int32 Index) const
{
    return Printf("%sSlot%d", SlotPrefix.c_str(), Index + 1);
}

void UMorvekFlowSubsystem::DeleteSaves()
{
    for (int32 I = 0; I < SlotCount; ++I)
        UGameplayStatics::DeleteGameInSlot(SlotSaveName(I), UserIndex);
    UGameplayStatics::DeleteGameInSlot(ProfileSlotName(), UserIndex);
}

namespace
{
// Loads one file of the expected class. State.bDamaged when the file yields no record at all;
// OutRepairs counts the members that keep their defaults because they were of the wrong type.
template <class T>
T* LoadChecked(const FString& SlotName, int32 KnownVersion, FMorvekSaveFileState& State, int32& OutRepairs)
{
    FSaveGameLoad Load = UGameplayStatics::LoadGameFromSlotChecked(SlotName, UserIndex, T::StaticClass());
    T* Loaded = Cast<T>(Load.SaveGame);
    State = FMorvekSaveFileState();
    State.bDamaged = Load.Status == ESaveGameLoadStatus::Unreadable || (Load.SaveGame && !Loaded);
    OutRepairs = int32(Load.WrongMembers.size());
    if (Loaded && Loaded->SchemaVersion > KnownVersion)
    {
        State.bNewerLayout = true;
        UE_LOG(LogMorvekFlow, Warning, "%s has layout %d, newer than %d: read for what this build knows, not written back this run",
               UGameplayStatics::GetSaveGamePath(SlotName).c_str(), Loaded->SchemaVersion, KnownVersion);
    }
    return Loaded;
}

// A member outside the range the game keeps takes its default, like one of the wrong type.
template <class T>
void DefaultIfOutside(T& Value, T Min, T Max, T Default, const char* Name, const FString& SlotName, int32& Repairs)
{
    if (Value >= Min && Value <= Max)
        return;
    UE_LOG(LogMorvekFlow, Warning, "%s: member \"%s\" is out of range and keeps its default",
           UGameplayStatics::GetSaveGamePath(SlotName).c_str(), Name);
    Value = Default;
    ++Repairs;
}

// The ranges the settings' setters keep, applied to what a file says.
void CheckProfileRanges(UMorvekFlowProfileSave& P, const FString& SlotName, int32& Repairs)
{
    const UMorvekFlowProfileSave& D = *UMorvekFlowProfileSave::StaticClass()->GetDefaultObject<UMorvekFlowProfileSave>();
    const auto Unit = [&](float& Value, float Default, const char* Name) {
        DefaultIfOutside(Value, 0.f, 1.f, Default, Name, SlotName, Repairs);
    };
    Unit(P.MasterVolume, D.MasterVolume, "MasterVolume");
    Unit(P.MusicVolume, D.MusicVolume, "MusicVolume");
    Unit(P.EffectsVolume, D.EffectsVolume, "EffectsVolume");
    Unit(P.VoiceVolume, D.VoiceVolume, "VoiceVolume");
    DefaultIfOutside(P.MouseSensitivity, FMorvekFlowSettings::MinMouseSensitivity, FMorvekFlowSettings::MaxMouseSensitivity,
                     D.MouseSensitivity, "MouseSensitivity", SlotName, Repairs);
    DefaultIfOutside(P.MenuKeys, 0, 2, D.MenuKeys, "MenuKeys", SlotName, Repairs);
    DefaultIfOutside(P.BossBarStyle, 0, 2, D.BossBarStyle, "BossBarStyle", SlotName, Repairs);
    DefaultIfOutside(P.MovementProfile, 0, 2, D.MovementProfile, "MovementProfile", SlotName, Repairs);
    DefaultIfOutside(P.LastSlot, 0, SlotCount - 1, D.LastSlot, "LastSlot", SlotName, Repairs);
}

// A count or a time below zero means nothing.
void CheckSlotRanges(UMorvekFlowSlotSave& R, const FString& SlotName, int32& Repairs)
{
    const UMorvekFlowSlotSave& D = *UMorvekFlowSlotSave::StaticClass()->GetDefaultObject<UMorvekFlowSlotSave>();
    DefaultIfOutside(R.Deaths, 0, std::numeric_limits<int32>::max(), D.Deaths, "Deaths", SlotName, Repairs);
    DefaultIfOutside(R.PlaySeconds, 0.f, std::numeric_limits<float>::max(), D.PlaySeconds, "PlaySeconds", SlotName, Repairs);
}
}

void UMorvekFlowSubsystem::LoadSaves()
{
    // Writes cut off by a kill leave their temporary files beside the saves and the settings.
    FFileHelper::RemoveLeftoverTemporaryFiles(FPaths::GetPath(UGameplayStatics::GetSaveGamePath(ProfileSlotName())));
    FFileHelper::RemoveLeftoverTemporaryFiles(FPaths::Combine(FPaths::ProjectSavedDir(), "Config"));
    // A file that yields no record is moved aside at once, so the next start is clean. Its state
    // stays damaged until the first write, so a file that appears under the name by then is kept
    // aside too.
    const auto SetAside = [this](FMorvekSaveFileState& State, const FString& SlotName) {
        if (State.bDamaged && MoveAsideIfDamaged(State, SlotName))
            State.bDamaged = true;
    };
    int32 Repairs = 0;
    UMorvekFlowProfileSave* Loaded = LoadChecked<UMorvekFlowProfileSave>(ProfileSlotName(), ProfileSchemaVersion, ProfileFile, Repairs);
    SetAside(ProfileFile, ProfileSlotName());
    if (!Loaded)
        Loaded = NewObject<UMorvekFlowProfileSave>(this);
    Profile = Loaded;
    CheckProfileRanges(*Profile, ProfileSlotName(), Repairs);
    if (Profile->SchemaVersion < 2)
    {
        // Version 1 profiles predate the subtitle switch and stored it off for everyone.
        Profile->bSubtitleDialogue = true;
        Profile->SchemaVersion = 2;
    }
    if (Repairs > 0)
        WriteRepaired(ProfileFile, ProfileSlotName(), Profile);

    Slots.assign(SlotCount, nullptr);
    SlotFiles.fill(FMorvekSaveFileState());
    for (int32 I = 0; I < SlotCount; ++I)
    {
        FMorvekSaveFileState& State = SlotFiles[size_t(I)];
        UMorvekFlowSlotSave* Record = LoadChecked<UMorvekFlowSlotSave>(SlotSaveName(I), SlotSchemaVersion, State, Repairs);
        SetAside(State, SlotSaveName(I));
        if (Record)
            CheckSlotRanges(*Record, SlotSaveName(I), Repairs);
        Slots[size_t(I)] = Record;
        if (Record && Repairs > 0)
            WriteRepaired(State, SlotSaveName(I), Record);
    }
}

void UMorvekFlowSubsystem::WriteRepaired(FMorvekSaveFileState& State, const FString& SlotName, USaveGame* Repaired)
{
    // A newer layout holds more than this build can write back: it is read, never written.
    if (State.bNewerLayout)
        return;
    // The original goes aside first and is never written over; the repaired file takes its place
    // now, so the next start reads it clean and keeps no second copy.
    const FString Path = UGameplayStatics::GetSaveGamePath(SlotName);
    const FString Aside = UGameplayStatics::MoveSaveGameAside(SlotName, UserIndex);
    if (Aside.empty())
    {
        UE_LOG(LogMorvekFlow, Warning, "%s could not be kept aside, so it is not repaired in place", Path.c_str());
        State.bDamaged = true;
        return;
    }
    if (UGameplayStatics::SaveGameToSlot(Repaired, SlotName, UserIndex))
    {
        UE_LOG(LogMorvekFlow, Warning, "%s was repaired in place; the original is kept as %s", Path.c_str(), Aside.c_str());
        return;
    }
    // Nothing could be written: the original goes back, so the next start still finds it, and a
    // later write moves it aside first.
    if (IFileManager::Get().MoveNoReplace(Path, Aside))
    {
        State.bDamaged = true;
        UE_LOG(LogMorvekFlow, Warning, "%s could not be repaired in place; it is left as it was", Path.c_str());
    }
    else
        UE_LOG(LogMorvekFlow, Warning, "%s could not be repaired in place; the original is kept as %s", Path.c_str(), Aside.c_str());
}

void UMorvekFlowSubsystem::SeedFirstRun()
{
    if (!Profile || Profile->bSeededFirstRun)
        return;
    // A profile that was lost (unreadable, foreign, deleted) also reads as a first run: a slot 1
    // that could be read is the player's and is kept; an unreadable one is moved aside by the write.
    if (!Slots[0])
    {
        UMorvekFlowSlotSave* Record = NewObject<UMorvekFlowSlotSave>(this);
        Record->RecordName = "ORVALA IV";
        Record->FurthestScene = "Intro";
        Record->PlaySeconds = 24077.f;   // 6 h 41 min 17 s
        Record->Deaths = 12;
        Record->bPreexisting = true;
        Record->bCleared = false;
        Record->SchemaVersion = 1;
        Slots[0] = Record;
        SaveSlot(0);
    }
    Profile->bSeededFirstRun = true;
    SaveProfile();
}

bool UMorvekFlowSubsystem::PrepareWrite(FMorvekSaveFileState& State, const FString& SlotName)
{
    return !State.bNewerLayout && MoveAsideIfDamaged(State, SlotName);
}

bool UMorvekFlowSubsystem::MoveAsideIfDamaged(FMorvekSaveFileState& State, const FString& SlotName)
{
    if (!State.bDamaged)
        return true;
    if (std::filesystem::exists(std::filesystem::symlink_status(UGameplayStatics::GetSaveGamePath(SlotName))))
    {
        const FString Aside = UGameplayStatics::MoveSaveGameAside(SlotName, UserIndex);
        if (Aside.empty())
        {
            UE_LOG(LogMorvekFlow, Warning, "%s could not be moved aside, so it is not written over",
                   UGameplayStatics::GetSaveGamePath(SlotName).c_str());
            return false;
        }
        UE_LOG(LogMorvekFlow, Warning, "%s could not be read; it was kept as %s", UGameplayStatics::GetSaveGamePath(SlotName).c_str(),
               Aside.c_str());
    }
    State.bDamaged = false;
    return true;
}

void UMorvekFlowSubsystem::SaveSlot(int32 Index)
{
    UMorvekFlowSlotSave* Record = GetSlot(Index);
    if (Record && PrepareWrite(SlotFiles[size_t(Index)], SlotSaveName(Index)))
        UGameplayStatics::SaveGameToSlot(Record, SlotSaveName(Index), UserIndex);
}

void UMorvekFlowSubsystem::SaveProfile()
{
    bProfileDirty = false;
    if (Profile && PrepareWrite(ProfileFile, ProfileSlotName()))
        UGameplayStatics::SaveGameToSlot(Profile, ProfileSlotName(), UserIndex);
}

UMorvekFlowSlotSave* UMorvekFlowSubsystem::GetSlot(int32 Index) const
{
    if (Index < 0 || Index >= int32(Slots.size()))
        return nullptr;
    return Slots[size_t(Index)];
}

void UMorvekFlowSubsystem::NoteDeath()
{
    if (UMorvekFlowSlotSave* Record = GetActiveSlotRecord())
        ++Record->Deaths;
}

void UMorvekFlowSubsystem::ResetSlots()
{
    if (bAutoTest)
        return;
    // Erasing removes what the player could see; a slot the game could not read is moved aside.
    for (int32 I = 0; I < SlotCount; ++I)
    {
        FMorvekSaveFileState& State = SlotFiles[size_t(I)];
        if (!MoveAsideIfDamaged(State, SlotSaveName(I)))
            continue;
        UGameplayStatics::DeleteGameInSlot(SlotSaveName(I), UserIndex);
        State = FMorvekSaveFileState();
    }
    for (TObjectPtr<UMorvekFlowSlotSave>& Record : Slots)
        if (Record && Record->GetOuter() != this)
            Record->MarkAsGarbage();
    Slots.assign(SlotCount, nullptr);
    ActiveSlot = -1;
    if (Profile)
    {
        Profile->bSeededFirstRun = false;
        Profile->LastSlot = 0;
    }
    SeedFirstRun();
}

void UMorvekFlowSubsystem::ResetSlotsAndStartNew()
{
    if (bAutoTest)
        return;
    CarriedHealth = -1.f;
    ResetSlots();
    PlaySlot(0);
}

void UMorvekFlowSubsystem::QuitGame()
{
    if (!bAutoTest)
    {
        if (ActiveSlot != -1)
            SaveSlot(ActiveSlot);
        SaveProfile();
    }
    UWorld* World = GetWorld();
    UKismetSystemLibrary::QuitGame(World, nullptr, EQuitPreference::Quit, false);
}
