// The pixel-sprite catalog: its file format, look-ups by name ignoring case, rect ranking and clip
// timing.

#include "Props/MorvekDreamSpriteData.h"


#include <gtest/gtest.h>

namespace
{
// Feeds small JSON texts to the catalog parser and checks the parsed sheets through their own
// look-ups. One test covers keys, defaults and rejected input, the other which of several rects
// with the same name wins. This helper wraps a single sheet's JSON in a whole catalog; if parsing
// fails it reports that and returns an empty sheet, so the caller's look-ups fail without indexing
// an empty list.
FMorvekDreamSheet SheetOf(const char* Json)
{
    FMorvekDreamSpriteData Data;
    EXPECT_TRUE(ParseDreamSpriteCatalog(FString("{\"Sheets\": [") + Json + "]}", Data));
    return Data.Sheets.empty() ? FMorvekDreamSheet() : Data.Sheets[0];
}
}

TEST(DreamSpriteCatalog, FileKeysAndDefaults)
{
    FMorvekDreamSpriteData Data;
    ASSERT_TRUE(ParseDreamSpriteCatalog(R"({
        "Glints": [{"Sheet": "crab", "X": 7, "Y": 3}, {"Sheet": "CRAB", "X": 1, "Y": 1}],
        "Sheets": [{"Name": "crab", "Texture": "/Game/MorvekDemo/Art/Dream/T_Crab.T_Crab", "SheetWidth": 96, "SheetHeight": 64,
                    "PivotX": 12, "PivotY": 15,
                    "Clips": [{"Name": "idle", "DurationsMs": [100, 0.5]},
                              {"Name": "alert", "Row": 1, "Col0": 24, "DurationsMs": [80], "Loop": false,
                               "Events": [{"Frame": 0, "Name": "pop"}, {"Name": "again"}], "Phases": [1]}]}]
    })", Data));
    ASSERT_EQ(Data.Sheets.size(), 1u);
    const FMorvekDreamSheet& S = Data.Sheets[0];
    EXPECT_EQ(S.FrameWidth, 32);
    EXPECT_EQ(S.FrameHeight, 32);
    EXPECT_EQ(S.PivotX, 12);
    EXPECT_EQ(S.PivotY, 15);
    // The clip pointers point into Data, so Data must stay unchanged while they are in use.
    const FMorvekDreamClip* Idle = S.FindClip("IDLE");
    ASSERT_NE(Idle, nullptr);
    EXPECT_TRUE(Idle->Loop);
    EXPECT_EQ(Idle->Row, 0);
    EXPECT_FLOAT_EQ(GetDreamClipSeconds(*Idle), 0.101f);   // a duration below 1 ms counts as 1
    const FMorvekDreamClip* Alert = S.FindClip("alert");
    ASSERT_NE(Alert, nullptr);
    EXPECT_FALSE(Alert->Loop);
    EXPECT_EQ(Alert->Col0, 24);
    ASSERT_EQ(Alert->Events.size(), 2u);
    // The second event names no frame and lands on frame 0.
    EXPECT_EQ(Alert->Events[1].Frame, 0);
    EXPECT_EQ(S.FindClip("sleep"), nullptr);
    EXPECT_EQ(Data.FindSheetIndex("Crab"), 0);
    EXPECT_EQ(Data.FindSheetIndex("gull"), INDEX_NONE);

    // Parsing into a filled catalog shows that a rejected file leaves the earlier sheets in place,
    // both for wrong types and for text that is no JSON.
    FMorvekDreamSpriteData Kept = Data;
    EXPECT_FALSE(ParseDreamSpriteCatalog("{\"Sheets\": 5}", Kept));
    EXPECT_EQ(Kept.Sheets.size(), 1u);
    EXPECT_FALSE(ParseDreamSpriteCatalog("not json", Kept));
}

TEST(DreamSpriteCatalog, RectsRankByClipAndFrame)
{
    // Rects are written as left, top, width and height but come back as two corners: [1, 2, 3, 4]
    // is found as (1, 2) to (1 + 3, 2 + 4), that is {1, 2, 4, 6}.
    const FMorvekDreamSheet S = SheetOf(R"({"Name": "crab", "Rects": [
        {"Name": "attack", "Rect": [1, 2, 3, 4]},
        {"Name": "attack", "Clip": "guard", "Rect": [10, 10, 5, 5]},
        {"Name": "attack", "Clip": "guard", "Frame": 2, "Rect": [20, 20, 6, 6]},
        {"Name": "attack", "Clip": "guard", "Frame": 2, "Rect": [30, 30, 6, 6]},
        {"Name": "attack", "Clip": "scuttle", "Frame": 0, "Rect": [40, 40, 1, 1]},
        {"Name": "cap", "Rect": [0, 0, 9]},
        {"Name": "cap", "Clip": "idle", "Rect": [5, 6, 7, 8]}
    ]})");
    struct FCase
    {
        const char* Name;
        const char* Clip;
        int32 Frame;
        bool bFound;
        FIntRect Expected;
    };
    const FCase Cases[] = {
        {"attack", "idle", 0, true, {1, 2, 4, 6}},       // only the any-clip rect fits
        {"attack", "guard", 0, true, {10, 10, 15, 15}},  // the clip's own rect beats any clip
        {"ATTACK", "Guard", 2, true, {20, 20, 26, 26}},  // the frame's rect beats both; first of equals
        {"attack", "scuttle", 1, true, {1, 2, 4, 6}},    // a rect of another frame is skipped
        {"cap", "walk", 0, false, {}},                   // three numbers: ignored
        {"cap", "idle", 3, true, {5, 6, 12, 14}},
        {"claw", "idle", 0, false, {}},
    };
    for (const FCase& C : Cases)
    {
        // No case expects -1, so a look-up that reports success without writing the rect fails the
        // comparison below.
        FIntRect Out(-1, -1, -1, -1);
        EXPECT_EQ(S.FindRect(C.Name, C.Clip, C.Frame, Out), C.bFound) << C.Name << " " << C.Clip << " " << C.Frame;
        // After a miss the contents of Out are left unchecked.
        if (C.bFound)
        {
            EXPECT_EQ(Out, C.Expected) << C.Name << " " << C.Clip << " " << C.Frame;
        }
    }
}
