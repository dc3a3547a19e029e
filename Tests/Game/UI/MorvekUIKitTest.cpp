#include "Support/LogCapture.h"
#include "Support/UIKitTestSupport.h"

#include "UI/MorvekUIPixelCanvas.h"
#include "UIKit/MorvekUIKit.h"
#include "UIKit/MorvekUIPainter.h"

#include "Assets/AssetLoader.h"
#include "Assets/Texture2D.h"
#include "Render/TextureRegistry.h"
#include "Slate/Geometry.h"
#include "Slate/SlateBrush.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <unordered_map>

namespace
{
// A picture of W x H, clear but for the opaque columns [X0, X1] of every row.
FImage ColumnsPicture(int32 W, int32 H, int32 X0, int32 X1)
{
    FImage Image(W, H);
    for (int32 Y = 0; Y < H; ++Y)
        for (int32 X = X0; X <= X1; ++X)
            Image.SetPixel(X, Y, FImagePixel{255, 255, 255, 255});
    return Image;
}

// Columns with one half-clear pixel, so a reader that drops or reorders a channel shows.
FImage MarkedPicture()
{
    FImage Image = ColumnsPicture(6, 3, 1, 4);
    Image.SetPixel(2, 1, FImagePixel{40, 80, 120, 160});
    return Image;
}
}

using MorvekUIKit = FUIKitTest;

TEST_F(MorvekUIKit, AMissingPictureIsTriedOnceAndRemembered)
{
    FMorvekUIKit& K = MakeKit();
    EXPECT_EQ(K.GetTexture(FName("test/late")), nullptr);
    // Written after the first try: the kit does not look again in this run.
    WritePicture("kit/test/late.png", ColumnsPicture(4, 4, 0, 3));
    EXPECT_EQ(K.GetTexture(FName("test/late")), nullptr);
    EXPECT_EQ(K.GetSubBrush(FName("test/late"), 0, 0, 2, 2), nullptr);
    EXPECT_EQ(K.GetCachedPictureCount(), 1);
    // A fresh kit finds it.
    EXPECT_NE(MakeKit().GetTexture(FName("test/late")), nullptr);
}

// A damaged picture whose header still gives a size is refused like a missing one, with or without
// the alpha asked for, so the screens skip it rather than draw a blank texture in its place.
TEST_F(MorvekUIKit, APictureWhoseBodyDoesNotDecodeIsRefusedAndRemembered)
{
    WritePicture("kit/test/damaged.png", ColumnsPicture(16, 16, 2, 9));
    WritePicture("kit/test/damaged_alpha.png", ColumnsPicture(16, 16, 2, 9));
    for (const char* File : {"kit/test/damaged.png", "kit/test/damaged_alpha.png"})
    {
        // Signature and IHDR (33 bytes) stay; the picture's data is cut to a few bytes.
        const std::filesystem::path Path = std::filesystem::path(Scratch) / "UI" / File;
        std::filesystem::resize_file(Path, 41);
        int32 W = 0, H = 0;
        ASSERT_TRUE(FImageLoader::ReadSizeFromFile(Path.string(), W, H)) << File << ": the header must still read";
    }
    FMorvekUIKit& K = MakeKit();
    std::vector<uint8> Alpha;
    EXPECT_EQ(K.GetTexture(FName("test/damaged")), nullptr) << "a plain load";
    EXPECT_EQ(K.LoadTexture(FName("test/damaged_alpha"), &Alpha), nullptr) << "a load for the alpha";
    EXPECT_TRUE(Alpha.empty());
    EXPECT_EQ(K.GetSubBrush(FName("test/damaged"), 0, 0, 4, 4), nullptr);
    EXPECT_EQ(K.GetTexture(FName("test/damaged")), nullptr) << "the failure is remembered";
}

