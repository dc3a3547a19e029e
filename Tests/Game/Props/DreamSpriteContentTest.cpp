// The shipped pixel-sprite catalog: the sheets, clips and rects the game asks for by name, with
// sheet textures (generated at build time) that load and frames that fit on them.

#include "Props/MorvekDreamSpriteData.h"

#include "Assets/AssetPaths.h"
#include "Assets/LoadObject.h"
#include "Assets/Texture2D.h"

#include <gtest/gtest.h>

// Walks a table of sheet names with the clips and rects each must have, and checks them against
// the shipped catalog and its real textures. A missing sheet or texture ends the test, since the
// later checks need both; other failures are collected so one run reports them together.
TEST(DreamSpriteContent, ShippedCatalogHasWhatTheGameAsksFor)
{
#ifdef MORVEK_GENERATED_CONTENT_DIR
    // The generated textures lie under this root, so it has to be added before the first
    // LoadObject below.
    FAssetPaths::AddContentRoot(MORVEK_GENERATED_CONTENT_DIR);
#endif
    const FMorvekDreamSpriteData& Catalog = GetDreamSpriteCatalog();
    struct FWanted
    {
        const char* Sheet;
        std::vector<const char*> Clips;
        std::vector<const char*> Rects;
    };
    const FWanted Wanted[] = {
        {"glint", {"small", "full"}, {}},
        {"crab", {"idle", "guard", "scuttle", "alert"}, {"attack", "cap"}},
        {"crab_guard", {"idle", "guard", "scuttle", "alert"}, {"attack", "cap"}},
        {"crab_spiked", {"scuttle"}, {"cap"}},
        {"crab_charger", {"idle", "dash_windup"}, {"attack"}},
        {"leafcrab", {"dormant", "swing"}, {"claw"}},
        {"boulder", {"idle", "crack", "break"}, {}},
        {"campfire", {"burn"}, {}},
        {"fallrock", {"embedded", "shake", "fall", "shatter"}, {}},
        {"flask", {"idle", "glint"}, {}},
        {"shells", {"idle", "crunch", "crushed"}, {}},
    };
    for (const FWanted& W : Wanted)
    {
        const int32 Index = Catalog.FindSheetIndex(W.Sheet);
        ASSERT_NE(Index, INDEX_NONE) << W.Sheet;
        const FMorvekDreamSheet& S = Catalog.Sheets[size_t(Index)];
        UTexture2D* Texture = LoadObject<UTexture2D>(nullptr, S.Texture, nullptr, LOAD_Quiet);
        ASSERT_NE(Texture, nullptr) << W.Sheet << ": " << S.Texture;
        // The fit checks below use the catalog's sheet size, so they only hold for the picture if
        // both sizes agree.
        EXPECT_EQ(Texture->GetSizeX(), S.SheetWidth) << W.Sheet;
        EXPECT_EQ(Texture->GetSizeY(), S.SheetHeight) << W.Sheet;
        for (const char* Clip : W.Clips)
            EXPECT_NE(S.FindClip(Clip), nullptr) << W.Sheet << " " << Clip;
        for (const FMorvekDreamClip& Clip : S.Clips)
        {
            EXPECT_GT(Clip.NumFrames(), 0) << W.Sheet << " " << Clip.Name;
            // Col0 is in pixels while Row counts whole frames. With frames 32 wide, Col0 24 and
            // two frames end at 24 + 64 = 88, which must not pass the sheet's width.
            EXPECT_LE(Clip.Col0 + Clip.NumFrames() * S.FrameWidth, S.SheetWidth) << W.Sheet << " " << Clip.Name;
            EXPECT_LE((Clip.Row + 1) * S.FrameHeight, S.SheetHeight) << W.Sheet << " " << Clip.Name;
        }
        for (const char* Rect : W.Rects)
        {
            bool bAny = false;
            // A rect without exactly four numbers is ignored by look-ups, so it does not count as
            // present here.
            for (const FMorvekDreamRect& R : S.Rects)
                bAny = bAny || (Str::EqualsIgnoreCase(R.Name, Rect) && R.Rect.size() == 4);
            EXPECT_TRUE(bAny) << W.Sheet << " rect " << Rect;
        }
    }
    for (const char* Sheet : {"crab", "crab_guard", "crab_spiked", "crab_charger", "leafcrab"})
    {
        FIntPoint Glint;
        EXPECT_TRUE(FindDreamSpriteGlint(Sheet, Glint)) << Sheet;
    }
}
