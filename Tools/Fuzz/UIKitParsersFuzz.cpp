// Fuzz target for the UI kit's text parsers: the same bytes are read as a font metrics list, a
// sheet frame table and a controls card. None may crash, hang or read out of bounds, and what
// they return keeps its documented limits.

#include "UIKit/MorvekUIKit.h"

#include "Core/Strings.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    const int32 Count = Size > 0 ? int32(Data[0] % 110) : 0;
    for (const uint8 W : FMorvekUIKit::ParseFontMetrics(Text, Count, 11))
        if (W > 11)
            std::abort();
    const std::vector<FString> Lines = Str::Split(Text, "\n", false);
    const FMorvekSheetFrames Frames = FMorvekUIKit::ParseSheetFrames(Lines);
    if (Frames.Frames.size() != Frames.FrameEnds.size())
        std::abort();
    const FMorvekControlsCard Card = FMorvekUIKit::ParseControlsCard(Lines);
    if (Card.Rows.size() > size_t(FMorvekControlsCard::MaxRows))
        std::abort();
    for (const FMorvekControlsRow& Row : Card.Rows)
        if (Row.Action.empty())
            std::abort();
    return 0;
}
