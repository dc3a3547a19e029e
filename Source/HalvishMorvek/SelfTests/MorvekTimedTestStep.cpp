/*
 * Formats result lines for the timed tests and finds the player they act on.
 */
#include "SelfTests/MorvekTimedTestStep.h"

#include "SelfTests/MorvekTestLineForm.h"

#include "Player/MorvekPlayerCharacter.h"

FString FormatTestLine(bool bPass, const FString& Check, const FString& Detail)
{
    // Only the line half of this form is used, so its title never appears.
    static const FMorvekTestLineForm Form = FMorvekTestLineForm::Titled(FString());
    return Form.FormatLine(bPass, Check, Detail);
}

AMorvekPlayerCharacter* GetTestPlayer(const UObject* WorldContext)
{
    return AMorvekPlayerCharacter::Get(WorldContext);
}
