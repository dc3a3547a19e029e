#pragma once
// A response (ignore, overlap, block) for every collision channel.

#include "Physics/CollisionChannel.h"

#include <array>

struct FCollisionResponseContainer
{
    // Blocks every channel, the response of a new body.
    FCollisionResponseContainer() { EnumArray.fill(ECR_Block); }
    explicit FCollisionResponseContainer(ECollisionResponse Response) { EnumArray.fill(Response); }

    void SetResponse(ECollisionChannel Channel, ECollisionResponse Response)
    {
        if (Channel < ECC_MAX)
            EnumArray[Channel] = Response;
    }
    void SetAllChannels(ECollisionResponse Response) { EnumArray.fill(Response); }
    // Every channel that currently answers OldResponse answers NewResponse instead.
    void ReplaceChannels(ECollisionResponse OldResponse, ECollisionResponse NewResponse)
    {
        for (ECollisionResponse& Response : EnumArray)
            if (Response == OldResponse)
                Response = NewResponse;
    }
    [[nodiscard]] ECollisionResponse GetResponse(ECollisionChannel Channel) const
    {
        return Channel < ECC_MAX ? EnumArray[Channel] : ECR_Ignore;
    }

    // Per channel, the weaker of the two responses.
    [[nodiscard]] static FCollisionResponseContainer CreateMinContainer(const FCollisionResponseContainer& A,
                                                                        const FCollisionResponseContainer& B)
    {
        FCollisionResponseContainer Result;
        for (int32 I = 0; I < ECC_MAX; ++I)
            Result.EnumArray[I] = A.EnumArray[I] < B.EnumArray[I] ? A.EnumArray[I] : B.EnumArray[I];
        return Result;
    }

    bool operator==(const FCollisionResponseContainer& Other) const = default;

    std::array<ECollisionResponse, ECC_MAX> EnumArray{};
};