TEST_F(MorvekUIKit, AlphaBytesComeOnlyWithTheLoadThatReadsTheFile)
{
    WritePicture("kit/test/alpha.png", ColumnsPicture(3, 2, 1, 1));
    FMorvekUIKit& K = MakeKit();
    std::vector<uint8> Alpha;
    const FMorvekKitTexture* T = K.LoadTexture(FName("test/alpha"), &Alpha);
    ASSERT_NE(T, nullptr);
    EXPECT_EQ(T->Width, 3);
    EXPECT_EQ(T->Height, 2);
    EXPECT_EQ(Alpha, (std::vector<uint8>{0, 255, 0, 0, 255, 0}));
    std::vector<uint8> Again{7};
    EXPECT_EQ(K.LoadTexture(FName("TEST/Alpha"), &Again), T);   // names ignore case
    EXPECT_EQ(Again, std::vector<uint8>{7});
    EXPECT_NE(Flow->ImageTextures.find(FName("kit/test/alpha")), Flow->ImageTextures.end());
}

TEST_F(MorvekUIKit, SubBrushesAreCachedPartsThatNeverLeaveThePicture)
{
    WritePicture("kit/test/sheet.png", ColumnsPicture(16, 8, 0, 15));
    FMorvekUIKit& K = MakeKit();
    const FName Sheet("test/sheet");
    const FMorvekKitTexture* T = K.GetTexture(Sheet);
    ASSERT_NE(T, nullptr);
    EXPECT_EQ(K.GetSubBrush(Sheet, 0, 0, 16, 8), T->Brush);
    EXPECT_EQ(K.GetSubBrush(Sheet, 4, 0, 4, 8), nullptr);
    EXPECT_EQ(K.GetSubBrush(Sheet, 0, 5, 8, 5), nullptr);
    const std::shared_ptr<FSlateBrush> Part = K.GetSubBrush(Sheet, 4, 2, 12, 6);
    ASSERT_NE(Part, nullptr);
    EXPECT_EQ(K.GetSubBrush(Sheet, 4, 2, 12, 6), Part);
    EXPECT_EQ(Part->GetImageSize(), FVector2f(8.f, 4.f));
    EXPECT_FLOAT_EQ(Part->GetUVRegion().Min.X, 0.25f);
    EXPECT_FLOAT_EQ(Part->GetUVRegion().Max.Y, 0.75f);
    // A rectangle hanging over the edge (a strip of a narrow picture) is clipped to it.
    const std::shared_ptr<FSlateBrush> Over = K.GetSubBrush(Sheet, -2, 0, 20, 8);
    EXPECT_EQ(Over, T->Brush);
    const std::shared_ptr<FSlateBrush> Right = K.GetSubBrush(Sheet, 14, 0, 18, 8);
    ASSERT_NE(Right, nullptr);
    EXPECT_LE(Right->GetUVRegion().Max.X, 1.f);
    EXPECT_EQ(Right->GetImageSize().X, 2.f);
}

