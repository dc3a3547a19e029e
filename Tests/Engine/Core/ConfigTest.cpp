/*
 * Tests ini parsing and writing through FConfigFile, then the config cache that keeps such files
 * by name below the saved directory. The cache is a singleton, so its tests point the saved
 * directory at their temporary folder, use Flush(true) to write changes and forget what is loaded,
 * and compare the text on disk. They flush once more before they put the directory back, so that
 * no value from the temporary folder outlives the test.
 */
#include "CoreTestFolder.h"

#include "Core/ConfigCache.h"
#include "Core/FileHelper.h"
#include "Core/Paths.h"

using Config = FCoreTestFolder;

TEST_F(Config, ParsesSectionsKeysAndCommentsWithoutCase)
{
    FConfigFile File;
    // The text mixes CRLF and LF endings, both comment signs, a line without an equals sign and
    // one with an empty key. None of these may disturb the entries around them.
    File.ParseString("; settings\r\n[MorvekAudio]\r\nVoiceOption = 1\r\n\r\n# note\n[/Script/HalvishMorvek.MorvekGameMode]\n"
                     "DefaultScene=\"Void\"\nbFlag=True\nbOff=no\nBroken line\n=nokey\n[morvekaudio]\nvoiceoption=0\n");
    struct FCase { const char* Section; const char* Key; bool bFound; const char* Value; };
    const FCase Cases[] = {
        {"MorvekAudio", "VoiceOption", true, "0"},   // the later duplicate section merges, last value wins
        {"MORVEKAUDIO", "voiceOPTION", true, "0"},
        {"/Script/HalvishMorvek.MorvekGameMode", "DefaultScene", true, "Void"},
        {"MorvekAudio", "DefaultScene", false, ""},
        {"Missing", "VoiceOption", false, ""},
        {"/Script/HalvishMorvek.MorvekGameMode", "Broken line", false, ""},
    };
    for (const FCase& C : Cases)
    {
        // Starting from "kept" shows that a failed lookup leaves the caller's value alone.
        FString Out = "kept";
        EXPECT_EQ(File.GetString(C.Section, C.Key, Out), C.bFound) << C.Section << "/" << C.Key;
        EXPECT_EQ(Out, C.bFound ? C.Value : "kept") << C.Section << "/" << C.Key;
    }
    bool B = false;
    EXPECT_TRUE(File.GetBool("/Script/HalvishMorvek.MorvekGameMode", "bFlag", B));
    EXPECT_TRUE(B);
    EXPECT_TRUE(File.GetBool("/Script/HalvishMorvek.MorvekGameMode", "bOff", B));
    EXPECT_FALSE(B);
    // Comments, quotes and broken lines are gone from the output. Sections and keys keep the
    // spelling and order of their first appearance, so the later voiceoption=0 comes out as
    // VoiceOption=0.
    EXPECT_EQ(File.ToString(), "[MorvekAudio]\nVoiceOption=0\n\n[/Script/HalvishMorvek.MorvekGameMode]\nDefaultScene=Void\nbFlag=True\nbOff=no\n");
}

