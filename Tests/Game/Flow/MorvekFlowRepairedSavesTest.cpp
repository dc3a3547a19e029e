// A slot or profile with one member the game cannot use keeps everything else: the broken member
// takes its default with a warning naming the file and the member, the original is kept aside once
// and the repaired file is in its place as soon as the start is over.
#include "Support/LogCapture.h"
#include "Support/MorvekFlowTestFixture.h"

#include "Core/FileHelper.h"
#include "Json/Json.h"
#include "Json/JsonObjectConverter.h"

#include <fstream>

namespace fs = std::filesystem;

namespace
{
using FlowRepairedSaves = FMorvekFlowTest;

FString ReadBytes(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return FString(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

std::vector<fs::path> AsideFiles(const FString& SlotName)
{
    std::vector<fs::path> Out;
    const fs::path Dir = fs::path(UGameplayStatics::GetSaveGamePath(SlotName)).parent_path();
    for (const auto& E : fs::directory_iterator(Dir))
        if (E.path().filename().string().rfind(SlotName + ".unreadable-", 0) == 0)
            Out.push_back(E.path());
    return Out;
}

// Every member away from its default (and in range), so a member lost shows.
void WriteHealthySaves()
{
    UMorvekFlowProfileSave* P = NewObject<UMorvekFlowProfileSave>();
    P->bSeededFirstRun = true;
    P->MasterVolume = 0.5f;
    P->bDreamVignette = false;
    P->bReducedEffects = true;
    P->bScreenShake = false;
    P->bPixelFilterOnWebArt = true;
    P->bVoices = false;
    P->bQuietWhenTalking = true;
    P->bSubtitleDialogue = false;
    P->bArrowKeyLook = true;
    P->MusicVolume = 0.3f;
    P->EffectsVolume = 0.4f;
    P->VoiceVolume = 0.2f;
    P->MenuKeys = 1;
    P->BossBarStyle = 2;
    P->KeyBindings["IA_Parry:F"] = "G";
    P->MovementProfile = 0;
    P->MouseSensitivity = 2.5f;
    P->LastSlot = 0;
    ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(P, "MorvekProfile", 0));
    P->MarkAsGarbage();
    UMorvekFlowSlotSave* R = NewObject<UMorvekFlowSlotSave>();
    R->RecordName = "MY OWN HERO";
    R->FurthestScene = "Boss";
    R->PlaySeconds = 5000.f;
    R->Deaths = 12;
    R->bPreexisting = true;
    R->bCleared = true;
    ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(R, "MorvekSlot1", 0));
    R->MarkAsGarbage();
}

FJsonValue ReadProperties(const FString& SlotName)
{
    FJsonValue Root;
    EXPECT_TRUE(FJson::Parse(ReadBytes(UGameplayStatics::GetSaveGamePath(SlotName)), Root));
    return Root.is_object() && Root.contains("Properties") ? Root["Properties"] : FJsonValue::object();
}

struct FCase
{
    FString SlotName;
    FString Member;
    FJsonValue Value;
};

// Each member of the wrong type in turn, then the numbers out of range or past their type.
std::vector<FCase> Cases()
{
    std::vector<FCase> Out;
    WriteHealthySaves();
    for (const char* Slot : {"MorvekProfile", "MorvekSlot1"})
    {
        const FJsonValue Healthy = ReadProperties(Slot);
        for (auto M = Healthy.begin(); M != Healthy.end(); ++M)
            Out.push_back({Slot, M.key(), M.key() == "KeyBindings" ? FJsonValue::array({1, 2}) : FJsonValue::object({{"no", 1}})});
    }
    const std::pair<const char*, FJsonValue> Profile[] = {
        {"MasterVolume", -1.0},  {"MusicVolume", 5.0},   {"EffectsVolume", 1e308}, {"VoiceVolume", -0.5},
        {"MenuKeys", 9},         {"BossBarStyle", -3},   {"MovementProfile", 1e308}, {"MouseSensitivity", 0.01},
        {"LastSlot", 3},         {"SchemaVersion", 1e308},
    };
    for (const auto& [Member, Value] : Profile)
        Out.push_back({"MorvekProfile", Member, Value});
    const std::pair<const char*, FJsonValue> Slot[] = {
        {"Deaths", -1}, {"Deaths", 1e308}, {"PlaySeconds", -5.0}, {"PlaySeconds", 1e308}, {"FurthestScene", FJsonValue::array()},
    };
    for (const auto& [Member, Value] : Slot)
        Out.push_back({"MorvekSlot1", Member, Value});
    return Out;
}

// The members of a loaded record as JSON (what it would write).
FJsonValue MembersOf(const UObject* Object) { return FJsonObjectConverter::UObjectToJsonObject(Object); }
}

