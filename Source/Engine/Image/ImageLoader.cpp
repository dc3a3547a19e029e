/*
 * Turns PNG or JPEG bytes into FImage pixels and pictures back into PNG bytes through the stb
 * libraries, swapping red and blue at each crossing because stb works in RGBA. Loading reads the
 * whole file, then Decode passes it through signature, length and header checks before any pixel
 * is decoded. Writing encodes fully in memory before it touches the disk.
 */
#include "Image/ImageLoader.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

DEFINE_LOG_CATEGORY(LogImage);

namespace
{
constexpr uint8 PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Swaps R and B of packed 4-byte pixels; RGBA <-> BGRA in either direction.
void SwapRedBlue(std::vector<uint8>& Bytes)
{
    // I + 3 keeps the loop off an incomplete last group: with 10 bytes it swaps at 0 and 4 and
    // stops at 8. Subtracting 3 from the size instead would wrap on an empty buffer.
    for (size_t I = 0; I + 3 < Bytes.size(); I += 4)
        std::swap(Bytes[I], Bytes[I + 2]);
}

// Callback for stb's PNG writer. Context is the Result vector of EncodePNG, and appending keeps
// the output right however many pieces arrive.
void AppendBytes(void* Context, void* Data, int Size)
{
    auto* Out = static_cast<std::vector<uint8>*>(Context);
    const auto* Bytes = static_cast<const uint8*>(Data);
    Out->insert(Out->end(), Bytes, Bytes + Size);
}

bool ReadWholeFile(const FString& Path, std::vector<uint8>& Out)
{
    std::ifstream File(Path, std::ios::binary);
    if (!File)
        return false;
    File.seekg(0, std::ios::end);
    const std::streamoff Size = File.tellg();
    // tellg gives -1 on failure, which must be caught before it is turned into a size_t.
    if (Size < 0)
        return false;
    File.seekg(0, std::ios::beg);
    Out.resize(size_t(Size));
    // An empty file counts as read; DetectFormat then rejects it as Unknown.
    return Size == 0 || bool(File.read(reinterpret_cast<char*>(Out.data()), Size));
}
}

EImageFormat FImageLoader::DetectFormat(std::span<const uint8> Data)
{
    // The size test comes first so that the comparison cannot read past the end of short data.
    if (Data.size() >= sizeof(PngSignature) && std::equal(PngSignature, PngSignature + 8, Data.begin()))
        return EImageFormat::PNG;
    if (Data.size() >= 3 && Data[0] == 0xFF && Data[1] == 0xD8 && Data[2] == 0xFF)
        return EImageFormat::JPEG;
    return EImageFormat::Unknown;
}

bool FImageLoader::Decode(std::span<const uint8> Data, FImage& Out, const char* DebugName)
{
    // Cleared up front so that each early return below leaves Out empty.
    Out = FImage{};
    if (DetectFormat(Data) == EImageFormat::Unknown)
    {
        UE_LOG(LogImage, Warning, "%s: not a PNG or JPEG picture", DebugName);
        return false;
    }
    // stb takes the length as an int, so a larger size would not survive the casts below.
    if (Data.size() > size_t(INT32_MAX))
    {
        UE_LOG(LogImage, Warning, "%s: file too large", DebugName);
        return false;
    }

    // Check the size before decoding so a forged header cannot ask for gigabytes.
    int W = 0, H = 0, Channels = 0;
    if (!stbi_info_from_memory(Data.data(), int(Data.size()), &W, &H, &Channels))
    {
        UE_LOG(LogImage, Warning, "%s: unreadable picture header (%s)", DebugName, stbi_failure_reason());
        return false;
    }
    // With both sides at the limit, the four-channel result takes 16384 x 16384 x 4 =
    // 1,073,741,824 bytes.
    if (W <= 0 || H <= 0 || W > MaxDimension || H > MaxDimension)
    {
        UE_LOG(LogImage, Warning, "%s: picture size %dx%d out of range", DebugName, W, H);
        return false;
    }

    // The final 4 asks for four channels whatever the file stores, which the copy and the swap
    // below rely on. Channels receives the file's own count and is not used.
    stbi_uc* Rgba = stbi_load_from_memory(Data.data(), int(Data.size()), &W, &H, &Channels, 4);
    if (!Rgba)
    {
        UE_LOG(LogImage, Warning, "%s: cannot decode picture (%s)", DebugName, stbi_failure_reason());
        return false;
    }
    Out.Width = W;
    Out.Height = H;
    Out.Pixels.assign(Rgba, Rgba + size_t(W) * size_t(H) * 4);
    // stb owns this buffer, so it is released once the pixels are copied.
    stbi_image_free(Rgba);
    SwapRedBlue(Out.Pixels);
    return true;
}

