/*
 * Tests file access on a real disk folder: whole-file loading and saving, text encodings, removal
 * of leftover temporary files, directory operations, listing and wildcards, and last the date
 * format used for time stamps. Tests that need exact bytes on disk write them with a plain stream;
 * the others go through FFileHelper. Where a save must leave nothing extra behind, the tests count
 * the entries of the folder. All paths lie below the fixture's Root, so tests share no files.
 */
#include "CoreTestFolder.h"

#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Paths.h"

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Goes around FFileHelper so that the input does not depend on the code being tested. Binary mode
// keeps line endings and zero bytes as given.
void WriteRaw(const FString& Path, const FString& Bytes)
{
    std::ofstream Out(Path, std::ios::binary);
    Out << Bytes;
}

// Counts files and folders directly inside Dir, so a stray temporary file shows up as one entry
// too many.
size_t CountEntries(const FString& Dir)
{
    size_t N = 0;
    for ([[maybe_unused]] const auto& E : std::filesystem::directory_iterator(Dir))
        ++N;
    return N;
}
}

using FileHelper = FCoreTestFolder;
using FileManager = FCoreTestFolder;

TEST_F(FileHelper, SaveMakesFoldersReplacesAtomicallyAndLeavesNoTemporary)
{
    // Neither Saved nor Config exists yet, so the first save has to create both.
    const FString Path = At("Saved/Config/GameUserSettings.ini");
    ASSERT_TRUE(FFileHelper::SaveStringToFile("first", Path));
    // The second save replaces the first text completely. The CR LF comes back unchanged, so
    // neither saving nor loading a string translates line endings.
    ASSERT_TRUE(FFileHelper::SaveStringToFile("Ärger\r\nsecond", Path));
    FString Text;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, Path));
    EXPECT_EQ(Text, "Ärger\r\nsecond");
    EXPECT_EQ(CountEntries(At("Saved/Config")), 1u);

    std::vector<uint8> Bytes;
    ASSERT_TRUE(FFileHelper::LoadFileToArray(Bytes, Path));
    EXPECT_EQ(Bytes.size(), Text.size());   // no byte-order mark written
    // 0xC3 is the first UTF-8 byte of the capital A with dots. A byte-order mark would put 0xEF
    // here.
    EXPECT_EQ(Bytes[0], 0xC3);

    // Zero, line feed and carriage return bytes would be damaged by any treatment as text.
    const std::vector<uint8> Binary = {0, 255, 10, 13, 0};
    ASSERT_TRUE(FFileHelper::SaveArrayToFile(Binary, At("bin/data.bin")));
    ASSERT_TRUE(FFileHelper::LoadFileToArray(Bytes, At("bin/data.bin")));
    EXPECT_EQ(Bytes, Binary);

    // A folder where the file should go: the write fails and the folder survives.
    std::filesystem::create_directories(At("blocked.txt"));
    EXPECT_FALSE(FFileHelper::SaveStringToFile("x", At("blocked.txt")));
    EXPECT_TRUE(FPaths::DirectoryExists(At("blocked.txt")));
    EXPECT_EQ(CountEntries(Root), 3u);   // Saved, bin, blocked.txt: no temporary left behind

    EXPECT_FALSE(FFileHelper::LoadFileToString(Text, At("missing.txt")));
    // Loading a folder fails just as loading a missing file does.
    EXPECT_FALSE(FFileHelper::LoadFileToString(Text, Root));
}

