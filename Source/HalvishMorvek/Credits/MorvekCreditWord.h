#pragma once
// AMorvekCreditWord: one cuttable word of the credits, one letter component per character. The
// credits scene places it and drives it every frame: it drops from above with a springy landing
// and a small wobble, stands to be read, and once it has stood ReadSeconds the sword cuts it into
// letters that fly apart from the cut, tumble, bounce on the floor and lie down. The letters are
// cards of the UI kit's bitmap font (or, for a heading, of its heading pictures) on planes; without
// the kit, the letter material or the plane they are text letters. Lengths in cm, times in s.

#include "Player/SwordHittable.h"

#include "Framework/Actor.h"

#include <vector>

class UBoxComponent;
class UMaterialInstanceDynamic;
class UTextRenderComponent;

struct FMorvekLetterPiece
{
    TWeakObjectPtr<USceneComponent> Component;
    float Offset = 0.0f;                          // X of the letter's centre from the word's centre
    FVector Position = FVector::ZeroVector;       // displacement since the cut
    FVector Velocity = FVector::ZeroVector;       // cm/s
    FRotator Spin = FRotator(0.0, 0.0, 0.0);      // degrees a second
    FRotator Turn = FRotator(0.0, 0.0, 0.0);      // added to the letters' rotation
    bool bLanded = false;
};

class AMorvekCreditWord : public AActor, public ISwordHittable
{
    MORVEK_CLASS(AMorvekCreditWord, AActor)
public:
    static constexpr const TCHAR* LetterMaterialPath = TEXT("/Game/MorvekDemo/Art/Breakout/M_MorvekBreakout_Letter.M_MorvekBreakout_Letter");

    AMorvekCreditWord();

    float ReadSeconds = 3.0f;
    float HitStopSeconds = 0.06f;
    float ThrowSpeed = 420.0f;
    float Gravity = 1700.0f;
    TObjectPtr<USceneComponent> Root;
    TObjectPtr<UBoxComponent> Box;
    std::vector<TObjectPtr<UMaterialInstanceDynamic>> LetterMaterials;

    std::vector<FMorvekLetterPiece> Pieces;
    FString Text;
    FRotator LetterRotation = FRotator(0.0, 90.0, 0.0);
    int32 BlockIndex = 0;
    int32 RowIndex = 0;
    float TargetZ = 0.0f;
    bool bCards = false;
    bool bHeadingLetters = false;
    FVector RestLocation = FVector::ZeroVector;
    float Height = 50.0f;
    float Width = 0.0f;
    float DropStart = 0.0f;
    float DropHeight = 1200.0f;
    float DropSeconds = 1.2f;
    float FloorZ = 0.0f;
    float DownSeconds = 0.0f;
    bool bStarted = false;
    bool bDown = false;
    bool bCut = false;
    bool bLandCuePlayed = false;

    // Size: the wanted size of one font texel in cm, rounded to whole art pixels.
    void BuildLetters(const FString& InText, float Size, const FLinearColor& Color, bool bHeading);
    void UpdateWord(float Clock, float DeltaSeconds);
    // Down, not cut, and stood at least ReadSeconds.
    [[nodiscard]] bool IsCuttable() const;
    void OnSwordHit(AActor* Striker, float Damage) override;

    // Holds Striker at a crawl until Seconds from now; overlapping stops end at the later end and
    // give back the dilation the striker had before the first.
    static void HoldStriker(AActor* Striker, float Seconds);

private:
    // Text letters of 8 x V cm, V the texel size in cm.
    void BuildTextLetters(float V, const FLinearColor& Color);
    // Width from the pen's end, the pieces centred on the actor, the box fitted.
    void PlaceLetters(float Pen);
    void UpdateLetters(float DeltaSeconds);
};
