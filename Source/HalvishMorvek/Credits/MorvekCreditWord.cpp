/*
 * Sets a word as a row of separate letter components, drops it into place and, once it has been
 * readable long enough, lets a hit break it into tumbling letters. Building measures the row and
 * centres it on the root, and those same offsets later decide which way each letter flies.
 * UpdateWord is the per-frame entry: it moves the whole actor until the cut, then only the
 * letters. The hit may also slow the striker for a moment through a list that all words share.
 */
#include "Credits/MorvekCreditWord.h"

#include "Audio/MorvekAudio.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Meshes/MorvekRuntimeMaterials.h"
#include "Overlays/MorvekPixelLook.h"
#include "UI/MorvekPixelArt.h"
#include "UIKit/MorvekUIKit.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/StaticMesh.h"
#include "Assets/Texture2D.h"
#include "Core/Math/RandomStream.h"
#include "Core/Strings.h"
#include "Framework/Components/BoxComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/Components/TextRenderComponent.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekCredits);

namespace
{
// Words made of text letters say so once a run.
bool bWarnedTextLetters = false;

// One running hit stop per striker: what to give back and when.
struct FHeldStriker
{
    TWeakObjectPtr<AActor> Striker;
    // The striker's own dilation from before its first stop; overlapping stops leave it alone, or
    // the slowed 0.05 would be saved and restored as normal.
    float RestoreDilation = 1.0f;
    // World game time at which the stop ends; overlapping stops can only push it later.
    double EndSeconds = 0.0;
};

// One list for all words, so two words cut by the same striker find the same entry instead of each
// saving a dilation.
std::vector<FHeldStriker>& HeldStrikers()
{
    static std::vector<FHeldStriker> Held;
    return Held;
}

// Sums the angles axis by axis without normalising them. This is not a composed rotation: a
// letter's turn is kept as plain running angles on top of its upright rotation.
FRotator Add(const FRotator& A, const FRotator& B)
{
    return FRotator(A.Pitch + B.Pitch, A.Yaw + B.Yaw, A.Roll + B.Roll);
}
}

MORVEK_IMPLEMENT_CLASS(AMorvekCreditWord, CLASS_None)
{
    MORVEK_PROPERTY(ReadSeconds);
    MORVEK_PROPERTY(HitStopSeconds);
    MORVEK_PROPERTY(ThrowSpeed);
    MORVEK_PROPERTY(Gravity);
    MORVEK_PROPERTY(Root);
    MORVEK_PROPERTY(Box);
    MORVEK_PROPERTY(LetterMaterials);
}

AMorvekCreditWord::AMorvekCreditWord()
{
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    Root->SetMobility(EComponentMobility::Movable);
    SetRootComponent(Root);
    Box = CreateDefaultSubobject<UBoxComponent>("Box");
    Box->SetupAttachment(Root);
    // Answers queries only and overlaps every channel, so the word can be detected but never
    // blocks movement.
    Box->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    Box->SetCollisionObjectType(ECC_WorldDynamic);
    Box->SetCollisionResponseToAllChannels(ECR_Overlap);
}

