// The flow's save records and profile: loading, first-run seeding and the write rules.

#include "Flow/MorvekFlowSubsystem.h"

#include "Flow/MorvekFlowProfileSave.h"
#include "Flow/MorvekFlowSettings.h"
#include "Flow/MorvekFlowSlotSave.h"

#include "Core/FileHelper.h"
#include "Core/Math/MathUtility.h"
#include "Core/Paths.h"

#include "Framework/GameplayStatics.h"
#include "Framework/KismetSystemLibrary.h"
#include "Framework/World.h"

#include <algorithm>
#include <filesystem>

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
// Loads one file of the expected class; State says what a later write must take care of.
template <class T>
T* LoadChecked(const FString& SlotName, int32 KnownVersion, FMorvekSaveFileState& State)
{
    FSaveGameLoad Load = UGameplayStatics::LoadGameFromSlotChecked(SlotName, UserIndex, T::StaticClass());
    T* Loaded = Cast<T>(Load.SaveGame);
    State = FMorvekSaveFileState();
    State.bDamaged = Load.IsDamaged();
    if (State.bDamaged)
        UE_LOG(LogMorvekFlow, Warning, "%s could not be read in full; it is kept and moved aside",
               UGameplayStatics::GetSaveGamePath(SlotName).c_str());
    if (Loaded && Loaded->SchemaVersion > KnownVersion)
    {
        State.bNewerLayout = true;
        UE_LOG(LogMorvekFlow, Warning, "%s has layout %d, newer than %d: read for what this build knows, not written back this run",
               UGameplayStatics::GetSaveGamePath(SlotName).c_str(), Loaded->SchemaVersion, KnownVersion);
    }
    return Loaded;
}

template <class T>
void ClampMember(T& Value, T Min, T Max, const char* Name, const FString& File)
{
    const T Clamped = FMath::Clamp(Value, Min, Max);
    if (Clamped == Value)
        return;
    UE_LOG(LogMorvekFlow, Warning, "Profile member \"%s\" of %s is out of range and was clamped", Name, File.c_str());
    Value = Clamped;
}

// The ranges the settings' setters keep, applied to what a file says.
void ClampProfile(UMorvekFlowProfileSave& P, const FString& File)
{
    ClampMember(P.MasterVolume, 0.f, 1.f, "MasterVolume", File);
    ClampMember(P.MusicVolume, 0.f, 1.f, "MusicVolume", File);
    ClampMember(P.EffectsVolume, 0.f, 1.f, "EffectsVolume", File);
    ClampMember(P.VoiceVolume, 0.f, 1.f, "VoiceVolume", File);
    ClampMember(P.MouseSensitivity, FMorvekFlowSettings::MinMouseSensitivity, FMorvekFlowSettings::MaxMouseSensitivity,
                "MouseSensitivity", File);
    ClampMember(P.MenuKeys, 0, 2, "MenuKeys", File);
    ClampMember(P.BossBarStyle, 0, 2, "BossBarStyle", File);
    ClampMember(P.MovementProfile, 0, 2, "MovementProfile", File);
    ClampMember(P.LastSlot, 0, SlotCount - 1, "LastSlot", File);
}
}

void UMorvekFlowSubsystem::LoadSaves()
{
    // Writes cut off by a kill leave their temporary files beside the saves and the settings.
    FFileHelper::RemoveLeftoverTemporaryFiles(FPaths::GetPath(UGameplayStatics::GetSaveGamePath(ProfileSlotName())));
    FFileHelper::RemoveLeftoverTemporaryFiles(FPaths::Combine(FPaths::ProjectSavedDir(), "Config"));
    // A damaged file is moved aside at once, so the next start is clean. Its state stays damaged
    // until the first write, so a file that appears under the name by then is kept aside too.
    const auto SetAside = [this](FMorvekSaveFileState& State, const FString& SlotName) {
        if (State.bDamaged && MoveAsideIfDamaged(State, SlotName))
            State.bDamaged = true;
    };
    UMorvekFlowProfileSave* Loaded = LoadChecked<UMorvekFlowProfileSave>(ProfileSlotName(), ProfileSchemaVersion, ProfileFile);
    SetAside(ProfileFile, ProfileSlotName());
    if (!Loaded)
        Loaded = NewObject<UMorvekFlowProfileSave>(this);
    Profile = Loaded;
    ClampProfile(*Profile, UGameplayStatics::GetSaveGamePath(ProfileSlotName()));
    if (Profile->SchemaVersion < 2)
    {
        // Version 1 profiles predate the subtitle switch and stored it off for everyone.
        Profile->bSubtitleDialogue = true;
        Profile->SchemaVersion = 2;
    }

    Slots.assign(SlotCount, nullptr);
    SlotFiles.fill(FMorvekSaveFileState());
    for (int32 I = 0; I < SlotCount; ++I)
    {
        UMorvekFlowSlotSave* Record = LoadChecked<UMorvekFlowSlotSave>(SlotSaveName(I), SlotSchemaVersion, SlotFiles[size_t(I)]);
        SetAside(SlotFiles[size_t(I)], SlotSaveName(I));
        // A count or a time below zero means nothing: read as none.
        if (Record && (Record->Deaths < 0 || !(Record->PlaySeconds >= 0.f)))
        {
            UE_LOG(LogMorvekFlow, Warning, "%s: a negative death count or play time was read as 0",
                   UGameplayStatics::GetSaveGamePath(SlotSaveName(I)).c_str());
            Record->Deaths = std::max(Record->Deaths, 0);
            Record->PlaySeconds = Record->PlaySeconds >= 0.f ? Record->PlaySeconds : 0.f;
        }
        Slots[size_t(I)] = Record;
    }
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
