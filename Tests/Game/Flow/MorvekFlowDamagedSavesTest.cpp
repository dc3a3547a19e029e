// Save files the game cannot read in full are never destroyed: each damaged file is either left
// as it was or moved aside intact before anything is written over it, and the log names it.
// (A record read in part is repaired in place at once; see MorvekFlowRepairedSavesTest.)
#include "Support/LogCapture.h"
#include "Support/MorvekFlowTestFixture.h"

#include "Core/FileHelper.h"
#include "Core/Log.h"
#include "Core/Math/RandomStream.h"
#include "Json/Json.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace
{
using FlowDamagedSaves = FMorvekFlowTest;

enum class EDamage
{
    Missing,
    Empty,
    Truncated,
    RandomBytes,
    WrongType,
    NoPermission,
    OtherClass,
    NewerLayout,
    DeepRoot,
    DeepFirstMember,
    HugeNumbers,
    MinusOneCounts,
};

const char* DamageName(EDamage D)
{
    constexpr const char* Names[] = {"missing",       "empty",        "truncated",          "random bytes",
                                     "wrong-typed member", "no read permission", "another class", "newer layout",
                                     "deep root",     "deep first member", "1e308 in every number", "-1 in every count"};
    return Names[int(D)];
}

FString Deep(int32 Levels) { return FString(size_t(Levels), '[') + FString(size_t(Levels), ']'); }

// Every number (only the integers from 0 up, with bCounts, set to -1; all, to 1e308 otherwise).
void ReplaceNumbers(FJsonValue& V, bool bCounts)
{
    if (V.is_number())
    {
        if (!bCounts)
            V = 1e308;
        else if (V.is_number_integer() && V.get<int64>() >= 0)
            V = -1;
    }
    else if (V.is_structured())
        for (FJsonValue& Child : V)
            ReplaceNumbers(Child, bCounts);
}

FString ReadBytes(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return FString(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

FString SlotName(int32 File)   // 0 the profile, 1..3 the slots
{
    return File == 0 ? FString("MorvekProfile") : Printf("MorvekSlot%d", File);
}

fs::path SlotPath(int32 File)
{
    return UGameplayStatics::GetSaveGamePath(SlotName(File));
}

// The files moved aside for one slot name.
std::vector<fs::path> AsideFiles(int32 File)
{
    std::vector<fs::path> Out;
    const fs::path Dir = SlotPath(File).parent_path();
    if (fs::is_directory(Dir))
        for (const auto& E : fs::directory_iterator(Dir))
            if (E.path().filename().string().rfind(SlotName(File) + ".unreadable-", 0) == 0)
                Out.push_back(E.path());
    return Out;
}

// A profile with settings worth keeping and three named records.
void WriteHealthySaves()
{
    UMorvekFlowProfileSave* Profile = NewObject<UMorvekFlowProfileSave>();
    Profile->bSeededFirstRun = true;
    Profile->MusicVolume = 0.3f;
    Profile->KeyBindings["IA_Parry:F"] = "G";
    ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(Profile, "MorvekProfile", 0));
    Profile->MarkAsGarbage();
    const char* Names[] = {"ONE", "TWO", "THREE"};
    for (int32 I = 0; I < 3; ++I)
    {
        UMorvekFlowSlotSave* Record = NewObject<UMorvekFlowSlotSave>();
        Record->RecordName = Names[I];
        Record->FurthestScene = "Intro";
        Record->Deaths = 5 + I;
        ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(Record, SlotName(I + 1), 0));
        Record->MarkAsGarbage();
    }
}

// Damages one file in place; the bytes the player's file holds afterwards.
FString Damage(int32 File, EDamage D)
{
    const fs::path Path = SlotPath(File);
    const FString Healthy = ReadBytes(Path);
    FJsonValue Json;
    EXPECT_TRUE(FJson::Parse(Healthy, Json));
    FString Text;
    switch (D)
    {
    case EDamage::Missing: fs::remove(Path); return FString();
    case EDamage::Empty: break;
    case EDamage::Truncated: Text = Healthy.substr(0, Healthy.size() / 2); break;
    case EDamage::RandomBytes:
    {
        FRandomStream Stream(File + 7);
        for (int32 I = 0; I < 300; ++I)
            Text += char(Stream.GetUnsignedInt() & 0xFF);
        break;
    }
    case EDamage::WrongType:
        Json["Properties"][File == 0 ? "MasterVolume" : "Deaths"] = File == 0 ? "loud" : "twelve";
        Text = FJson::Write(Json, true);
        break;
    case EDamage::NoPermission: Text = Healthy; break;
    case EDamage::OtherClass:
        Json["SaveGameClass"] = File == 0 ? "UMorvekFlowSlotSave" : "UMorvekFlowProfileSave";
        Text = FJson::Write(Json, true);
        break;
    case EDamage::NewerLayout:
        Json["Properties"]["SchemaVersion"] = File == 0 ? 3 : 2;
        Json["Properties"]["FutureField"] = FJsonValue::object({{"Depth", 4}});
        Text = FJson::Write(Json, true);
        break;
    case EDamage::DeepRoot: Text = Deep(100000); break;
    case EDamage::DeepFirstMember:
    {
        // Its first member nested past any limit, the file's other members after it.
        const FString First = Json.begin().key();
        Json.erase(First);
        Text = "{\"" + First + "\": " + Deep(100000) + ", " + FJson::Write(Json).substr(1);
        break;
    }
    case EDamage::HugeNumbers:
    case EDamage::MinusOneCounts:
        ReplaceNumbers(Json, D == EDamage::MinusOneCounts);
        Text = FJson::Write(Json, true);
        break;
    }
    EXPECT_TRUE(FFileHelper::SaveStringToFile(Text, Path.string()));
    if (D == EDamage::NoPermission)
        fs::permissions(Path, fs::perms::none);
    return Text;
}

// A permission-less file is still readable to the superuser, and then it is simply read.
bool IsReadable(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return In.good();
}
}

