// The pixel look over the scenes' text, photographed offscreen at 640 x 360: the dream's start
// sign and an ordinary credits line read under the look as they read without it, stroke for
// stroke. Set MORVEK_FX_SHOTS to a folder to keep the pictures.
#include "Credits/MorvekCreditWord.h"
#include "Credits/MorvekCreditsScene.h"
#include "Dream/MorvekDreamSigns.h"
#include "Overlays/MorvekPixelLook.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Support/MorvekBossRenderTest.h"

#include "Framework/ActorIterator.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <functional>
#include <string>

namespace
{
class TextUnderPixelLookRender : public FMorvekBossRenderTest
{
protected:
    TextUnderPixelLookRender() : FMorvekBossRenderTest(640, 360) {}

    struct FTextShown
    {
        int64 TextPixels = 0;   // pixels the text paints without the look
        int64 Changed = 0;      // of those, how many the look changes
        int64 LookChanged = 0;  // pixels the look changes in the whole picture
    };

    // One frame three ways: as the game shows it, with the look's weight at 0, and at 0 with the
    // text hidden (SetTextHidden), which marks the text's own pixels.
    FTextShown Measure(const std::string& Name, const std::function<void(bool)>& SetTextHidden)
    {
        UMorvekPixelLook* Look = UMorvekPixelLook::Get(World());
        FTextShown Out;
        if (!Look || !Look->Material)
            return Out;
        const FImage WithLook = Shoot(Name.c_str());
        float Weight = 0.0f;
        Look->Material->GetScalarParameterValue(FName("Look"), Weight);
        Look->Material->SetScalarParameterValue(FName("Look"), 0.0f);
        const FImage Plain = Shoot((Name + "_plain").c_str());
        SetTextHidden(true);
        const FImage Bare = Shoot((Name + "_bare").c_str());
        SetTextHidden(false);
        Look->Material->SetScalarParameterValue(FName("Look"), Weight);
        auto Differs = [](const FImagePixel& P, const FImagePixel& Q) {
            return std::abs(P.R - Q.R) + std::abs(P.G - Q.G) + std::abs(P.B - Q.B) > 36;
        };
        for (int32 Y = 0; Y < Plain.Height; ++Y)
            for (int32 X = 0; X < Plain.Width; ++X)
            {
                const bool bLookChanged = Differs(WithLook.GetPixel(X, Y), Plain.GetPixel(X, Y));
                Out.LookChanged += bLookChanged ? 1 : 0;
                if (!Differs(Plain.GetPixel(X, Y), Bare.GetPixel(X, Y)))
                    continue;
                ++Out.TextPixels;
                Out.Changed += bLookChanged ? 1 : 0;
            }
        return Out;
    }
};
}

TEST_F(TextUnderPixelLookRender, TheStartSignAndACreditsLineReadAsDrawn)
{
    struct FCase
    {
        const char* Url;
        const char* Shot;
        int32 Frames;
    };
    for (const FCase& Case : {FCase{"?Scene=Dream", "look_text_dream_sign", 240}, FCase{"?Scene=Credits", "look_text_credits_line", 600}})
    {
        SCOPED_TRACE(Case.Url);
        Start(Case.Url);
        Step(10);
        // In the credits the player is set before the first ordinary line, the second block's
        // first under its heading.
        AMorvekCreditWord* Line = nullptr;
        for (AMorvekCreditWord* Word : TActorRange<AMorvekCreditWord>(World()))
            if (!Line && Word->bCards && Word->BlockIndex == 1 && Word->RowIndex == 1)
                Line = Word;
        AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(World());
        ASSERT_NE(Player, nullptr);
        if (Line)
            Player->PlaceAt(FVector(Line->RestLocation.X - 200.0, Player->GetActorLocation().Y, Player->GetActorLocation().Z), 1.0f);
        std::vector<UStaticMeshComponent*> Text;
        for (int32 I = 0; I < Case.Frames && Text.empty(); I += 10)
        {
            Step(10);
            for (AMorvekDreamSigns* Signs : TActorRange<AMorvekDreamSigns>(World()))
                for (const FMorvekDreamSign& Sign : Signs->Signs)
                    if (Sign.Id == FName("wake") && Sign.Shown > 0.99f && Sign.Body.IsValid())
                        Text = {Sign.Body.Get(), Sign.Light.Get()};
            if (Line && Line->bDown && !Line->bCut)
            {
                Step(30);   // the camera has come along
                for (AMorvekCreditWord* Word : TActorRange<AMorvekCreditWord>(World()))
                    if (Word->BlockIndex == Line->BlockIndex && Word->RowIndex == Line->RowIndex)
                        for (UStaticMeshComponent* Card : Word->GetComponentsByClass<UStaticMeshComponent>())
                            Text.push_back(Card);
            }
        }
        ASSERT_FALSE(Text.empty()) << "the text stands to be read";
        const FTextShown Shown = Measure(Case.Shot, [&](bool bHidden) {
            for (UStaticMeshComponent* Card : Text)
                if (Card)
                    Card->SetVisibility(!bHidden);
        });
        ASSERT_GT(Shown.LookChanged, 2000) << "the look is on";
        ASSERT_GT(Shown.TextPixels, 150) << "the text is in the picture";
        EXPECT_LT(double(Shown.Changed), 0.05 * double(Shown.TextPixels)) << "the look breaks the strokes";
        Stop();
    }
}