// Lays the letters from left to right with Pen as the running edge, in one of three styles:
// heading pictures, bitmap font cards, or text components when a needed asset is missing. V is the
// world size of one font pixel.
void AMorvekCreditWord::BuildLetters(const FString& InText, float Size, const FLinearColor& Color, bool bHeading)
{
    Text = InText;
    const float T = std::max(GetArtPixelCm(), 0.5f);
    // Rounds the pixel size to a whole number of art pixels, at least one, so letters stay on the
    // same grid as the art. With T = 2 and Size = 5: 2.5 + 0.5 floors to 3, giving V = 6.
    float V = std::max(std::floor(std::max(Size, 1.0f) / T + 0.5f), 1.0f) * T;
    bCards = false;
    bHeadingLetters = false;
    LetterMaterials.clear();

    UMaterialInterface* LetterMaterial = LoadObject<UMaterialInterface>(nullptr, LetterMaterialPath, nullptr, LOAD_Quiet);
    UStaticMesh* Plane = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Plane.Plane"), nullptr, LOAD_Quiet);
    UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this);
    const std::shared_ptr<FMorvekUIKit> Kit = Flow ? Flow->GetUIKit() : nullptr;
    const FMorvekBitmapFont* Font = Kit ? &Kit->GetFont(EMorvekUIFont::SerifWhite) : nullptr;
    FMorvekKitTexture* Sheet = Font ? Kit->GetTexture(FName(Font->Name)) : nullptr;
    UTexture2D* SheetTexture = Sheet ? Sheet->Texture.Get() : nullptr;
    // A sheet texture can only come from a kit that exists, so Kit and Font need no further null
    // checks once bCards is true.
    bCards = LetterMaterial && Plane && SheetTexture && SheetTexture->GetSizeX() > 0 && SheetTexture->GetSizeY() > 0 &&
             Font->CellHeight > 0;
    if (!bCards)
    {
        if (!bWarnedTextLetters)
        {
            bWarnedTextLetters = true;
            UE_LOG(LogMorvekCredits, Warning, "No letter material, plane or bitmap font: the credits are set in text letters");
        }
        BuildTextLetters(V, Color);
        return;
    }

    // Heading letters are cut from the kit's heading pictures; one missing turns them off for the word.
    const std::u32string Codes = Str::DecodeUtf8(Text);
    std::vector<std::pair<const FMorvekHeadingLetter*, UTexture2D*>> Headings;
    bHeadingLetters = bHeading && !Codes.empty();
    // Stops at the first letter without a usable picture. Headings is then incomplete, but it is
    // read only while bHeadingLetters holds, when it has one entry per code.
    for (size_t I = 0; bHeadingLetters && I < Codes.size(); ++I)
    {
        const FMorvekHeadingLetter* Row = FMorvekPixelArt::FindHeadingLetter(Codes[I]);
        FMorvekKitTexture* Picture = Row ? Kit->GetTexture(Row->Picture) : nullptr;
        UTexture2D* Texture = Picture ? Picture->Texture.Get() : nullptr;
        bHeadingLetters = Texture && Texture->GetSizeX() > 0 && Texture->GetSizeY() >= FMorvekPixelArt::LetterRows;
        Headings.emplace_back(Row, Texture);
    }

    // The engine plane lies flat; a roll of 90 degrees stands it up.
    LetterRotation = FRotator(0.0, 0.0, 90.0);
    const float GlyphHeight = float(Font->CellHeight);
    float Spacing = 0.0f;
    if (bHeadingLetters)
    {
        // Heading pictures have their own row count, so V is refitted to come as near as whole art
        // pixels allow to the height the bitmap font would have had.
        V = std::max(std::floor(GlyphHeight * V / (FMorvekPixelArt::LetterRows * T) + 0.5f), 1.0f) * T;
        Height = FMorvekPixelArt::LetterRows * V;
    }
    else
    {
        Height = GlyphHeight * V;
        Spacing = float(Font->LetterSpacing);
    }

    float Pen = 0.0f;
    for (size_t I = 0; I < Codes.size(); ++I)
    {
        UTexture2D* Texture = SheetTexture;
        FIntRect Rect;
        if (bHeadingLetters)
        {
            Texture = Headings[I].second;
            Rect = FIntRect(Headings[I].first->X, 0, Headings[I].first->X + Headings[I].first->Width, FMorvekPixelArt::LetterRows);
        }
        else
        {
            int32 Index = Font->FindChar(Codes[I]);
            // Fonts without small letters fall back to capitals, for a to z only.
            if (Index == INDEX_NONE && Codes[I] >= U'a' && Codes[I] <= U'z')
                Index = Font->FindChar(Codes[I] - U'a' + U'A');
            const bool bKnown = Index != INDEX_NONE && Index < int32(Font->GlyphWidth.size()) && Index < int32(Font->GlyphX.size());
            const int32 Glyph = bKnown ? Font->GlyphWidth[size_t(Index)] : 0;
            // Spaces and characters the font lacks advance the pen but make no piece, so nothing
            // falls for them when the word is cut.
            if (Glyph <= 0)
            {
                Pen += float(Font->SpaceWidth) * V;
                continue;
            }
            const int32 Columns = std::max(Font->Columns, 1);
            // Cells run row by row: with 16 columns, index 35 is column 3, row 2. GlyphX then
            // skips the empty margin inside the cell, so only the glyph's own width is cut out.
            const int32 X = (Index % Columns) * Font->CellWidth + Font->GlyphX[size_t(Index)];
            const int32 Y = (Index / Columns) * Font->CellHeight;
            Rect = FIntRect(X, Y, X + Glyph, Y + Font->CellHeight);
        }
        const float W = float(Rect.Width());
        UStaticMeshComponent* Card = NewObject<UStaticMeshComponent>(this);
        Card->SetMobility(EComponentMobility::Movable);
        Card->SetupAttachment(Root);
        Card->SetStaticMesh(Plane);
        Card->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        Card->SetCastShadow(false);
        SetCustomDepth(Card, true, MorvekTextStencil);
        // The plane is 100 units wide at scale 1: a glyph 7 pixels wide at V = 6 measures 42
        // units, so its scale is 0.42.
        Card->SetRelativeScale3D(FVector(V * W / 100.0f, Height / 100.0f, 1.0));
        if (UMaterialInstanceDynamic* Material = UMaterialInstanceDynamic::Create(LetterMaterial, this))
        {
            const float SheetW = float(Texture->GetSizeX()), SheetH = float(Texture->GetSizeY());
            Material->SetTextureParameterValue(FName("Sheet"), Texture);
            // Offset and size of the glyph as fractions of the whole texture, not as two corners.
            Material->SetVectorParameterValue(FName("UVRect"), FLinearColor(float(Rect.Min.X) / SheetW, float(Rect.Min.Y) / SheetH,
                                                                           W / SheetW, float(Rect.Height()) / SheetH));
            // White keeps the colours painted in the heading pictures; font glyphs take the
            // requested colour.
            Material->SetVectorParameterValue(FName("Tint"), bHeadingLetters ? FLinearColor(1.0f, 1.0f, 1.0f, 1.0f) : Color);
            Material->SetScalarParameterValue(FName("Brightness"), bHeadingLetters ? 1.2f : 1.6f);
            Card->SetMaterial(0, Material);
            LetterMaterials.push_back(Material);
        }
        Card->RegisterComponent();
        FMorvekLetterPiece Piece;
        Piece.Component = Card;
        // Pieces are placed by their centre, while Pen marks the left edge.
        Piece.Offset = Pen + V * W / 2.0f;
        Pieces.push_back(Piece);
        Pen += V * W + Spacing * V;
    }
    // Takes back the spacing added after the last letter, which would otherwise push the word off
    // centre.
    if (!Pieces.empty())
        Pen -= Spacing * V;
    PlaceLetters(Pen);
}