TEST_F(MorvekUIKit, PicturesASceneDoesNotAskForAreFreedAndLoadAgainIntoTheSameBrushes)
{
    AddGeneratedContentRoot();
    WritePicture("kit/test/left.png", ColumnsPicture(8, 4, 0, 7));
    WritePicture("kit/test/asked.png", ColumnsPicture(4, 4, 0, 3));
    // A scene begins with a map load (the asset loader's use period) or a swap in place.
    const std::function<void(FMorvekUIKit&)> Begins[] = {
        [](FMorvekUIKit&) { FAssetLoader::Get().BeginUsePeriod(); },
        [](FMorvekUIKit& K) { K.BeginScene(); },
    };
    for (size_t Case = 0; Case < std::size(Begins); ++Case)
    {
        SCOPED_TRACE(Case);
        FMorvekUIKit& K = MakeKit();
        const FName Left("test/left"), Asked("test/asked");
        FMorvekKitTexture* Entry = K.GetTexture(Left);
        ASSERT_NE(Entry, nullptr);
        const std::shared_ptr<FSlateBrush> Part = K.GetSubBrush(Left, 2, 0, 6, 4);
        ASSERT_NE(Part, nullptr);
        const FMorvekBitmapFont& Font = K.GetFont(EMorvekUIFont::SerifWhite);
        ASSERT_NE(Font.GetGlyphBrush(K, Font.FindChar(U'A')), nullptr);
        EXPECT_EQ(K.ReleaseUnused(), 0);   // all asked for in this scene

        Begins[Case](K);
        ASSERT_NE(K.GetTexture(Asked), nullptr);
        EXPECT_EQ(K.ReleaseUnused(), 1);   // the asked picture and the font sheet stay
        EXPECT_FALSE(Entry->Texture.IsValid());
        EXPECT_EQ(Flow->ImageTextures[FName("kit/test/left")].Get(), nullptr);
        EXPECT_TRUE(K.Textures.at(FName(Font.Name))->Texture.IsValid());
        EXPECT_TRUE(K.Textures.at(Asked)->Texture.IsValid());

        // Asked for again: the same entry and brushes, drawing the new texture.
        EXPECT_EQ(K.GetTexture(Left), Entry);
        ASSERT_TRUE(Entry->Texture.IsValid());
        const FTextureHandle Handle = Entry->Texture->GetTextureHandle();
        EXPECT_TRUE(Handle.IsValid());
        EXPECT_EQ(Entry->Brush->GetResourceObject(), Handle);
        EXPECT_EQ(K.GetSubBrush(Left, 2, 0, 6, 4), Part);
        EXPECT_EQ(Part->GetResourceObject(), Handle);
        EXPECT_EQ(Entry->Width, 8);
    }
}

TEST_F(MorvekUIKit, FontMetricsTextGivesOneWidthPerCharacterOrNothing)
{
    struct FCase { const char* Text; int32 Count; std::vector<uint8> Widths; };
    const FCase Cases[] = {
        {"3,4,5", 3, {3, 4, 5}},
        {" 3 ,4px,,5\n", 3, {3, 4, 5}},       // blanks and empty fields dropped, trailing text ignored
        {"20,0,x", 3, {11, 0, 0}},            // capped at the cell; 0 and a non-number: no glyph
        {"3,4", 3, {}},                        // wrong count: measure instead
        {"", 3, {}},
        {"-4,2,2", 3, {0, 2, 2}},
    };
    for (const FCase& C : Cases)
        EXPECT_EQ(FMorvekUIKit::ParseFontMetrics(C.Text, C.Count, 11), C.Widths) << C.Text;
}

TEST_F(MorvekUIKit, AFontWithoutMetricsIsMeasuredFromItsSheet)
{
    // The tiny font's sheet (7 x 7 cells, 47 characters): glyph 0 spans cell columns 2..6, glyph 1 is empty.
    FImage Sheet(112, 21);
    for (int32 Y = 1; Y < 6; ++Y)
        for (int32 X = 2; X <= 6; ++X)
            Sheet.SetPixel(X, Y, FImagePixel{255, 255, 255, 255});
    Sheet.SetPixel(7 * 3 + 1, 7 + 3, FImagePixel{255, 255, 255, 128});   // glyph 19 (row 1, column 3): one pixel at x 1
    // The project's Content is searched first: give the scratch kit its own name for the sheet.
    FMorvekUIKit& K = MakeKit();
    K.BitmapFonts[size_t(EMorvekUIFont::TinyWhite)].Name = "test/tiny";
    WritePicture("kit/test/tiny.png", Sheet);
    const FMorvekBitmapFont& Font = K.GetFont(EMorvekUIFont::TinyWhite);
    ASSERT_EQ(Font.GlyphWidth.size(), 47u);
    EXPECT_EQ(Font.GlyphX[0], 2);
    EXPECT_EQ(Font.GlyphWidth[0], 5);
    EXPECT_EQ(Font.GlyphWidth[1], 0);
    EXPECT_EQ(Font.GlyphX[19], 1);
    EXPECT_EQ(Font.GlyphWidth[19], 1);
}