TEST_F(Config, FileRoundTripAndCacheFlushUnderSaved)
{
    FConfigFile File;
    // A failed read leaves the object usable: the values set next are written normally.
    EXPECT_FALSE(File.Read(At("missing.ini")));
    File.SetInt("MorvekAudio", "VoiceOption", 1);
    // The value holds a space and a second equals sign, which shows that the first one alone
    // splits key from value.
    File.SetString("Other", "Name", "a b=c");
    EXPECT_TRUE(File.IsDirty());
    ASSERT_TRUE(File.Write(At("Config/Test.ini")));
    EXPECT_FALSE(File.IsDirty());
    FConfigFile Again;
    ASSERT_TRUE(Again.Read(At("Config/Test.ini")));
    int32 Voice = -1;
    EXPECT_TRUE(Again.GetInt("MorvekAudio", "VoiceOption", Voice));
    EXPECT_EQ(Voice, 1);
    FString Name;
    EXPECT_TRUE(Again.GetString("Other", "Name", Name));
    EXPECT_EQ(Name, "a b=c");
    Again.SetInt("MorvekAudio", "VoiceOption", 1);   // same value: nothing to write
    EXPECT_FALSE(Again.IsDirty());

    FPaths::SetSavedDir(Root);
    FConfigCache& Cache = FConfigCache::Get();
    // The cache may still hold files loaded under another saved directory. Forgetting them makes
    // the lookup below start from this empty folder.
    Cache.Flush(true);
    EXPECT_EQ(FConfigCache::GetFilePath("GameUserSettings"), Root + "/Config/GameUserSettings.ini");
    EXPECT_FALSE(Cache.GetInt("MorvekAudio", "VoiceOption", Voice, "GameUserSettings"));
    Cache.SetInt("MorvekAudio", "VoiceOption", 1, "GameUserSettings");
    EXPECT_TRUE(Cache.Flush(false, "GameUserSettings"));
    FString Text;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, Root + "/Config/GameUserSettings.ini"));
    EXPECT_EQ(Text, "[MorvekAudio]\nVoiceOption=1\n");
    EXPECT_FALSE(FPaths::FileExists(Root + "/Config/Game.ini"));   // untouched files are not written

    // Forgotten and read back from disk.
    ASSERT_TRUE(FFileHelper::SaveStringToFile("[MorvekAudio]\nVoiceOption=0\n", Root + "/Config/GameUserSettings.ini"));
    Cache.Flush(true);
    EXPECT_TRUE(Cache.GetInt("MorvekAudio", "VoiceOption", Voice, "GameUserSettings"));
    EXPECT_EQ(Voice, 0);
    Cache.Flush(true);
    FPaths::SetSavedDir("");
}

TEST_F(Config, SubFolderKeepsThePlayersFilesUnreadAndUnwritten)
{
    FPaths::SetSavedDir(Root);
    FConfigCache& Cache = FConfigCache::Get();
    Cache.Flush(true);
    const FString Players = Root + "/Config/GameUserSettings.ini";
    ASSERT_TRUE(FFileHelper::SaveStringToFile("[MorvekAudio]\nVoiceOption=1\n", Players));
    int32 Voice = -1;
    // This lookup loads the player's file, so the 7 written next changes a cached copy of it.
    ASSERT_TRUE(Cache.GetInt("MorvekAudio", "VoiceOption", Voice, "GameUserSettings"));
    Cache.SetInt("MorvekAudio", "VoiceOption", 7, "GameUserSettings");   // dirty, then moved: dropped

    Cache.SetSubFolder("MorvekSelfTest");
    EXPECT_EQ(FConfigCache::GetFilePath("GameUserSettings"), Root + "/Config/MorvekSelfTest/GameUserSettings.ini");
    // The key exists in the player's file, yet it is not found: the subfolder does not fall back
    // to the folder above.
    EXPECT_FALSE(Cache.GetInt("MorvekAudio", "VoiceOption", Voice, "GameUserSettings"));
    Cache.SetInt("MorvekAudio", "VoiceOption", 0, "GameUserSettings");
    EXPECT_TRUE(Cache.Flush(true));
    FString Text;
    // The text is read straight from disk. It must still say 1, neither the dropped 7 nor the 0
    // meant for the subfolder.
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, Players));
    EXPECT_EQ(Text, "[MorvekAudio]\nVoiceOption=1\n");
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, Root + "/Config/MorvekSelfTest/GameUserSettings.ini"));
    EXPECT_EQ(Text, "[MorvekAudio]\nVoiceOption=0\n");

    // The subfolder is state of the singleton and would redirect the files of later tests if it
    // stayed set.
    Cache.SetSubFolder("");
    EXPECT_EQ(FConfigCache::GetFilePath("GameUserSettings"), Players);
    Cache.Flush(true);
    FPaths::SetSavedDir("");
}