// A writer killed between its temporary file and the rename leaves "<name>.tmp<pid>_<n>": only
// those of dead writers go, nothing else in the folder, nothing below it.
TEST_F(FileHelper, LeftoverTemporariesOfDeadWritersAreRemovedAndNothingElse)
{
    // The child gives the test a process id that was real and has ended. It leaves through _exit,
    // which skips the exit handlers and stream flushing inherited from the test process.
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0)
        ::_exit(0);
    // Waiting also collects the child. Until then its id stays in use, and the process could still
    // be taken for a running one.
    int Status = 0;
    ::waitpid(Child, &Status, 0);   // a process id that no longer runs
    const FString Dead = std::to_string(int(Child));
    // The parent process serves as a running writer other than this one.
    const FString Alive = std::to_string(int(::getppid()));

    // The number after the underscore may have one digit or several.
    const std::vector<FString> Removed = {"MorvekSlot1.sav.tmp" + Dead + "_0", "MorvekProfile.sav.tmp" + Dead + "_17"};
    // These names come close to the pattern, but each misses in one point: no temporary suffix, a
    // running writer, no process id, no underscore part, a letter for the number, or no file name
    // before ".tmp".
    const std::vector<FString> Kept = {"MorvekSlot1.sav",
                                       "MorvekSlot1.unreadable-20261227-101010.sav",
                                       "MorvekSlot2.sav.tmp" + Alive + "_3",   // a writer that still runs
                                       "notes.tmp",
                                       "MorvekSlot3.sav.tmp" + Dead,
                                       "MorvekSlot3.sav.tmp" + Dead + "_x",
                                       ".tmp" + Dead + "_1"};
    for (const FString& Name : Removed)
        WriteRaw(At(Name), "half");
    for (const FString& Name : Kept)
        WriteRaw(At(Name), "keep " + Name);
    std::filesystem::create_directories(At("Below"));
    // This name fits the pattern and belongs to a dead writer. It survives because the removal
    // does not go into subfolders.
    WriteRaw(At("Below/MorvekSlot1.sav.tmp" + Dead + "_0"), "below");

    EXPECT_EQ(FFileHelper::RemoveLeftoverTemporaryFiles(Root), 2);
    for (const FString& Name : Removed)
        EXPECT_FALSE(std::filesystem::exists(At(Name))) << Name;
    for (const FString& Name : Kept)
    {
        // Comparing the content shows that the kept files were left unchanged and not just left in
        // place.
        FString Text;
        ASSERT_TRUE(FFileHelper::LoadFileToString(Text, At(Name))) << Name;
        EXPECT_EQ(Text, "keep " + Name);
    }
    EXPECT_TRUE(std::filesystem::exists(At("Below/MorvekSlot1.sav.tmp" + Dead + "_0")));
    // A second pass finds nothing more, and a missing folder counts as 0.
    EXPECT_EQ(FFileHelper::RemoveLeftoverTemporaryFiles(Root), 0);
    EXPECT_EQ(FFileHelper::RemoveLeftoverTemporaryFiles(At("missing")), 0);

    // A write's own temporary name has the pattern the removal looks for.
    int32 Pid = 0;
    // Pid must come back as the number between ".tmp" and the underscore, here this process's own
    // id.
    EXPECT_TRUE(FFileHelper::IsTemporaryFileName("MorvekSlot1.sav.tmp" + std::to_string(int(::getpid())) + "_4", Pid));
    EXPECT_EQ(Pid, int32(::getpid()));
}