TEST_F(MorvekUIKit, AFontSheetFirstLoadedAsAPictureIsStillMeasured)
{
    FImage Sheet(112, 21);
    for (int32 X = 1; X <= 3; ++X)
        Sheet.SetPixel(X, 2, FImagePixel{255, 255, 255, 255});
    WritePicture("kit/test/tiny2.png", Sheet);
    FMorvekUIKit& K = MakeKit();
    K.BitmapFonts[size_t(EMorvekUIFont::TinyWhite)].Name = "test/tiny2";
    ASSERT_NE(K.GetTexture(FName("test/tiny2")), nullptr);   // someone drew the sheet as a picture first
    const FMorvekBitmapFont& Font = K.GetFont(EMorvekUIFont::TinyWhite);
    EXPECT_EQ(Font.GlyphX[0], 1);
    EXPECT_EQ(Font.GlyphWidth[0], 3);
}

TEST_F(MorvekUIKit, TheShippedKitHasEveryFontWithMatchingMetrics)
{
    FMorvekUIKit& K = MakeKit();
    EXPECT_TRUE(K.IsKitPresent());
    struct FCase { EMorvekUIFont Font; int32 W, H, Chars; };
    const FCase Cases[] = {{EMorvekUIFont::SerifWhite, 176, 66, 85}, {EMorvekUIFont::SerifItalic, 224, 66, 85},
                           {EMorvekUIFont::TinyWhite, 112, 21, 47}, {EMorvekUIFont::ContractLarge, 128, 70, 103},
                           {EMorvekUIFont::ContractSmall, 128, 70, 103}};
    for (const FCase& C : Cases)
    {
        const FMorvekBitmapFont& Font = K.GetFont(C.Font);
        const FMorvekKitTexture* Sheet = K.GetTexture(FName(Font.Name));
        ASSERT_NE(Sheet, nullptr) << Font.Name;
        EXPECT_EQ(Sheet->Width, C.W) << Font.Name;
        EXPECT_EQ(Sheet->Height, C.H) << Font.Name;
        EXPECT_EQ(int32(Font.Chars.size()), C.Chars) << Font.Name;
        // Every character but the space has a glyph in the shipped metrics.
        for (size_t I = 0; I < Font.Chars.size(); ++I)
            EXPECT_EQ(Font.GlyphWidth[I] > 0, Font.Chars[I] != U' ') << Font.Name << " #" << I;
    }
    EXPECT_EQ(K.GetFont(EMorvekUIFont::SerifWhite).FindChar(U'\u2026'), 84);
    EXPECT_EQ(K.GetFont(EMorvekUIFont::ContractSmall).FindChar(U'\u2726'), 102);
    EXPECT_EQ(K.GetFont(EMorvekUIFont::TinyWhite).FindChar(U'a'), INDEX_NONE);
}

TEST_F(MorvekUIKit, FrameTablesSkipHeadersAndShortLines)
{
    const FMorvekSheetFrames Frames = FMorvekUIKit::ParseSheetFrames(
        {"index,x,y,w,h,ms", "0,0,0,10,4,100", "1,10,0,10,4", "1.0,10,0,10,4,50.5", " 2,0,0,1,1,9", "-3,20,4,10,4,200"});
    ASSERT_EQ(Frames.Frames.size(), 3u);
    EXPECT_EQ(Frames.Frames[1], FIntRect(10, 0, 20, 4));
    EXPECT_EQ(Frames.Frames[2], FIntRect(20, 4, 30, 8));
    EXPECT_NEAR(Frames.FrameEnds[0], 0.1, 1e-9);
    EXPECT_NEAR(Frames.FrameEnds[1], 0.1505, 1e-9);
    EXPECT_NEAR(Frames.FrameEnds[2], 0.3505, 1e-9);
    EXPECT_NEAR(Frames.TotalSeconds, 0.3505, 1e-9);
    EXPECT_TRUE(FMorvekUIKit::GetSheetFrames(FName("no_such_sheet")).Frames.empty());

    // A box reaching past the integer range ends at its edge instead of wrapping round.
    const FMorvekSheetFrames Huge = FMorvekUIKit::ParseSheetFrames({"0,2000000000,0,2000000000,4,10"});
    ASSERT_EQ(Huge.Frames.size(), 1u);
    EXPECT_EQ(Huge.Frames[0].Max.X, std::numeric_limits<int32>::max());
}

