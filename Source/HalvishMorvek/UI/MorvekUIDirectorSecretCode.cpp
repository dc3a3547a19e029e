// The hidden input sequence: ten presses on the settings page (while its hidden rows are locked)
// or on the contract's Terms page unlock the hidden settings for the rest of the run.

#include "UI/MorvekUIDirector.h"

#include "Audio/MorvekAudio.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "UI/MorvekUIScreen.h"

#include <algorithm>

uint8 AMorvekUIDirector::ClassifySecretKey(const FKey& Key)
{
    static const std::pair<FName, uint8> Classes[] = {
        {FName("Up"), 0}, {FName("Gamepad_DPad_Up"), 0}, {FName("Down"), 1}, {FName("Gamepad_DPad_Down"), 1},
        {FName("Left"), 2}, {FName("Gamepad_DPad_Left"), 2}, {FName("Right"), 3}, {FName("Gamepad_DPad_Right"), 3},
        {FName("B"), 4}, {FName("Gamepad_FaceButton_Right"), 4}, {FName("A"), 5}, {FName("Gamepad_FaceButton_Bottom"), 5}};
    for (const auto& [Name, Code] : Classes)
        if (Key.GetFName() == Name)
            return Code;
    return 6;
}

bool AMorvekUIDirector::FeedSecretCode(const FKey& Key, bool bIsRepeat)
{
    const FName Page = Contract ? Contract->GetPageName() : Screen ? Screen->GetPageName() : NAME_None;
    const bool bOnContract = Contract && Page == FName("Contract") && Contract->GetPhaseName() == FName("Terms");
    const bool bWatching = Flow && ListeningRow == INDEX_NONE &&
                           ((Page == FName("Settings") && !Flow->AreSecretsUnlocked()) || bOnContract);
    if (!bWatching)
    {
        CodeHistory.clear();
        CodeProgress = 0;
        return false;
    }
    if (bIsRepeat)
        return false;
    const uint8 Code = ClassifySecretKey(Key);
    const int32 Before = CodeProgress;
    CodeHistory.push_back(Code);
    if (CodeHistory.size() > SecretSequence.size())
        CodeHistory.erase(CodeHistory.begin());
    // The longest tail of the history that begins the sequence.
    CodeProgress = 0;
    for (int32 N = int32(CodeHistory.size()); N >= 1; --N)
        if (std::equal(CodeHistory.end() - N, CodeHistory.end(), SecretSequence.begin()))
        {
            CodeProgress = N;
            break;
        }
    if (CodeProgress == int32(SecretSequence.size()))
    {
        CodeHistory.clear();
        CodeProgress = 0;
        Flow->SetSecretsUnlocked(true);
        if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
            Audio->PlayCue(this, FName("reality_glint_triple"));
        if (bOnContract)
            Contract->OnSecretsUnlocked();
        return true;
    }
    // Every press the sequence expects next is kept from the page, so typing it changes no value
    // there; Up and Down only move the selection and pass (the sequence starts with one of them).
    return CodeProgress == Before + 1 && Code != 0 && Code != 1;
}