TEST_F(FlowDamagedSaves, EveryDamagedFileIsKeptOrMovedAsideIntact)
{
    const EDamage Damages[] = {EDamage::Missing,     EDamage::Empty,       EDamage::Truncated,   EDamage::RandomBytes,
                               EDamage::WrongType,   EDamage::NoPermission, EDamage::OtherClass,  EDamage::NewerLayout,
                               EDamage::DeepRoot,    EDamage::DeepFirstMember, EDamage::HugeNumbers, EDamage::MinusOneCounts};
    for (int32 File = 0; File < 4; ++File)
        for (EDamage D : Damages)
        {
            SCOPED_TRACE(SlotName(File) + ", " + DamageName(D));
            fs::remove_all(fs::path(Root) / "SaveGames");
            WriteHealthySaves();
            const FString Original = Damage(File, D);
            const bool bReadAnyway = D == EDamage::NoPermission && IsReadable(SlotPath(File));
            // Counts of -1 are out of range: read as their defaults, the original kept aside.
            const bool bDamaged = D != EDamage::Missing && D != EDamage::NewerLayout && !bReadAnyway;

            FLogCapture Log;
            Start();
            // The readable part of a half-read file is used.
            if (D == EDamage::WrongType && File == 0)
            {
                EXPECT_FLOAT_EQ(Flow->GetAudioVolume(0), 0.3f);
                EXPECT_EQ(Flow->GetBinding("IA_Parry:F", FKey("F")), FKey("G"));
                EXPECT_FLOAT_EQ(Flow->GetMasterVolume(), 0.8f);
            }
            if (D == EDamage::MinusOneCounts && File > 0)
            {
                ASSERT_NE(Flow->GetSlot(File - 1), nullptr);
                EXPECT_EQ(Flow->GetSlot(File - 1)->Deaths, 0);
            }
            if (D == EDamage::WrongType && File > 0)
            {
                ASSERT_NE(Flow->GetSlot(File - 1), nullptr);
                EXPECT_EQ(Flow->GetSlot(File - 1)->Deaths, 0);
            }
            // One setting change, written 0.6 s later; then the damaged slot (or slot 1) is played,
            // so its record is written by the transition.
            Flow->SetMasterVolume(0.5f);
            Step(80);
            EXPECT_FLOAT_EQ(Flow->GetMasterVolume(), 0.5f);
            Flow->PlaySlot(File > 0 ? File - 1 : 0);
            SettleTravel();
            Stop();

            const std::vector<fs::path> Aside = AsideFiles(File);
            if (bDamaged)
            {
                ASSERT_EQ(Aside.size(), 1u);
                fs::permissions(Aside[0], fs::perms::owner_read | fs::perms::owner_write);
                EXPECT_EQ(ReadBytes(Aside[0]), Original);
                EXPECT_TRUE(Log.Mentions(SlotName(File) + ".sav"));
                EXPECT_TRUE(Log.Mentions(Aside[0].filename().string()));
            }
            else
            {
                EXPECT_TRUE(Aside.empty());
            }
            if (D == EDamage::NewerLayout)
            {
                EXPECT_EQ(ReadBytes(SlotPath(File)), Original);   // never written back
                EXPECT_TRUE(Log.Mentions(SlotName(File) + ".sav"));
            }

            // Whatever else was on disk is still the player's.
            if (File != 0)
            {
                UMorvekFlowProfileSave* Profile = LoadSave<UMorvekFlowProfileSave>("MorvekProfile");
                ASSERT_NE(Profile, nullptr);
                EXPECT_FLOAT_EQ(Profile->MusicVolume, 0.3f);
                EXPECT_FLOAT_EQ(Profile->MasterVolume, 0.5f);
                EXPECT_EQ(Profile->KeyBindings["IA_Parry:F"], "G");
                Profile->MarkAsGarbage();
            }
            const char* Names[] = {"ONE", "TWO", "THREE"};
            for (int32 Slot = 1; Slot <= 3; ++Slot)
            {
                if (Slot == File)
                    continue;
                UMorvekFlowSlotSave* Record = LoadSave<UMorvekFlowSlotSave>(SlotName(Slot));
                ASSERT_NE(Record, nullptr) << Slot;
                EXPECT_EQ(Record->RecordName, Names[Slot - 1]);
                Record->MarkAsGarbage();
            }
        }
}