TEST_F(MorvekUIKit, ControlsRowsSplitAtEqualsAndKeysAtWhiteSpace)
{
    struct FCase { const char* Line; bool bOk; const char* Action; std::vector<FString> Keys; const char* Text; };
    const FCase Cases[] = {
        {"Jump = SPACE", true, "Jump", {"SPACE"}, ""},
        {" Move =  A    D = both ways ", true, "Move", {"A", "D"}, "both ways"},
        {"Combo = A + D = x = y", true, "Combo", {"A", "+", "D"}, "x"},
        {" = A", false, "", {"A"}, ""},
        {"Jump", false, nullptr, {}, nullptr},
    };
    for (const FCase& C : Cases)
    {
        FMorvekControlsRow Row;
        Row.Action = "untouched";
        EXPECT_EQ(FMorvekUIKit::ParseControlsRow(C.Line, Row), C.bOk) << C.Line;
        if (!C.Action)
        {
            EXPECT_EQ(Row.Action, "untouched");
            continue;
        }
        EXPECT_EQ(Row.Action, C.Action);
        EXPECT_EQ(Row.Keys, C.Keys) << C.Line;
        EXPECT_EQ(Row.Text, C.Text);
    }
}

TEST_F(MorvekUIKit, ControlsCardKeepsTwelveRowsTheWideRowAndTheLastNote)
{
    std::vector<FString> Lines = {"# a comment", "note: first", "NOTE:  Keys can change.  ", "Wide: Look = MOUSE = stick too", "Jump = SPACE = hop", "no equals here"};
    for (int32 I = 0; I < 12; ++I)
        Lines.push_back(Printf("Row%d = A", I));
    const FMorvekControlsCard Card = FMorvekUIKit::ParseControlsCard(Lines);
    ASSERT_EQ(Card.Rows.size(), 12u);
    EXPECT_EQ(Card.Rows[0].Action, "Jump");
    EXPECT_EQ(Card.Rows[0].Text, "hop");
    EXPECT_EQ(Card.Rows[11].Action, "Row10");   // the 13th row line is dropped
    EXPECT_EQ(Card.Note, "Keys can change.");
    EXPECT_EQ(Card.WideRow.Action, "Look");
    EXPECT_EQ(Card.WideRow.Keys, std::vector<FString>{"MOUSE"});
    EXPECT_TRUE(FMorvekUIKit::ParseControlsCard({}).Rows.empty());
}

TEST_F(MorvekUIKit, TheShippedControlsCardFitsItsColumns)
{
    FMorvekUIKit& K = MakeKit();
    const FMorvekControlsCard& Card = FMorvekUIKit::GetControlsCard();
    ASSERT_FALSE(Card.Rows.empty());
    EXPECT_LE(Card.Rows.size(), 12u);
    EXPECT_FALSE(Card.WideRow.Action.empty());
    EXPECT_FALSE(Card.Note.empty());
    FSlateWindowElementList List;
    const FGeometry Geometry = FGeometry::MakeViewportRoot(FIntPoint(1920, 1080));
    FMorvekUIPainter Painter(List, Geometry, 0);
    FMorvekUIPixelCanvas Canvas(&Painter, &K, Geometry, 384, 216);
    for (const FMorvekControlsRow& Row : Card.Rows)
    {
        int32 Keys = 0;
        for (const FString& Key : Row.Keys)
            Keys += (Key == "+" ? Canvas.MeasureText(EMorvekUIFont::SerifWhite, "+") : Canvas.DrawKeyName(Key, 0, 0, false)) + 2;
        // Label, a gap for the leader, then the keys, inside one column 115 pixels wide.
        EXPECT_LE(Canvas.MeasureText(EMorvekUIFont::SerifWhite, Row.Action) + 8 + Keys, 181 - 66) << Row.Action;
    }
}

