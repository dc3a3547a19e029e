// The flow's save records and profile: loading, first-run seeding and the write rules.

#include "Flow/MorvekFlowSubsystem.h"

#include "Flow/MorvekFlowProfileSave.h"
#include "Flow/MorvekFlowSlotSave.h"

#include "Framework/GameplayStatics.h"
#include "Framework/KismetSystemLibrary.h"
#include "Framework/World.h"

namespace
{
constexpr int32 UserIndex = 0;
constexpr int32 SlotCount = 3;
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

void UMorvekFlowSubsystem::LoadSaves()
{
    UMorvekFlowProfileSave* Loaded = Cast<UMorvekFlowProfileSave>(UGameplayStatics::LoadGameFromSlot(ProfileSlotName(), UserIndex));
    if (!Loaded)
        Loaded = NewObject<UMorvekFlowProfileSave>(this);
    Profile = Loaded;
    if (Profile->SchemaVersion < 2)
    {
        // Version 1 profiles predate the subtitle switch and stored it off for everyone.
        Profile->bSubtitleDialogue = true;
        Profile->SchemaVersion = 2;
    }

    Slots.assign(SlotCount, nullptr);
    for (int32 I = 0; I < SlotCount; ++I)
        Slots[size_t(I)] = Cast<UMorvekFlowSlotSave>(UGameplayStatics::LoadGameFromSlot(SlotSaveName(I), UserIndex));
}

void UMorvekFlowSubsystem::SeedFirstRun()
{
    if (!Profile || Profile->bSeededFirstRun)
        return;
    // A profile that was lost (unreadable, foreign, deleted) also reads as a first run: slot 1 may
    // then hold the player's real record, which must never be overwritten by the seed.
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

void UMorvekFlowSubsystem::SaveSlot(int32 Index)
{
    if (UMorvekFlowSlotSave* Record = GetSlot(Index))
        UGameplayStatics::SaveGameToSlot(Record, SlotSaveName(Index), UserIndex);
}

void UMorvekFlowSubsystem::SaveProfile()
{
    bProfileDirty = false;
    if (Profile)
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
    for (int32 I = 0; I < SlotCount; ++I)
        UGameplayStatics::DeleteGameInSlot(SlotSaveName(I), UserIndex);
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