// A write cut off by a kill leaves its temporary file beside the saves or the settings: the next
// start removes it, says so, and touches nothing else.
TEST_F(FlowDamagedSaves, LeftoverTemporaryFilesGoAtStartAndNothingElseChanges)
{
    WriteHealthySaves();
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0)
        ::_exit(0);
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    const fs::path Saves = SlotPath(0).parent_path();
    const fs::path Config = fs::path(Root) / "Config";
    fs::create_directories(Config);
    const std::vector<fs::path> Leftovers = {Saves / Printf("MorvekSlot1.sav.tmp%d_0", int(Child)),
                                             Saves / Printf("MorvekProfile.sav.tmp%d_3", int(Child)),
                                             Config / Printf("GameUserSettings.ini.tmp%d_1", int(Child))};
    for (const fs::path& P : Leftovers)
        ASSERT_TRUE(FFileHelper::SaveStringToFile("{\"cut\": ", P.string()));
    ASSERT_TRUE(FFileHelper::SaveStringToFile("mine", (Saves / "notes.tmp").string()));
    std::map<fs::path, FString> Before;
    for (const auto& E : fs::directory_iterator(Saves))
        if (E.path().extension() == ".sav" && E.path().filename().string().rfind("MorvekSlot", 0) == 0)
            Before[E.path()] = ReadBytes(E.path());   // no slot is played, so none is written
    ASSERT_EQ(Before.size(), 3u);

    std::vector<FString> Lines;
    MorvekLog::SetSink([&](const FLogCategory&, ELogVerbosity, const FString& Message) { Lines.push_back(Message); });
    Start();
    MorvekLog::SetSink({});
    Stop();
    for (const fs::path& P : Leftovers)
    {
        EXPECT_FALSE(fs::exists(P)) << P;
        EXPECT_TRUE(std::any_of(Lines.begin(), Lines.end(), [&](const FString& L) { return L.find(P.string()) != FString::npos; }))
            << "no line names " << P;
    }
    EXPECT_EQ(ReadBytes(Saves / "notes.tmp"), "mine");
    EXPECT_TRUE(fs::exists(SlotPath(0)));
    for (const auto& [Path, Bytes] : Before)
        EXPECT_EQ(ReadBytes(Path), Bytes) << Path;
}

// The first start with both the profile and slot 1 unreadable keeps the player's slot 1 aside
// and still shows the seeded record.
TEST_F(FlowDamagedSaves, UnreadableProfileAndSlotOneKeepTheSlotAndSeed)
{
    WriteHealthySaves();
    const FString Slot1 = Damage(1, EDamage::Truncated);
    Damage(0, EDamage::RandomBytes);
    Start();
    ASSERT_NE(Flow->GetSlot(0), nullptr);
    EXPECT_EQ(Flow->GetSlot(0)->RecordName, "ORVALA IV");
    Stop();
    const std::vector<fs::path> Aside = AsideFiles(1);
    ASSERT_EQ(Aside.size(), 1u);
    EXPECT_EQ(ReadBytes(Aside[0]), Slot1);
    UMorvekFlowSlotSave* Seed = LoadSave<UMorvekFlowSlotSave>("MorvekSlot1");
    ASSERT_NE(Seed, nullptr);
    EXPECT_EQ(Seed->RecordName, "ORVALA IV");
    Seed->MarkAsGarbage();
    EXPECT_EQ(AsideFiles(0).size(), 1u);

    // A second damaged file of the same name never replaces the first one moved aside.
    Damage(1, EDamage::Empty);
    Damage(0, EDamage::Empty);
    Start();
    Stop();
    EXPECT_EQ(AsideFiles(1).size(), 2u);
    EXPECT_EQ(AsideFiles(0).size(), 2u);
}