TEST_F(MorvekUIKit, TextFilesAreReadOnlyAsFarAsTheScreensShowWithOneWarning)
{
    FString Many, Wide = "Short\n" + FString(1 << 20, 'M') + "\n";
    for (int32 I = 0; I < 100000; ++I)
        Many += "A line\n";
    // A line cut inside a two-byte letter is cut before it, never through it.
    const FString Letters = "x" + [] { FString L; for (int32 I = 0; I < 200; ++I) L += "Ж"; return L; }();
    struct FCase
    {
        const char* File;
        FString Text;
        size_t Lines;
        size_t LongestBytes;
        bool bWarned;
    };
    for (const FCase& C : {FCase{"many.txt", Many, 64, 6, true}, FCase{"wide.txt", Wide, 2, 240, true},
                           FCase{"letters.txt", Letters, 1, 239, true}, FCase{"fits.txt", "One\nTwo\n", 2, 3, false}})
    {
        WriteText(C.File, C.Text);
        const FString Path = FMorvekUIKit::FindUIFile(C.File);
        FLogCapture Log;
        std::vector<FString> Lines;
        ASSERT_TRUE(FMorvekUIKit::ReadTextLines(Path, FMorvekUIKit::CreditsMostLines, FMorvekUIKit::CreditsMostLineBytes, Lines)) << C.File;
        EXPECT_EQ(Lines.size(), C.Lines) << C.File;
        size_t Longest = 0;
        for (const FString& Line : Lines)
            Longest = std::max(Longest, Line.size());
        EXPECT_EQ(Longest, C.LongestBytes) << C.File;
        ASSERT_EQ(Log.Warnings.size(), C.bWarned ? 1u : 0u) << C.File;
        if (C.bWarned)
        {
            EXPECT_NE(Log.Warnings[0].find(C.File), FString::npos) << Log.Warnings[0];
        }
        // Said once a process: the credits scene and the card read the same file.
        Log.Warnings.clear();
        ASSERT_TRUE(FMorvekUIKit::ReadTextLines(Path, FMorvekUIKit::CreditsMostLines, FMorvekUIKit::CreditsMostLineBytes, Lines));
        EXPECT_TRUE(Log.Warnings.empty()) << C.File;
    }
}

TEST_F(MorvekUIKit, ImageBrushesTakePngThenJpgAndRememberMisses)
{
    FImage Picture(8, 4, FImagePixel{10, 20, 30, 255});
    const std::filesystem::path Jpg = std::filesystem::path(Scratch) / "UI" / "test_only_jpg.jpg";
    // A PNG's bytes under a .jpg name: the reader decodes by content.
    WritePicture("test_only_jpg.jpg", Picture);
    const std::shared_ptr<FSlateBrush> Brush = Flow->GetImageBrush(FName("test_only_jpg"));
    ASSERT_NE(Brush, nullptr);
    EXPECT_EQ(Brush->GetImageSize(), FVector2f(8.f, 4.f));
    EXPECT_EQ(Flow->GetImageBrush(FName("test_only_jpg")), Brush);
    EXPECT_EQ(Flow->GetImageBrush(FName("test_missing")), nullptr);
    WritePicture("test_missing.png", Picture);
    EXPECT_EQ(Flow->GetImageBrush(FName("test_missing")), nullptr);
}

