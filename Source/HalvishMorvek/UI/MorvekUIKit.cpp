/*
 * Tests one font file at construction to stand for the whole kit; later file changes do not alter
 * the answer.
 */
#include "UI/MorvekUIKit.h"

#include "Flow/MorvekFlowSubsystem.h"

#include "Core/Paths.h"

FMorvekUIKit::FMorvekUIKit(UMorvekFlowSubsystem* InOwner) : Owner(InOwner)
{
    bKitPresent = FPaths::FileExists(GetKitDir() + "fonts/serif_white.png");
}

FString FMorvekUIKit::GetUIDir()
{
    return FPaths::ProjectContentDir() + "UI/";
}

FString FMorvekUIKit::GetKitDir()
{
    return GetUIDir() + "kit/";
}
