/*
 * Loads and saves whole files as text, lines or raw bytes. Loads go through ReadBytes, and the
 * text loads then through DecodeText, which turns UTF-16 into UTF-8. Saves end in WriteAtomically,
 * which fills a temporary file beside the target and renames it over the target. A process killed
 * in between leaves that temporary file behind; RemoveLeftoverTemporaryFiles finds it later by the
 * name pattern, which has to stay the same in WriteAtomically and IsTemporaryFileName.
 */
#include "Core/FileHelper.h"

#include "Core/Log.h"
#include "Core/Strings.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <csignal>
#include <system_error>
#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogFileHelper);

namespace fs = std::filesystem;

namespace
{
bool ReadBytes(const FString& Path, FString& Out)
{
    std::error_code Error;
    // Folders and missing paths fail here, before a stream is opened on them.
    if (!fs::is_regular_file(Path, Error))
        return false;
    std::ifstream In(Path, std::ios::binary);
    if (!In)
        return false;
    // One read of the size the file has: a byte-by-byte read takes seconds for a huge file.
    const auto Size = fs::file_size(Path, Error);
    if (Error)
        return false;
    Out.resize(size_t(Size));
    In.read(Out.data(), std::streamsize(Size));
    // The file may have shrunk since its size was taken, so the buffer is cut to what arrived.
    // Such a short read sets eof and fail but not bad, and still counts as success.
    Out.resize(size_t(In.gcount()));
    return !In.bad();
}

// Bytes must come without the byte order mark. An odd last byte is dropped, and half of a
// surrogate pair on its own becomes U+FFFD.
FString DecodeUtf16(std::string_view Bytes, bool bBigEndian)
{
    std::u32string Points;
    Points.reserve(Bytes.size() / 2);
    auto Unit = [&](size_t I) {
        const uint8 A = uint8(Bytes[I]), B = uint8(Bytes[I + 1]);
        return bBigEndian ? char16_t((A << 8) | B) : char16_t((B << 8) | A);
    };
    for (size_t I = 0; I + 1 < Bytes.size(); I += 2)
    {
        const char16_t U = Unit(I);
        if (U >= 0xD800 && U < 0xDC00 && I + 3 < Bytes.size())
        {
            const char16_t Low = Unit(I + 2);
            if (Low >= 0xDC00 && Low < 0xE000)
            {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. The extra step of 2 skips the low half.
                Points += char32_t(0x10000 + ((U - 0xD800) << 10) + (Low - 0xDC00));
                I += 2;
                continue;
            }
        }
        Points += (U >= 0xD800 && U < 0xE000) ? char32_t(0xFFFD) : char32_t(U);
    }
    return Str::EncodeUtf8(Points);
}

// The byte order mark picks the decoding and is removed. Bytes without one are returned unchanged,
// with no check that they are valid UTF-8.
FString DecodeText(FString Bytes)
{
    if (Bytes.size() >= 3 && uint8(Bytes[0]) == 0xEF && uint8(Bytes[1]) == 0xBB && uint8(Bytes[2]) == 0xBF)
        return Bytes.substr(3);
    if (Bytes.size() >= 2 && uint8(Bytes[0]) == 0xFF && uint8(Bytes[1]) == 0xFE)
        return DecodeUtf16(std::string_view(Bytes).substr(2), false);
    if (Bytes.size() >= 2 && uint8(Bytes[0]) == 0xFE && uint8(Bytes[1]) == 0xFF)
        return DecodeUtf16(std::string_view(Bytes).substr(2), true);
    return Bytes;
}

bool WriteAtomically(const FString& Path, const char* Data, size_t Size)
{
    std::error_code Error;
    const fs::path Target(Path);
    if (Target.has_parent_path() && !fs::is_directory(Target.parent_path(), Error))
    {
        fs::create_directories(Target.parent_path(), Error);
        if (Error)
        {
            UE_LOG(LogFileHelper, Warning, "Cannot make folder for %s: %s", Path.c_str(), Error.message().c_str());
            return false;
        }
    }

    // Unique per process and per call, so two writers never share a temporary file. The pattern is
    // the one IsTemporaryFileName knows.
    static std::atomic<uint32> Counter{0};
    // Built from the full target path, so both files share a folder and the rename does not have
    // to cross file systems. For save.txt in process 4120 the first name is save.txt.tmp4120_0.
    const FString TempPath = Printf("%s.tmp%d_%u", Path.c_str(), int(getpid()), unsigned(Counter++));
    const int File = ::open(TempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool bWritten = File >= 0;
    for (size_t Done = 0; bWritten && Done < Size;)
    {
        const ssize_t Count = ::write(File, Data + Done, Size - Done);
        if (Count < 0 && errno == EINTR)
            continue;
        // A write may take only part of the data, so the loop goes on from Done. A count of 0 is a
        // failure, which keeps the loop from spinning; with Size 0 it never runs and an empty file
        // results.
        bWritten = Count > 0;
        Done += bWritten ? size_t(Count) : 0;
    }
    // Flushed to disk before the rename, so the new name never points at a half-written file.
    bWritten = bWritten && ::fsync(File) == 0;
    if (File >= 0)
        bWritten = (::close(File) == 0) && bWritten;
    if (!bWritten)
    {
        UE_LOG(LogFileHelper, Warning, "Cannot write %s", TempPath.c_str());
        fs::remove(TempPath, Error);
        return false;
    }
    // Replaces an existing target in one step, so a reader opens either the old content or the
    // new.
    fs::rename(TempPath, Target, Error);
    if (Error)
    {
        UE_LOG(LogFileHelper, Warning, "Cannot replace %s: %s", Path.c_str(), Error.message().c_str());
        // Reuses Error, so the message has to be logged before this call.
        fs::remove(TempPath, Error);
        return false;
    }
    return true;
}
}

bool FFileHelper::LoadFileToString(FString& Out, const FString& Path)
{
    FString Bytes;
    if (!ReadBytes(Path, Bytes))
        return false;
    Out = DecodeText(std::move(Bytes));
    return true;
}

bool FFileHelper::LoadFileToStringArray(std::vector<FString>& Out, const FString& Path)
{
    FString Text;
    if (!LoadFileToString(Text, Path))
        return false;
    // Cleared only after the load succeeded; on failure the caller keeps the old lines.
    Out.clear();
    size_t Start = 0;
    while (Start < Text.size())
    {
        const size_t End = Text.find_first_of("\r\n", Start);
        if (End == FString::npos)
        {
            Out.push_back(Text.substr(Start));
            break;
        }
        Out.push_back(Text.substr(Start, End - Start));
        // CR LF counts as one break, a lone CR or LF also as one. "a\r\n\nb\n" gives "a", "" and
        // "b", with no empty line after the final break.
        Start = End + ((Text[End] == '\r' && End + 1 < Text.size() && Text[End + 1] == '\n') ? 2 : 1);
    }
    return true;
}

bool FFileHelper::LoadFileToArray(std::vector<uint8>& Out, const FString& Path)
{
    FString Bytes;
    if (!ReadBytes(Path, Bytes))
        return false;
    // No decoding here: a byte order mark stays in the data.
    Out.assign(Bytes.begin(), Bytes.end());
    return true;
}

bool FFileHelper::SaveStringToFile(std::string_view Text, const FString& Path)
{
    return WriteAtomically(Path, Text.data(), Text.size());
}

bool FFileHelper::SaveStringArrayToFile(const std::vector<FString>& Lines, const FString& Path)
{
    FString Text;
    for (const FString& Line : Lines)
    {
        Text += Line;
        // Every line gets a break, the last one too, so LoadFileToStringArray returns the same
        // list as long as no line contains a break.
        Text += '\n';
    }
    return SaveStringToFile(Text, Path);
}

bool FFileHelper::SaveArrayToFile(const std::vector<uint8>& Bytes, const FString& Path)
{
    return WriteAtomically(Path, reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
}

bool FFileHelper::IsTemporaryFileName(std::string_view FileName, int32& OutPid)
{
    // The last ".tmp" counts, and something must stand before it. "save.txt.tmp4120_3" yields
    // 4120; OutPid is written only on success.
    const size_t Mark = FileName.rfind(".tmp");
    if (Mark == std::string_view::npos || Mark == 0)
        return false;
    const std::string_view Tail = FileName.substr(Mark + 4);
    const size_t Underscore = Tail.find('_');
    const auto AllDigits = [](std::string_view S) {
        // Ten digits hold INT32_MAX and keep stoll from overflowing.
        return !S.empty() && S.size() <= 10 && S.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (Underscore == std::string_view::npos || !AllDigits(Tail.substr(0, Underscore)) || !AllDigits(Tail.substr(Underscore + 1)))
        return false;
    const long long Pid = std::stoll(FString(Tail.substr(0, Underscore)));
    // Zero must not pass: kill would take it as the caller's whole process group.
    if (Pid <= 0 || Pid > INT32_MAX)
        return false;
    OutPid = int32(Pid);
    return true;
}

int32 FFileHelper::RemoveLeftoverTemporaryFiles(const FString& Dir)
{
    std::error_code Error;
    if (!fs::is_directory(Dir, Error))
        return 0;
    int32 Removed = 0;
    for (fs::directory_iterator It(Dir, Error), End; !Error && It != End; It.increment(Error))
    {
        const FString Name = It->path().filename().string();
        int32 Pid = 0;
        std::error_code StatusError;
        // symlink_status does not follow links, so a link with a matching name is left alone.
        if (!IsTemporaryFileName(Name, Pid) || !fs::is_regular_file(It->symlink_status(StatusError)))
            continue;
        // A writer that still runs (another copy of the game) may yet rename its file.
        if (Pid == int32(getpid()) || ::kill(pid_t(Pid), 0) == 0 || errno == EPERM)
            continue;
        // Has its own error code, so one file that cannot be removed does not end the loop, which
        // stops on Error.
        std::error_code RemoveError;
        if (fs::remove(It->path(), RemoveError))
        {
            UE_LOG(LogFileHelper, Log, "Removed %s, left by a write that was cut off", It->path().string().c_str());
            ++Removed;
        }
    }
    return Removed;
}