// Kit pictures and image brushes keep no CPU copy once sent; a reader gets the file's pixels.
TEST_F(MorvekUIKit, PicturesKeepNoCpuCopyOnceSentAndReadAsTheirFiles)
{
    const FImage Picture = MarkedPicture();
    WritePicture("kit/test/copy.png", Picture);
    WritePicture("test_copy_brush.png", Picture);
    FMorvekUIKit& K = MakeKit();
    ASSERT_NE(K.GetTexture(FName("test/copy")), nullptr);
    ASSERT_NE(Flow->GetImageBrush(FName("test_copy_brush")), nullptr);
    for (const char* Name : {"kit/test/copy", "test_copy_brush"})
    {
        const auto It = Flow->ImageTextures.find(FName(Name));
        ASSERT_NE(It, Flow->ImageTextures.end()) << Name;
        const UTexture2D* Texture = It->second.Get();
        ASSERT_NE(Texture, nullptr) << Name;
        EXPECT_FALSE(Texture->HoldsCpuPixels()) << Name;
        const FTexturePlatformData* Data = Texture->GetPlatformData();
        ASSERT_NE(Data, nullptr) << Name;
        ASSERT_EQ(Data->Mips.size(), 1u) << Name;
        EXPECT_EQ(Data->Mips[0].Data, Picture.Pixels) << Name;
    }
}

// A kit picture (the title's backdrop is 1920 x 1080) is checked at its load and reaches the driver
// from its file at its first draw: the load hands the renderer no pixels and keeps none, with or
// without its alpha.
TEST_F(MorvekUIKit, APictureReachesTheDriverFromItsFileAtItsFirstDraw)
{
    const FImage Picture = MarkedPicture();
    WritePicture("kit/test/plain.png", Picture);
    WritePicture("kit/test/masked.png", Picture);
    FMorvekUIKit& K = MakeKit();
    std::vector<uint8> Alpha;
    const std::pair<const FMorvekKitTexture*, const char*> Loads[] = {
        {K.GetTexture(FName("test/plain")), "a plain load"},
        {K.LoadTexture(FName("test/masked"), &Alpha), "a load for the alpha"},
    };
    EXPECT_EQ(Alpha.size(), size_t(6 * 3));
    // What the next frame's uploads are handed, by texture: how often, and how many pixel bytes.
    std::unordered_map<FTextureHandle, std::pair<int32, size_t>> Handed;
    FTextureRegistry::Get().ProcessChanges(
        [&](const FTextureRegistry::FPendingUpload& Pending) {
            auto& [Seen, Bytes] = Handed[Pending.Handle];
            Seen += Pending.bOnFirstDraw ? 1 : 100;
            for (const FTextureMip& Mip : *Pending.Mips)
                Bytes += Mip.Pixels.size();
        },
        nullptr, false);
    for (const auto& [Entry, Name] : Loads)
    {
        ASSERT_NE(Entry, nullptr) << Name;
        EXPECT_EQ(Entry->Width, 6) << Name;
        EXPECT_EQ(Entry->Height, 3) << Name;
        const UTexture2D* Texture = Entry->Texture.Get();
        ASSERT_NE(Texture, nullptr) << Name;
        EXPECT_FALSE(Texture->HoldsCpuPixels()) << Name;
        const auto [Seen, PixelsSent] = Handed[Texture->GetTextureHandle()];
        EXPECT_EQ(Seen, 1) << Name << ": handed over once, to be uploaded at its first draw (100 a time otherwise)";
        EXPECT_EQ(PixelsSent, 0u) << Name << ": pixels handed to the renderer before its first draw";
        int32 Uploads = 0;
        EXPECT_TRUE(FTextureRegistry::Get().UploadForDraw(Texture->GetTextureHandle(),
                                                          [&](const FTextureRegistry::FPendingUpload& Pending) {
                                                              ++Uploads;
                                                              ASSERT_EQ(Pending.Mips->size(), 1u);
                                                              EXPECT_EQ((*Pending.Mips)[0].Pixels, Picture.Pixels);
                                                          }))
            << Name;
        EXPECT_EQ(Uploads, 1) << Name;
    }
}