TEST_F(FlowRepairedSaves, OneBrokenMemberCostsOnlyThatMember)
{
    for (const FCase& C : Cases())
    {
        SCOPED_TRACE(C.SlotName + "." + C.Member + " = " + FJson::Write(C.Value));
        fs::remove_all(fs::path(Root) / "SaveGames");
        WriteHealthySaves();
        const FJsonValue Healthy = ReadProperties(C.SlotName);
        const fs::path Path = UGameplayStatics::GetSaveGamePath(C.SlotName);
        FJsonValue Broken;
        ASSERT_TRUE(FJson::Parse(ReadBytes(Path), Broken));
        Broken["Properties"][C.Member] = C.Value;
        const FString Original = FJson::Write(Broken, true);
        ASSERT_TRUE(FFileHelper::SaveStringToFile(Original, Path.string()));
        const bool bProfile = C.SlotName == "MorvekProfile";
        const UObject* Defaults = bProfile ? UMorvekFlowProfileSave::StaticClass()->GetDefaultObject()
                                           : UMorvekFlowSlotSave::StaticClass()->GetDefaultObject();
        // A profile that lost its seeded flag is seeded again, which sets it and keeps slot 1.
        const FJsonValue Expected = C.Member == "bSeededFirstRun" ? FJsonValue(true) : MembersOf(Defaults)[C.Member];

        {
            FLogCapture Log;
            Start();
            const FJsonValue Read = MembersOf(bProfile ? static_cast<UObject*>(Flow->Profile) : Flow->GetSlot(0));
            for (auto It = Healthy.begin(); It != Healthy.end(); ++It)
                EXPECT_EQ(Read[It.key()], It.key() == C.Member ? Expected : It.value()) << It.key();
            int32 Naming = 0;
            for (const FString& W : Log.Warnings)
                Naming += W.find(C.SlotName + ".sav") != FString::npos && W.find("\"" + C.Member + "\"") != FString::npos;
            EXPECT_EQ(Naming, 1) << "one warning names the file and the member";
            Stop();
        }

        // The original kept aside, the repaired file in place when the start is over.
        std::vector<fs::path> Aside = AsideFiles(C.SlotName);
        ASSERT_EQ(Aside.size(), 1u);
        EXPECT_EQ(ReadBytes(Aside[0]), Original);
        FSaveGameLoad Load = UGameplayStatics::LoadGameFromSlotChecked(C.SlotName, 0, nullptr);
        ASSERT_EQ(Load.Status, ESaveGameLoadStatus::Loaded);
        EXPECT_TRUE(Load.WrongMembers.empty());
        if (Load.SaveGame)
        {
            EXPECT_EQ(MembersOf(Load.SaveGame)[C.Member], Expected);
            Load.SaveGame->MarkAsGarbage();
        }

        // The next start reads it clean and keeps no second copy; Continue plays the record's own
        // scene and the bindings hold.
        {
            FLogCapture Log;
            Start();
            EXPECT_FALSE(Log.Mentions(C.SlotName + ".sav"));
        }
        EXPECT_EQ(Flow->GetBinding("IA_Parry:F", FKey("F")), FKey(C.Member == "KeyBindings" ? "F" : "G"));
        Flow->PlaySlot(0);
        SettleTravel();
        EXPECT_EQ(Flow->GetCurrentScene(), FName(C.Member == "FurthestScene" ? "Intro" : "Boss"));
        Stop();
        EXPECT_EQ(AsideFiles(C.SlotName).size(), 1u);
    }
}

// A file that yields no record at all (not JSON, another class, too deep) is still set aside whole.
TEST_F(FlowRepairedSaves, AFileWithNoRecordIsSetAsideWhole)
{
    const FString Texts[] = {"not json", R"({"SaveGameClass": "UMorvekFlowProfileSave", "Properties": {}})",
                             "{\"SaveGameClass\": \"UMorvekFlowSlotSave\", \"Properties\": " + FString(600, '[') + FString(600, ']') + "}"};
    for (const FString& Text : Texts)
    {
        SCOPED_TRACE(Text.substr(0, 60));
        fs::remove_all(fs::path(Root) / "SaveGames");
        WriteHealthySaves();
        ASSERT_TRUE(FFileHelper::SaveStringToFile(Text, UGameplayStatics::GetSaveGamePath("MorvekSlot1")));
        Start();
        Stop();
        const std::vector<fs::path> Aside = AsideFiles("MorvekSlot1");
        ASSERT_EQ(Aside.size(), 1u);
        EXPECT_EQ(ReadBytes(Aside[0]), Text);
        UMorvekFlowProfileSave* Profile = LoadSave<UMorvekFlowProfileSave>("MorvekProfile");
        ASSERT_NE(Profile, nullptr);
        EXPECT_FLOAT_EQ(Profile->MusicVolume, 0.3f);
        Profile->MarkAsGarbage();
    }
}
