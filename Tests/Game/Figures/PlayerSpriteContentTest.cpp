// The shipped player sprite: every animation and effect the game plays by name, with frames that
// lie inside sheets (generated at build time) that load.

#include "Player/MorvekSpriteSheet.h"

#include "Assets/AssetPaths.h"
#include "Assets/LoadObject.h"
#include "Assets/Texture2D.h"
#include "Core/FileHelper.h"
#include "Core/Paths.h"

#include <gtest/gtest.h>

TEST(PlayerSpriteContent, EveryNamedAnimationAndEffectFitsItsSheet)
{
#ifdef MORVEK_GENERATED_CONTENT_DIR
    // Must come before the first LoadObject: the sheets are generated at build time into this
    // folder, outside the project's own content.
    FAssetPaths::AddContentRoot(MORVEK_GENERATED_CONTENT_DIR);
#endif
    FString Text;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, FPaths::Combine(FPaths::ProjectContentDir(), "Data/player_sprite.json")));
    FMorvekSpriteSheet Data;
    ASSERT_TRUE(ParseSpriteSheet(Text, Data));
    // Together with the 44 pixels below this makes the standing height 176 cm, the same as the
    // sprite reports before loading.
    EXPECT_EQ(Data.CmPerPixel, 4.0f);
    EXPECT_EQ(Data.StandingPixels, 44);

    // Quiet, since the assertion below already names a sheet that fails to load.
    UTexture2D* Sheet = LoadObject<UTexture2D>(nullptr, Data.Sheet, nullptr, LOAD_Quiet);
    ASSERT_NE(Sheet, nullptr) << Data.Sheet;
    // The file's stated size must be the texture's real size, because the frame checks below
    // measure against the file's numbers.
    EXPECT_EQ(Sheet->GetSizeX(), Data.SheetWidth);
    EXPECT_EQ(Sheet->GetSizeY(), Data.SheetHeight);

    // Phases is how many phases the clip must be split into, and bTips whether it must carry one
    // tip for each frame.
    struct FWanted
    {
        const char* Name;
        size_t Phases;
        bool bTips;
    };
    const FWanted Anims[] = {
        {"idle", 0, false}, {"run", 0, false}, {"jump", 0, false}, {"fall", 0, false}, {"land", 0, false},
        {"dash", 0, false}, {"dash_end", 0, false}, {"wall_slide", 0, false}, {"wall_kick", 0, false},
        {"attack_side", 3, true}, {"attack_side2", 3, true}, {"attack_down", 3, true}, {"parry", 0, false},
        {"parry_perfect", 0, false}, {"parry_recover", 0, false}, {"guard", 0, false}, {"hurt", 0, false},
        {"death", 0, false}, {"ranged_charge", 0, false}, {"ranged_release", 2, false},
    };
    for (const FWanted& W : Anims)
    {
        const FMorvekSpriteAnim* A = Data.FindAnim(W.Name);
        // Stops the whole test at the first missing name, since the lines below read through the
        // pointer.
        ASSERT_NE(A, nullptr) << W.Name;
        EXPECT_GE(A->Frames, 1) << W.Name;
        // Col0 is an offset in pixels while Row counts cells, so only Row is multiplied by the
        // cell size.
        EXPECT_LE(A->Col0 + A->Frames * Data.CellWidth, Data.SheetWidth) << W.Name;
        EXPECT_LE((A->Row + 1) * Data.CellHeight, Data.SheetHeight) << W.Name;
        EXPECT_EQ(A->Phases.size(), W.Phases) << W.Name;
        int32 PhaseFrames = 0;
        for (int32 P : A->Phases)
            PhaseFrames += P;
        if (W.Phases > 0)
        {
            // Phase frames are found by adding up these counts. A sum below Frames would leave the
            // last frames out of every phase, and a larger one would point past the clip. Clips
            // without phases are skipped, as their sum is 0.
            EXPECT_EQ(PhaseFrames, A->Frames) << W.Name;
        }
        if (W.bTips)
        {
            EXPECT_EQ(int32(A->Tips.size()), A->Frames) << W.Name;
        }
    }
    const FMorvekSpriteAnim* Run = Data.FindAnim("run");
    ASSERT_NE(Run, nullptr);
    int32 Contacts = 0;
    for (const FString& Event : Run->Events)
        Contacts += Event == "foot_contact" ? 1 : 0;
    // One contact for each foot is the least a run cycle needs.
    EXPECT_GE(Contacts, 2);

    const char* Effects[] = {"step_dust",   "dash_trail",   "land_dust",  "wall_dust", "parry_perfect",
                             "parry_guard", "hurt_burst",   "ranged_glow", "ranged_proj", "ranged_glint",
                             "ranged_burst", "hit_spark",   "slash_side", "slash_side2", "slash_down"};
    for (const char* Name : Effects)
    {
        const int32 Index = Data.FindEffect(Name);
        // Checked before the index is turned into a size_t, where INDEX_NONE would become a huge
        // number.
        ASSERT_NE(Index, INDEX_NONE) << Name;
        const FMorvekSpriteFx& Fx = Data.Effects[size_t(Index)];
        UTexture2D* Texture = LoadObject<UTexture2D>(nullptr, Fx.Sheet, nullptr, LOAD_Quiet);
        ASSERT_NE(Texture, nullptr) << Name << ": " << Fx.Sheet;
        EXPECT_EQ(Texture->GetSizeX(), Fx.SheetWidth) << Name;
        EXPECT_EQ(Texture->GetSizeY(), Fx.SheetHeight) << Name;
        // Effect frames are measured from the sheet's left edge; there is no starting column as
        // there is for animations.
        EXPECT_LE(Fx.Frames * Fx.CellWidth, Fx.SheetWidth) << Name;
        EXPECT_LE((Fx.Row + 1) * Fx.CellHeight, Fx.SheetHeight) << Name;
    }
    // The lookups from here on are not checked for INDEX_NONE, because the loop above has already
    // stopped the test if one of these names is missing. Keep them after it.
    for (const char* Looping : {"ranged_glow", "ranged_proj"})
        EXPECT_TRUE(Data.Effects[size_t(Data.FindEffect(Looping))].Loop) << Looping;
    // The slash card keeps one texture: every slash lies on the side slash's sheet.
    const FString& SlashSheet = Data.Effects[size_t(Data.FindEffect("slash_side"))].Sheet;
    for (const char* Slash : {"slash_side2", "slash_down"})
        EXPECT_EQ(Data.Effects[size_t(Data.FindEffect(Slash))].Sheet, SlashSheet) << Slash;
}