TEST_F(FileHelper, LinesAndEncodings)
{
    struct FCase { const char* Name; FString Bytes; std::vector<FString> Lines; };
    // A closing line ending does not start another line: "a\nb\n" has two lines, a lone "\n" has
    // one blank line and an empty file has none. The UTF-16 texts contain zero bytes, so their
    // length is passed along. In the last one the pair D83D DE00 joins into U+1F600, which is F0
    // 9F 98 80 in UTF-8.
    const FCase Cases[] = {
        {"lf", "a\nb\n", {"a", "b"}},
        {"crlf", "a\r\n\r\nb", {"a", "", "b"}},
        {"cr", "a\rb\r", {"a", "b"}},
        {"empty", "", {}},
        {"blank", "\n", {""}},
        {"utf8bom", "\xEF\xBB\xBFTeam: x\n", {"Team: x"}},
        {"utf16le", FString("\xFF\xFE" "A\0\xC4\0\n\0B\0", 10), {"A\xC3\x84", "B"}},
        {"utf16be", FString("\xFE\xFF\0A\xD8\x3D\xDE\x00", 8), {"A\xF0\x9F\x98\x80"}},
    };
    for (const FCase& C : Cases)
    {
        WriteRaw(At(C.Name), C.Bytes);
        // The stale entry must vanish, even for the empty file, which shows that loading replaces
        // the array and does not append to it.
        std::vector<FString> Lines = {"stale"};
        ASSERT_TRUE(FFileHelper::LoadFileToStringArray(Lines, At(C.Name))) << C.Name;
        EXPECT_EQ(Lines, C.Lines) << C.Name;
    }

    // Saving ends the last line with a line feed too, so three entries give three of them.
    ASSERT_TRUE(FFileHelper::SaveStringArrayToFile({"one", "", "three"}, At("out.txt")));
    FString Text;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, At("out.txt")));
    EXPECT_EQ(Text, "one\n\nthree\n");
}

TEST_F(FileManager, TreesSizesAndTimeStamps)
{
    IFileManager& FM = IFileManager::Get();
    // Without the second argument missing parents are not created and the call fails. With it the
    // whole chain is made.
    EXPECT_FALSE(FM.MakeDirectory(At("a/b/c")));
    EXPECT_TRUE(FM.MakeDirectory(At("a/b/c"), true));
    EXPECT_TRUE(FM.MakeDirectory(At("a/b/c"), true));   // already there
    ASSERT_TRUE(FFileHelper::SaveStringToFile("12345", At("a/b/c/f.txt")));
    // A folder and a missing path both give -1, which cannot be confused with the 0 of an empty
    // file.
    EXPECT_EQ(FM.FileSize(At("a/b/c/f.txt")), 5);
    EXPECT_EQ(FM.FileSize(At("a/b/c")), -1);
    EXPECT_EQ(FM.FileSize(At("nope")), -1);

    EXPECT_FALSE(FM.DeleteDirectory(At("a")));            // not empty without bTree
    EXPECT_TRUE(FPaths::DirectoryExists(At("a/b/c")));
    // Deleting a folder that is not there counts as success, unless the second argument is true.
    EXPECT_TRUE(FM.DeleteDirectory(At("nope")));
    EXPECT_FALSE(FM.DeleteDirectory(At("nope"), true));
    // The destination comes first, then the source. The folder "moved" does not exist before this
    // and is created by the move.
    EXPECT_TRUE(FM.Move(At("moved/f.txt"), At("a/b/c/f.txt")));
    EXPECT_FALSE(FPaths::FileExists(At("a/b/c/f.txt")));
    // The file has moved away, but "a" still contains b/c, so the third argument is needed to
    // remove the whole tree.
    EXPECT_TRUE(FM.DeleteDirectory(At("a"), true, true));
    EXPECT_FALSE(FPaths::DirectoryExists(At("a")));
    EXPECT_TRUE(FM.Delete(At("moved/f.txt")));
    EXPECT_FALSE(FM.Delete(At("moved/f.txt")));
    EXPECT_FALSE(FM.Delete(At("moved")));                  // a folder is not a file

    // A missing file has no time stamp and gives the smallest date.
    EXPECT_EQ(FM.GetTimeStamp(At("missing")), FDateTime::MinValue());
    ASSERT_TRUE(FFileHelper::SaveStringToFile("v1", At("tuning.json")));
    const FDateTime First = FM.GetTimeStamp(At("tuning.json"));
    EXPECT_GT(First, FDateTime::MinValue());
    // Setting the file time back by 10 s gives a known difference without waiting. It also makes
    // sure that the save of "v2" gets a stamp unlike Older, however coarse the file clock is.
    std::filesystem::last_write_time(At("tuning.json"), std::filesystem::last_write_time(At("tuning.json")) - std::chrono::seconds(10));
    const FDateTime Older = FM.GetTimeStamp(At("tuning.json"));
    EXPECT_EQ(First.GetTicks() - Older.GetTicks(), 10 * FDateTime::TicksPerSecond);
    ASSERT_TRUE(FFileHelper::SaveStringToFile("v2", At("tuning.json")));
    EXPECT_NE(FM.GetTimeStamp(At("tuning.json")), Older);
    // Within a minute of the wall clock: stamps and UtcNow share the epoch.
    EXPECT_LT(std::abs(FDateTime::UtcNow().ToUnixSeconds() - First.ToUnixSeconds()), 60.0);
}

