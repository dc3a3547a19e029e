// libFuzzer target: arbitrary bytes through the dream level reader must never crash, leak or touch
// memory out of bounds, and the grid queries stay safe on whatever was read.

#include "Dream/MorvekDreamLevel.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const FString Text(reinterpret_cast<const char*>(Data), Size);
    FMorvekDreamLevel Level;
    (void)Level.Parse(Text);
    for (int32 Row = -1; Row <= Level.LevelHeightTiles && Row < 64; ++Row)
        for (int32 Col = -1; Col <= Level.LevelWidthTiles && Col < 64; ++Col)
            (void)Level.IsSolid(Col, Row);
    (void)Level.FindFillRange(3.5);
    for (const FJsonValue& Object : Level.Objects)
        (void)JsonValueToString(Object);
    (void)ParseDreamColor(Text);
    return 0;
}