TEST_F(FlowDamagedSaves, NumbersOutOfRangeTakeDefaultsUnknownMembersKeptAndFloatsWrittenShort)
{
    WriteHealthySaves();
    FJsonValue Json;
    ASSERT_TRUE(FJson::Parse(ReadBytes(SlotPath(0)), Json));
    Json["Properties"]["MasterVolume"] = 5.0;
    Json["Properties"]["MouseSensitivity"] = 0.01;
    Json["Properties"]["BossBarStyle"] = 9;
    Json["Properties"]["HandNote"] = "keep me";
    const FString Original = FJson::Write(Json, true);
    ASSERT_TRUE(FFileHelper::SaveStringToFile(Original, SlotPath(0).string()));

    Start();
    EXPECT_FLOAT_EQ(Flow->GetMasterVolume(), 0.8f);
    EXPECT_FLOAT_EQ(Flow->GetMouseSensitivity(), 1.f);
    EXPECT_EQ(Flow->Profile->BossBarStyle, 0);
    Flow->SetAudioVolume(1, 0.7f);
    Flow->SaveProfile();
    Stop();

    ASSERT_EQ(AsideFiles(0).size(), 1u);
    EXPECT_EQ(ReadBytes(AsideFiles(0)[0]), Original);
    const FString Text = ReadBytes(SlotPath(0));
    EXPECT_NE(Text.find("\"HandNote\": \"keep me\""), FString::npos) << Text;
    EXPECT_NE(Text.find("\"EffectsVolume\": 0.7,"), FString::npos) << Text;
    EXPECT_NE(Text.find("\"MusicVolume\": 0.3,"), FString::npos) << Text;
}

// Settings and slot writes cut off at random moments leave only whole files behind: each one
// readable, or the damaged one moved aside intact.
TEST_F(FlowDamagedSaves, KilledWritersLeaveNoHalfWrittenFile)
{
    WriteHealthySaves();
    const FString Damaged = Damage(3, EDamage::Truncated);
    Start();
    FRandomStream Stream(11);
    for (int32 Round = 0; Round < 40; ++Round)
    {
        // Slot 3 is damaged again for every writer, so each one starts by moving it aside.
        ASSERT_TRUE(FFileHelper::SaveStringToFile(Damaged, SlotPath(3).string()));
        const pid_t Child = ::fork();
        ASSERT_GE(Child, 0);
        if (Child == 0)
        {
            Flow->PlaySlot(2);   // makes slot 3's record; the damaged file goes aside at its first write
            for (int32 I = 0; I < 100000; ++I)
            {
                Flow->SetAudioVolume(I % 3, float(I % 10) / 10.f);
                Flow->SaveProfile();
                for (int32 Slot = 0; Slot < 3; ++Slot)
                    if (UMorvekFlowSlotSave* Record = Flow->GetSlot(Slot))
                    {
                        Record->Deaths = I;
                        Flow->SaveSlot(Slot);
                    }
            }
            ::_exit(0);
        }
        ::usleep(useconds_t(2000 + Stream.RandRange(0, 40000)));
        ::kill(Child, SIGKILL);
        int Status = 0;
        ::waitpid(Child, &Status, 0);
    }
    Stop();

    const fs::path Dir = SlotPath(0).parent_path();
    int32 Whole = 0, Aside = 0;
    for (const auto& E : fs::directory_iterator(Dir))
    {
        const FString Name = E.path().filename().string();
        if (E.path().extension() != ".sav")
            continue;   // a temporary file cut off before its rename never had the file's name
        SCOPED_TRACE(Name);
        if (Name.find(".unreadable-") != FString::npos || (Name == "MorvekSlot3.sav" && ReadBytes(E.path()) == Damaged))
        {
            EXPECT_EQ(Name.rfind("MorvekSlot3.", 0), 0u);   // the damaged file, moved aside or not reached yet
            EXPECT_EQ(ReadBytes(E.path()), Damaged);
            ++Aside;
            continue;
        }
        FSaveGameLoad Load = UGameplayStatics::LoadGameFromSlotChecked(E.path().stem().string(), 0, nullptr);
        EXPECT_EQ(Load.Status, ESaveGameLoadStatus::Loaded);
        EXPECT_TRUE(Load.WrongMembers.empty());
        if (Load.SaveGame)
            Load.SaveGame->MarkAsGarbage();
        ++Whole;
    }
    EXPECT_GE(Whole, 3);
    EXPECT_GE(Aside, 2);   // at least one writer got as far as moving it aside
}
