#pragma once
// PNG and JPEG decoding into FImage (BGRA8) and PNG writing.
// Every function reports failure by returning false (or an empty result) and logging a warning
// under LogImage; an unreadable, truncated or hostile file never crashes the game.
// Only PNG and JPEG are accepted (recognised by their signature, not by the file name); other
// formats the decoder library knows are refused on purpose, as is any picture larger than
// MaxDimension on a side.

#include "Core/CoreTypes.h"
#include "Core/Log.h"
#include "Image/Image.h"

#include <span>
#include <vector>

DECLARE_LOG_CATEGORY_EXTERN(LogImage);

enum class EImageFormat : uint8 { Unknown, PNG, JPEG };

class FImageLoader
{
public:
    static constexpr int32 MaxDimension = 16384;

    // The format named by the data's first bytes.
    [[nodiscard]] static EImageFormat DetectFormat(std::span<const uint8> Data);

    // Decodes a PNG or JPEG held in memory. On failure Out is left empty.
    // DebugName only labels the warning (usually the file path).
    static bool Decode(std::span<const uint8> Data, FImage& Out, const char* DebugName = "memory");
    // Reads and decodes a PNG or JPEG file.
    static bool LoadFromFile(const FString& Path, FImage& Out);
    // The size of a PNG or JPEG file's picture from its header, without decoding it; false (and
    // 0 x 0) for a file Decode would refuse at its header.
    static bool ReadSizeFromFile(const FString& Path, int32& OutWidth, int32& OutHeight);

    // PNG bytes of a valid picture (alpha kept); empty on failure.
    [[nodiscard]] static std::vector<uint8> EncodePNG(const FImage& Image);
    // Writes Image as a PNG at Path, creating missing parent folders. The bytes go to a temporary
    // file beside the target, which is then renamed over it, so a crash never leaves half a file.
    static bool WritePNG(const FString& Path, const FImage& Image);
};