bool FImageLoader::LoadFromFile(const FString& Path, FImage& Out)
{
    std::vector<uint8> Bytes;
    if (!ReadWholeFile(Path, Bytes))
    {
        // Decode is not reached on this path, so Out has to be emptied here.
        Out = FImage{};
        UE_LOG(LogImage, Warning, "%s: cannot read file", Path.c_str());
        return false;
    }
    return Decode(Bytes, Out, Path.c_str());
}

bool FImageLoader::ReadSizeFromFile(const FString& Path, int32& OutWidth, int32& OutHeight)
{
    OutWidth = OutHeight = 0;
    std::vector<uint8> Bytes;
    if (!ReadWholeFile(Path, Bytes))
    {
        UE_LOG(LogImage, Warning, "%s: cannot read file", Path.c_str());
        return false;
    }
    int W = 0, H = 0, Channels = 0;
    // The order matters: the length is checked before it is cast to int, and W and H are tested
    // only after the header call has filled them.
    if (DetectFormat(Bytes) == EImageFormat::Unknown || Bytes.size() > size_t(INT32_MAX) ||
        !stbi_info_from_memory(Bytes.data(), int(Bytes.size()), &W, &H, &Channels) || W <= 0 || H <= 0 ||
        W > MaxDimension || H > MaxDimension)
    {
        UE_LOG(LogImage, Warning, "%s: not a PNG or JPEG picture of a usable size", Path.c_str());
        return false;
    }
    OutWidth = W;
    OutHeight = H;
    return true;
}

std::vector<uint8> FImageLoader::EncodePNG(const FImage& Image)
{
    std::vector<uint8> Result;
    if (!Image.IsValid())
    {
        UE_LOG(LogImage, Warning, "EncodePNG: invalid picture %dx%d", Image.Width, Image.Height);
        return Result;
    }
    // The swap works in place and Image is const, so it is done on a copy.
    std::vector<uint8> Rgba = Image.Pixels;
    SwapRedBlue(Rgba);
    if (!stbi_write_png_to_func(AppendBytes, &Result, Image.Width, Image.Height, 4, Rgba.data(), Image.Width * 4))
    {
        UE_LOG(LogImage, Warning, "EncodePNG: encoder failed for %dx%d", Image.Width, Image.Height);
        // Drops partial output, since WritePNG takes an empty result as failure.
        Result.clear();
    }
    return Result;
}

bool FImageLoader::WritePNG(const FString& Path, const FImage& Image)
{
    const std::vector<uint8> Bytes = EncodePNG(Image);
    if (Bytes.empty())
        return false;

    namespace fs = std::filesystem;
    std::error_code Error;
    const fs::path Target(Path);
    if (Target.has_parent_path())
    {
        fs::create_directories(Target.parent_path(), Error);
        if (Error)
        {
            UE_LOG(LogImage, Warning, "%s: cannot create folder (%s)", Path.c_str(), Error.message().c_str());
            return false;
        }
    }

    const fs::path Temp = fs::path(Path + ".tmp");
    {
        // The inner block closes the file before the rename, which some platforms refuse while it
        // is open.
        std::ofstream File(Temp, std::ios::binary | std::ios::trunc);
        if (!File || !File.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size())) ||
            !File.flush())
        {
            UE_LOG(LogImage, Warning, "%s: cannot write file", Temp.c_str());
            File.close();
            fs::remove(Temp, Error);
            return false;
        }
    }
    fs::rename(Temp, Target, Error);
    if (Error)
    {
        UE_LOG(LogImage, Warning, "%s: cannot replace file (%s)", Path.c_str(), Error.message().c_str());
        // This call overwrites Error, so the rename's message is logged first.
        fs::remove(Temp, Error);
        return false;
    }
    return true;
}
