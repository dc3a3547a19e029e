// Save games by slot: round trip, missing and broken files, refused slot names.
#include "FrameworkTestTypes.h"
#include "Core/FileHelper.h"
#include "Core/Paths.h"
#include "Core/Strings.h"
#include "Framework/GameplayStatics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace
{
// Exercises the save slot calls of UGameplayStatics against a throwaway directory. SetUp makes a
// fresh temporary folder and points the engine's saved directory at it, so slot paths resolve
// inside it and tests share no files. A test fills a slot either through SaveGameToSlot or by
// writing raw text to the path SlotFile returns, then loads it back. Save objects pass through
// Keep, which remembers them weakly; TearDown marks the live ones as garbage and collects them
// before it deletes the folder.
class SaveGameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char Template[] = "/tmp/morvek_savegame_XXXXXX";
        // mkdtemp overwrites the X characters in place, so Template has to be a writable array
        // rather than a pointer to a literal. The array dies with SetUp, which is why the path is
        // kept in Dir for TearDown.
        Dir = mkdtemp(Template);
        FPaths::SetSavedDir(Dir);
    }
    void TearDown() override
    {
        // Save objects have no outer; free them so every test leaves the object table as it was.
        for (const TWeakObjectPtr<UObject>& O : Made)
            if (UObject* Live = O.Get())
                Live->MarkAsGarbage();
        // Marking alone frees nothing; this collection does, before the next test starts.
        CollectGarbage();
        // The saved directory is static state that outlives the fixture, so it is replaced here
        // instead of still naming the folder deleted on the next line.
        FPaths::SetSavedDir("");
        std::filesystem::remove_all(Dir);
    }
    // Asks the engine for the path instead of building it, so hand-written files land exactly
    // where the loader looks.
    FString SlotFile(const char* Slot) const { return UGameplayStatics::GetSaveGamePath(Slot); }

    // Returns its argument unchanged, so a call can be wrapped in place. Null is accepted: refused
    // loads are passed through as well, and TearDown skips entries whose Get gives null.
    template <class T>
    T* Keep(T* Object)
    {
        Made.emplace_back(Object);
        return Object;
    }

    FString Dir;
    // Weak, so the list neither keeps an object alive nor touches one that has already been
    // collected.
    std::vector<TWeakObjectPtr<UObject>> Made;
};
}

TEST_F(SaveGameTest, RoundTripKeepsClassAndProperties)
{
    // Keep sits inside the Cast, so the object is tracked for cleanup even if it turns out to be
    // of another class.
    auto* Save = Cast<UTestSaveGame>(Keep(UGameplayStatics::CreateSaveGameObject(UTestSaveGame::StaticClass())));
    ASSERT_NE(Save, nullptr);
    Save->Level = 7;
    // The ö lies outside ASCII, so this also checks that multi-byte text survives the file.
    Save->PlayerName = "Mörvek";
    // Both values are exact in binary, so the comparison below does not depend on decimal
    // rounding; harder values are tried in the checked load test.
    Save->Times = {1.5f, 2.25f};
    Save->Counters = {{"deaths", 3}, {"wins", 1}};
    ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(Save, "Slot1", 0));
    EXPECT_TRUE(UGameplayStatics::DoesSaveGameExist("Slot1", 0));
    EXPECT_EQ(SlotFile("Slot1"), FPaths::Combine(FPaths::ProjectSavedDir(), "SaveGames", "Slot1.sav"));
    EXPECT_TRUE(FPaths::FileExists(SlotFile("Slot1")));

    auto* Loaded = Cast<UTestSaveGame>(Keep(UGameplayStatics::LoadGameFromSlot("Slot1", 0)));
    ASSERT_NE(Loaded, nullptr);
    // A load has to build a new object. If it returned Save itself, the comparisons below would
    // prove nothing about the file.
    EXPECT_NE(Loaded, Save);
    EXPECT_EQ(Loaded->Level, 7);
    EXPECT_EQ(Loaded->PlayerName, "Mörvek");
    EXPECT_EQ(Loaded->Times, (std::vector<float>{1.5f, 2.25f}));
    EXPECT_EQ(Loaded->Counters, Save->Counters);

    // Saving again replaces the file; deleting removes it.
    Save->Level = 8;
    ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(Save, "Slot1", 0));
    EXPECT_EQ(Cast<UTestSaveGame>(Keep(UGameplayStatics::LoadGameFromSlot("Slot1", 0)))->Level, 8);
    EXPECT_TRUE(UGameplayStatics::DeleteGameInSlot("Slot1", 0));
    EXPECT_FALSE(UGameplayStatics::DoesSaveGameExist("Slot1", 0));
    // The result tells whether there was a file to delete, so a second delete reports false.
    EXPECT_FALSE(UGameplayStatics::DeleteGameInSlot("Slot1", 0));
}