// Fallback that measures each letter after it is registered, since there are no glyph tables to
// read widths from. Unlike the cards, a space becomes a piece here too.
void AMorvekCreditWord::BuildTextLetters(float V, const FLinearColor& Color)
{
    LetterRotation = FRotator(0.0, 90.0, 0.0);
    Height = 8.0f * V;
    const float Gap = 0.06f * Height;

    float Pen = 0.0f;
    for (const char32_t Code : Str::DecodeUtf8(Text))
    {
        UTextRenderComponent* Letter = NewObject<UTextRenderComponent>(this);
        Letter->SetupAttachment(Root);
        Letter->SetHorizontalAlignment(EHTA_Center);
        Letter->SetVerticalAlignment(EVRTA_TextCenter);
        Letter->SetWorldSize(Height);
        Letter->SetTextRenderColor(Color.ToFColor(true));
        Letter->SetText(Str::EncodeUtf8(std::u32string(1, Code)));
        Letter->SetCastShadow(false);
        Letter->RegisterComponent();
        float LetterWidth = float(Letter->GetTextLocalSize().Y);
        if (LetterWidth < 0.08f * Height)
            LetterWidth = 0.55f * Height;   // a space or an empty glyph
        FMorvekLetterPiece Piece;
        Piece.Component = Letter;
        Piece.Offset = Pen + LetterWidth / 2.0f;
        Pieces.push_back(Piece);
        Pen += LetterWidth + Gap;
    }
    if (!Pieces.empty())
        Pen -= Gap;
    PlaceLetters(Pen);
}

// Shared last step of both builders. Pen is the full length of the row; subtracting half the width
// turns offsets from the left edge into offsets from the root. A very short or empty word still
// gets a width of 0.3 of its height.
void AMorvekCreditWord::PlaceLetters(float Pen)
{
    Width = std::max(Pen, 0.3f * Height);
    for (FMorvekLetterPiece& Piece : Pieces)
    {
        Piece.Offset -= Width / 2.0f;
        if (USceneComponent* Letter = Piece.Component.Get())
            Letter->SetRelativeLocationAndRotation(FVector(Piece.Offset, 0.0, 0.0), LetterRotation);
    }
    // Extents are half sizes: the box reaches 6 units past each end and stands a tenth taller than
    // the letters.
    Box->SetBoxExtent(FVector(Width / 2.0f + 6.0f, 45.0, 0.55 * Height));
}

// DownSeconds grows only after landing, so ReadSeconds counts from the end of the drop, not its
// start.
bool AMorvekCreditWord::IsCuttable() const
{
    return bDown && !bCut && DownSeconds >= ReadSeconds;
}