TEST_F(FileManager, FindsByWildcardSortedAndIteratesChildren)
{
    // The names try out upper case, two levels of subfolders and a file called "png" that has no
    // dot and must not match "*.png".
    for (const char* Name : {"b.png", "A.PNG", "c.jpg", "sub/d.png", "sub/deeper/e.png", "png"})
        ASSERT_TRUE(FFileHelper::SaveStringToFile("x", At(Name)));
    IFileManager& FM = IFileManager::Get();
    // FindFiles gives bare names from this one folder and leaves out the folder "sub". The
    // recursive search below gives full paths.
    EXPECT_EQ(FM.FindFiles(Root, "*.png"), (std::vector<FString>{"A.PNG", "b.png"}));
    EXPECT_EQ(FM.FindFiles(Root), (std::vector<FString>{"A.PNG", "b.png", "c.jpg", "png"}));
    EXPECT_EQ(FM.FindFiles(At("missing"), "*"), std::vector<FString>{});
    EXPECT_EQ(FM.FindFilesRecursive(Root, "*.png"),
              (std::vector<FString>{At("A.PNG"), At("b.png"), At("sub/d.png"), At("sub/deeper/e.png")}));

    std::vector<std::pair<FString, bool>> Seen;
    // The visitor returns false at the fourth entry, so "sub" is not visited. The call still
    // returns true after this early stop; false is the answer for a missing folder.
    EXPECT_TRUE(FM.IterateDirectory(Root, [&](const FString& Path, bool bDir) {
        Seen.emplace_back(FPaths::GetCleanFilename(Path), bDir);
        return Seen.size() < 4;
    }));
    EXPECT_EQ(Seen, (std::vector<std::pair<FString, bool>>{{"A.PNG", false}, {"b.png", false}, {"c.jpg", false}, {"png", false}}));
    EXPECT_FALSE(FM.IterateDirectory(At("missing"), [](const FString&, bool) { return true; }));

    struct FCase { const char* Name; const char* Wildcard; bool bMatch; };
    // In "abcb" the star first meets the b at the second place and has to go on to the last one
    // for "a*b" to fit. A question mark stands for exactly one character, so "a?b" does not match
    // "ab".
    for (const FCase& C : {FCase{"scene_preload.json", "*.json", true}, FCase{"a.json.bak", "*.json", false},
                           FCase{"font.ttf", "*.?tf", true}, FCase{"x", "*", true}, FCase{"", "*", true},
                           FCase{"abc", "a*b*c", true}, FCase{"abcb", "a*b", true}, FCase{"ab", "a?b", false}})
        EXPECT_EQ(IFileManager::MatchesWildcard(C.Name, C.Wildcard), C.bMatch) << C.Name << " ~ " << C.Wildcard;
}

TEST(DateTime, FormatsCalendarFields)
{
    // 2026-03-14 09:26:53 UTC
    const FDateTime T(int64(1773480413) * FDateTime::TicksPerSecond);
    // The seconds are 20526 whole days since 1970 plus 34013, which is 9 h 26 min 53 s.
    EXPECT_EQ(T.ToString(), "2026.03.14-09.26.53");
    EXPECT_EQ(T.ToString("%H:%M"), "09:26");
    EXPECT_LT(FDateTime(5), FDateTime(6));
}