TEST_F(SaveGameTest, BrokenSlotsReadAsMissing)
{
    EXPECT_EQ(Keep(UGameplayStatics::LoadGameFromSlot("Nothing", 0)), nullptr);
    EXPECT_FALSE(UGameplayStatics::DoesSaveGameExist("Nothing", 0));

    // The rows fail at successive stages: parsing, the top-level shape, finding the class, the
    // kind of class, the presence of Properties, and the type of one property. This load is all or
    // nothing, so a single wrong member rejects the whole file.
    const std::vector<std::pair<const char*, const char*>> Broken = {
        {"not json", "this is not { json"},
        {"empty file", ""},
        {"an array", "[1, 2, 3]"},
        {"unknown class", R"({"SaveGameClass": "UNoSuchSave", "Properties": {"Level": 3}})"},
        {"not a save game class", R"({"SaveGameClass": "ATestActor", "Properties": {}})"},
        {"no properties", R"({"SaveGameClass": "UTestSaveGame"})"},
        {"wrong property type", R"({"SaveGameClass": "UTestSaveGame", "Properties": {"Level": "high"}})"},
    };
    for (const auto& [Name, Text] : Broken)
    {
        SCOPED_TRACE(Name);
        ASSERT_TRUE(FFileHelper::SaveStringToFile(Text, SlotFile("Broken")));
        EXPECT_EQ(Keep(UGameplayStatics::LoadGameFromSlot("Broken", 0)), nullptr);
    }
    // Unknown keys are ignored and missing ones keep their defaults.
    ASSERT_TRUE(FFileHelper::SaveStringToFile(R"({"SaveGameClass": "UTestSaveGame", "Properties": {"Level": 4, "Extra": 1}})",
                                              SlotFile("Partial")));
    auto* Partial = Cast<UTestSaveGame>(Keep(UGameplayStatics::LoadGameFromSlot("Partial", 0)));
    ASSERT_NE(Partial, nullptr);
    EXPECT_EQ(Partial->Level, 4);
    // The file gives no PlayerName, so this is the value the class itself starts with.
    EXPECT_EQ(Partial->PlayerName, "Nobody");
}

TEST_F(SaveGameTest, RefusesSlotNamesThatLeaveTheSaveFolder)
{
    // A valid object, so the refusals in the loop can come from the slot name alone.
    auto* Save = Keep(UGameplayStatics::CreateSaveGameObject(UTestSaveGame::StaticClass()));
    for (const char* Slot : {"", "../escape", "a/b", "a\\b", ".."})
    {
        SCOPED_TRACE(Slot);
        EXPECT_FALSE(UGameplayStatics::SaveGameToSlot(Save, Slot, 0));
        EXPECT_EQ(Keep(UGameplayStatics::LoadGameFromSlot(Slot, 0)), nullptr);
        EXPECT_FALSE(UGameplayStatics::DoesSaveGameExist(Slot, 0));
    }
    // Joined to the SaveGames folder, "../escape" would resolve to escape.sav directly under Dir.
    // The check looks at the disk without going through the engine's path functions.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Dir) / "escape.sav"));
    EXPECT_EQ(UGameplayStatics::CreateSaveGameObject(ATestActor::StaticClass()), nullptr);
    EXPECT_FALSE(UGameplayStatics::SaveGameToSlot(nullptr, "Slot", 0));
}

