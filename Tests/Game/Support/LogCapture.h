#pragma once
// Collects the warnings and errors logged while it lives (one at a time: it takes the log's sink).

#include "Core/Log.h"

#include <vector>

struct FLogCapture
{
    std::vector<FString> Warnings;
    FLogCapture()
    {
        MorvekLog::SetSink([this](const FLogCategory&, ELogVerbosity V, const FString& Message) {
            if (V <= ELogVerbosity::Warning)
                Warnings.push_back(Message);
        });
    }
    ~FLogCapture() { MorvekLog::SetSink({}); }
    FLogCapture(const FLogCapture&) = delete;
    FLogCapture& operator=(const FLogCapture&) = delete;

    [[nodiscard]] bool Mentions(const FString& Text) const
    {
        for (const FString& W : Warnings)
            if (W.find(Text) != FString::npos)
                return true;
        return false;
    }
};
