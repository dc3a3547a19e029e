/*
 * Checks two command-line switches once the base class has handled world begin play, and spawns a
 * single test actor at the origin if either is present.
 */
#include "SelfTests/MorvekBoss2DTestSubsystem.h"

#include "SelfTests/MorvekBoss2DTestActor.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(UMorvekBoss2DTestSubsystem, CLASS_None)
{
}

bool UMorvekBoss2DTestSubsystem::IsShotsOnly(const FString& CommandLine)
{
    return FParse::Param(CommandLine, "MorvekBoss2DShots") && !FParse::Param(CommandLine, "MorvekBoss2DTest");
}

void UMorvekBoss2DTestSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    const FString& CommandLine = FCommandLine::Get();
    if (!FParse::Param(CommandLine, "MorvekBoss2DTest") && !FParse::Param(CommandLine, "MorvekBoss2DShots"))
        return;
    // The flag is set after SpawnActor returns, so code run during the spawn sees its default.
    if (AMorvekBoss2DTestActor* Test = InWorld.SpawnActor<AMorvekBoss2DTestActor>(FVector::ZeroVector, FRotator::ZeroRotator))
        Test->bShotsOnly = IsShotsOnly(CommandLine);
}