// The checked load reads what it can, names what it could not, and keeps members it does not know.
TEST_F(SaveGameTest, CheckedLoadReadsMemberByMemberAndKeepsUnknownMembers)
{
    struct FCase
    {
        const char* Name;
        const char* Text;
        ESaveGameLoadStatus Status;
        // Compared as a whole vector, so the order of the names counts too.
        std::vector<FString> WrongMembers;
        // Compared just for rows that yield an object; the 0 in the unreadable rows is a filler.
        int32 Level;
    };
    const FCase Cases[] = {
        {"whole", R"({"SaveGameClass": "UTestSaveGame", "Properties": {"Level": 4}})", ESaveGameLoadStatus::Loaded, {}, 4},
        {"one wrong member",
         R"({"SaveGameClass": "UTestSaveGame", "Properties": {"Level": "high", "PlayerName": "Ada", "Counters": {"a": "x"}}})",
         ESaveGameLoadStatus::Loaded, {"Level", "Counters"}, 1},
        {"truncated", R"({"SaveGameClass": "UTestSaveGame", "Prop)", ESaveGameLoadStatus::Unreadable, {}, 0},
        {"another class", R"({"SaveGameClass": "USaveGame", "Properties": {}})", ESaveGameLoadStatus::Unreadable, {}, 0},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        ASSERT_TRUE(FFileHelper::SaveStringToFile(C.Text, SlotFile("Checked")));
        FSaveGameLoad Load = UGameplayStatics::LoadGameFromSlotChecked("Checked", 0, UTestSaveGame::StaticClass());
        Keep(Load.SaveGame);
        EXPECT_EQ(Load.Status, C.Status);
        EXPECT_EQ(Load.WrongMembers, C.WrongMembers);
        // A file can load and still be damaged: the second row has status Loaded, but its two
        // wrong members make this true. Level then stays at its default of 1.
        EXPECT_EQ(Load.IsDamaged(), C.Status == ESaveGameLoadStatus::Unreadable || !C.WrongMembers.empty());
        if (auto* Save = Cast<UTestSaveGame>(Load.SaveGame))
        {
            EXPECT_EQ(Save->Level, C.Level);
            // Holds for both loaded rows: the first file has no Counters, and in the second the
            // text value spoils the map, so nothing of it is taken.
            EXPECT_TRUE(Save->Counters.empty());
        }
    }
    // A null class sets no requirement on the class in the file. A missing file has its own
    // status, apart from an unreadable one.
    EXPECT_EQ(UGameplayStatics::LoadGameFromSlotChecked("Absent", 0, nullptr).Status, ESaveGameLoadStatus::Missing);

    // Unknown members survive a write; floats are written in their shortest exact form.
    ASSERT_TRUE(FFileHelper::SaveStringToFile(
        R"({"SaveGameClass": "UTestSaveGame", "Properties": {"Level": 2, "Later": {"x": [1, 2]}}})", SlotFile("Keep")));
    auto* Save = Cast<UTestSaveGame>(Keep(UGameplayStatics::LoadGameFromSlotChecked("Keep", 0, nullptr).SaveGame));
    ASSERT_NE(Save, nullptr);
    // 0.8f and 0.1f have no exact binary form, and 1e-7f would vanish if written with six fixed
    // decimals.
    Save->Times = {0.8f, 0.1f, 24077.f, 1e-7f};
    ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(Save, "Keep", 0));
    FString Text;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, SlotFile("Keep")));
    EXPECT_NE(Text.find("\"Later\""), FString::npos) << Text;
    // The comma belongs to the search: it shows that the digits stop after the 8.
    EXPECT_NE(Text.find("0.8,"), FString::npos) << Text;
    EXPECT_EQ(Text.find("0.800000"), FString::npos) << Text;
    auto* Back = Cast<UTestSaveGame>(Keep(UGameplayStatics::LoadGameFromSlot("Keep", 0)));
    ASSERT_NE(Back, nullptr);
    // Exact equality, so the short text must parse back to the very same floats.
    EXPECT_EQ(Back->Times, Save->Times);
}

TEST_F(SaveGameTest, MovingAsideNeverReplacesAnEarlierFile)
{
    EXPECT_EQ(UGameplayStatics::MoveSaveGameAside("Absent", 0), "");
    std::vector<FString> Aside;
    for (const char* Text : {"first", "second", "third"})
    {
        ASSERT_TRUE(FFileHelper::SaveStringToFile(Text, SlotFile("Bad")));
        Aside.push_back(UGameplayStatics::MoveSaveGameAside("Bad", 0));
        ASSERT_FALSE(Aside.back().empty());
        EXPECT_FALSE(FPaths::FileExists(SlotFile("Bad")));
        // Just the start of the new name is pinned; what follows the dash is left open.
        EXPECT_NE(Aside.back().find("Bad.unreadable-"), FString::npos);
        EXPECT_TRUE(Str::EndsWith(Aside.back(), ".sav"));
    }
    const char* Texts[] = {"first", "second", "third"};
    // Read back after all the moves are done, so a later move that overwrote an earlier file would
    // show up as the wrong text.
    for (size_t I = 0; I < Aside.size(); ++I)
    {
        FString Text;
        ASSERT_TRUE(FFileHelper::LoadFileToString(Text, Aside[I]));
        EXPECT_EQ(Text, Texts[I]);
    }
}