// The drop is computed from Clock alone, so it doesn't depend on frame rate; the time down and the
// slide to TargetZ add up DeltaSeconds. After the cut Clock no longer matters. DropSeconds must be
// above zero, as it divides.
void AMorvekCreditWord::UpdateWord(float Clock, float DeltaSeconds)
{
    if (bCut)
    {
        UpdateLetters(DeltaSeconds);
        return;
    }
    const float A = Clock - DropStart;
    bStarted = A > 0.0f;
    const float D = std::clamp(A / DropSeconds, 0.0f, 1.0f);
    // A sway of at most 3 degrees that starts to fade at 70% of the drop and goes on dying out
    // after landing. The X position shifts its phase, so words side by side don't swing in step.
    const float Wobble =
        A <= 0.0f ? 0.0f : 3.0f * std::exp(-1.6f * std::max(A - 0.7f * DropSeconds, 0.0f)) * std::sin(5.0f * A + 0.01f * float(RestLocation.X));
    const float H = D - 1.0f;
    // H runs from -1 to 0. At -1 the factor is -1, which puts the word DropHeight above its rest;
    // near H = -0.39 it is about 0.07, so the word dips 7% of DropHeight below rest before
    // settling at 0.
    SetActorLocationAndRotation(FVector(RestLocation.X, RestLocation.Y, RestLocation.Z - DropHeight * H * H * (2.4f * H + 1.4f)),
                                FRotator(Wobble, 0.0, 0.0));
    bDown = D >= 1.0f;
    if (!bDown)
        return;
    DownSeconds += DeltaSeconds;
    const double Diff = TargetZ - RestLocation.Z;
    // Closes a share of the gap each frame, capped at 1 so a long frame can't overshoot, and snaps
    // once within 0.0001 units.
    RestLocation.Z = Diff * Diff < 1e-8 ? TargetZ : RestLocation.Z + std::min(4.0f * DeltaSeconds, 1.0f) * Diff;
}

// Moves the letters relative to the root, which stands still after the cut. Each one falls,
// bounces and finally locks in place, after which it is skipped.
void AMorvekCreditWord::UpdateLetters(float DeltaSeconds)
{
    // Floor height in the root's space, because piece positions are relative; the small lift keeps
    // letters from sinking into the ground.
    const float Floor = FloorZ + (bCards ? 3.0f : 0.12f * Height) - float(RestLocation.Z);
    for (FMorvekLetterPiece& Piece : Pieces)
    {
        USceneComponent* Letter = Piece.Component.Get();
        if (!Letter || Piece.bLanded)
            continue;
        Piece.Velocity.Z -= DeltaSeconds * Gravity;
        Piece.Position += Piece.Velocity * double(DeltaSeconds);
        Piece.Turn = Add(Piece.Turn, FRotator(Piece.Spin.Pitch * DeltaSeconds, Piece.Spin.Yaw * DeltaSeconds, Piece.Spin.Roll * DeltaSeconds));
        if (Piece.Position.Z <= Floor && Piece.Velocity.Z < 0.0)
        {
            Piece.Position.Z = Floor;
            // Slow contacts end the bounce. A letter falling at 1000 rebounds at 280, comes back
            // at about 280, which is still too fast, rebounds at 78 and then lands.
            if (Piece.Velocity.Z >= -260.0)
            {
                Piece.bLanded = true;
                Piece.Turn.Pitch = 0.0;
                Piece.Turn.Roll = bCards ? -86.0 : 86.0;   // lying almost flat
            }
            else
            {
                Piece.Velocity.X *= 0.45;
                Piece.Velocity.Y *= 0.45;
                Piece.Velocity.Z *= -0.28;
                Piece.Spin = FRotator(Piece.Spin.Pitch * 0.4, Piece.Spin.Yaw * 0.4, Piece.Spin.Roll * 0.4);
            }
            // One sound for the whole word, at the first letter to touch the floor.
            if (!bLandCuePlayed)
            {
                bLandCuePlayed = true;
                if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
                    Audio->PlayCueAtLocation(this, FName("credits_word_pieces_land"), GetActorLocation());
            }
        }
        Letter->SetRelativeLocationAndRotation(FVector(Piece.Offset + Piece.Position.X, Piece.Position.Y, Piece.Position.Z),
                                               Add(LetterRotation, Piece.Turn));
    }
}

