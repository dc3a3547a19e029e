/*
 * Runs a numbered sequence from Tick: steps that change the player's view lead up to steps that
 * take a picture through Shots. Each step is left once its condition on the time since StepStart,
 * or on the camera's state, holds; the shared tail then advances Step and restarts the clock.
 * After the last picture the default case finishes the shots and no longer advances.
 */
#include "SelfTests/MorvekShowcaseActor.h"

#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "SelfTests/MorvekSelfTestRun.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Core/Strings.h"
#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(AMorvekShowcaseActor, CLASS_None) {}

AMorvekShowcaseActor::AMorvekShowcaseActor()
{
    PrimaryActorTick.bCanEverTick = true;
}

void AMorvekShowcaseActor::TakeShot(const FString& Name, const FString& Note)
{
    Shots.Take("Showcase/" + Name + ".png", true, Note);
}

void AMorvekShowcaseActor::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    const UWorld* World = GetWorld();
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    if (!World || !Player || Shots.bFinished)
    {
        FMorvekSelfTestRun::Get().SetWaiting("the player character");
        return;
    }
    // The flag is set whether or not the switch is present, so the command line is read once and
    // the player is moved at most once.
    if (!bPlaced)
    {
        bPlaced = true;
        float X = 0.0f;
        if (FParse::Value(FCommandLine::Get(), "ShowcaseX=", X))
            Player->PlaceAt(FVector(X, 0.0, 95.0), 1.0f);
    }
    URealityComponent* Reality = Player->Reality.Get();
    const float Now = float(World->GetTimeSeconds());
    // StepStart is still 0 in the first step, so that step counts from the world's time zero, not
    // from the moment the player was found.
    const float T = Now - StepStart;
    FMorvekSelfTestRun::Get().SetWaiting(Printf("showcase step %d", Step));
    bool bDone = false;
    switch (Step)
    {
    case 0:
        if ((bDone = T >= 6.0f))
            TakeShot("01_side_view");
        break;
    case 1:
        if ((bDone = T >= 0.8f))
        {
            // The fight switches the manual cut off when it begins, before this step comes.
            Player->bManualCutEnabled = true;
            Player->PressCut();
        }
        break;
    case 2:
        // Half the cut's own duration: a cut of 1.2 s is pictured at 0.6 s. Without a reality
        // component the wait is 0 and the picture comes on the step's first tick.
        if ((bDone = T >= 0.5f * (Reality ? Reality->CutDurationSeconds : 0.0f)))
            TakeShot("02_mid_cut");
        break;
    case 3:
        // The assignment inside the condition lets the step finish without a reality component;
        // only the change of view needs one. A shift still running holds the step back however
        // long it takes.
        if ((bDone = T >= 1.5f && !(Reality && Reality->bShifting)) && Reality)
            Reality->bThirdPerson = false;
        break;
    case 4:
        // The camera eases in from over the shoulder: the picture waits until it is at the eyes.
        if ((bDone = !Reality || Reality->ThirdPersonBlend <= ArrivedBlend || T >= 3.0f))
            TakeShot("03_first_person", Reality ? Printf("arm %.2f", Reality->ThirdPersonBlend) : FString());
        break;
    case 5:
        if ((bDone = T >= 0.8f) && Reality)
            Reality->bThirdPerson = true;
        break;
    case 6:
        if ((bDone = T >= 1.2f))
            TakeShot("04_over_shoulder", Reality ? Printf("arm %.2f", Reality->ThirdPersonBlend) : FString());
        break;
    default:
        if (T >= 1.5f)
            Shots.Finish("Showcase/shots.txt");
        return;
    }
    if (bDone)
    {
        ++Step;
        StepStart = Now;
    }
}