// Cuts the word once: IsCuttable refuses hits during the drop, before ReadSeconds have passed and
// after the cut. Damage plays no part, and a null striker cuts through the middle.
void AMorvekCreditWord::OnSwordHit(AActor* Striker, float Damage)
{
    (void)Damage;
    if (!IsCuttable())
        return;
    bCut = true;
    Box->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    // Removes the remaining sway, so letter offsets line up with the world X axis used for the cut
    // and the floor is level for the pieces.
    SetActorRotation(FRotator(0.0, 0.0, 0.0));

    float Cut = 0.0f, Side = 1.0f;
    if (Striker)
    {
        const float Dx = float(RestLocation.X - Striker->GetActorLocation().X);
        // The striker's X relative to the word's centre, held within the middle 70% of the width.
        // Side is 1 when the word lies towards +X from the striker.
        Cut = std::clamp(-Dx, -0.35f * Width, 0.35f * Width);
        Side = Dx > 0.0f ? 1.0f : (Dx < 0.0f ? -1.0f : 0.0f);
    }
    // Seeded from the text and position, so the same word in the same place breaks the same way
    // each time. The order of the draws below is part of that result.
    FRandomStream Stream{int32(Str::HashIgnoreCase(Text) + uint32(int32(RestLocation.X)))};
    for (FMorvekLetterPiece& Piece : Pieces)
    {
        const float R1 = Stream.GetFraction(), R2 = Stream.GetFraction(), R3 = Stream.GetFraction();
        const float R4 = Stream.GetFraction(), R5 = Stream.GetFraction(), R6 = Stream.GetFraction();
        Piece.Velocity.Z = (0.7f + 0.8f * R1) * ThrowSpeed;
        Piece.Velocity.Y = (R2 - 0.5f) * ThrowSpeed;
        // Letters part at the cut, with a push away from the striker. With Side = 1, those right
        // of the cut get 0.78 to 1.56 times ThrowSpeed, those left of it only -0.12 to -0.24.
        Piece.Velocity.X = (0.55f * Side + (Cut > Piece.Offset ? -0.75f : 0.75f)) * ThrowSpeed * (1.0f + R3) * 0.6f;
        Piece.Spin = FRotator(840.0f * R6 - 420.0f, 400.0f * R5 - 200.0f, 1040.0f * R4 - 520.0f);
    }

    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        Audio->PlayCueAtLocation(this, FName("credits_word_cut"), GetActorLocation());
    if (UMorvekPixelLook* Look = UMorvekPixelLook::Get(this))
    {
        Look->Tint(FLinearColor(1.0f, 0.9f, 0.6f, 1.0f), 0.1f, 0.12f);
        Look->Flash(0.006f, 0.16f);
        Look->CameraKick(FVector(Side, 0.0, 0.3), 0.8f);
    }
    if (Striker && HitStopSeconds > 0.0f && GetWorld())
        HoldStriker(Striker, HitStopSeconds);
}

// Slows the striker and sets a timer to give its dilation back. Overlapping stops extend one entry
// rather than stack: a 0.1 s stop at 10.0 and another at 10.05 end together at 10.15, as the first
// timer finds the later end and does nothing.
void AMorvekCreditWord::HoldStriker(AActor* Striker, float Seconds)
{
    UWorld* World = Striker ? Striker->GetWorld() : nullptr;
    if (!World)
        return;
    std::vector<FHeldStriker>& Held = HeldStrikers();
    // Drops strikers that no longer exist; their timers can't match an entry and so never remove
    // one.
    Held.erase(std::remove_if(Held.begin(), Held.end(), [](const FHeldStriker& H) { return !H.Striker.IsValid(); }), Held.end());
    const double End = World->GetTimeSeconds() + Seconds;
    auto Found = std::find_if(Held.begin(), Held.end(), [&](const FHeldStriker& H) { return H.Striker.Get() == Striker; });
    if (Found == Held.end())
    {
        Held.push_back({Striker, Striker->CustomTimeDilation, End});
        Found = Held.end() - 1;
    }
    else
        Found->EndSeconds = std::max(Found->EndSeconds, End);
    Striker->CustomTimeDilation = 0.05f;

    // Held weakly, since the striker may be destroyed before the timer fires.
    const TWeakObjectPtr<AActor> Weak(Striker);
    FTimerHandle Handle;
    World->GetTimerManager().SetTimer(
        Handle,
        [Weak, World] {
            std::vector<FHeldStriker>& Stops = HeldStrikers();
            AActor* Actor = Weak.Get();
            auto Entry = std::find_if(Stops.begin(), Stops.end(), [&](const FHeldStriker& H) { return Actor && H.Striker.Get() == Actor; });
            if (Entry == Stops.end() || World->GetTimeSeconds() + 1e-6 < Entry->EndSeconds)
                return;   // a later stop still runs
            Actor->CustomTimeDilation = Entry->RestoreDilation;
            Stops.erase(Entry);
        },
        Seconds);
}
