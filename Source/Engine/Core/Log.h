#pragma once
// Logging with a category and a verbosity, printf-style:
//   UE_LOG(LogMorvekFlow, Warning, "Missing file %s", Path.c_str());
// Categories are declared with DECLARE_LOG_CATEGORY_EXTERN(Name) in a header and defined once
// with DEFINE_LOG_CATEGORY(Name), or made file-local with DEFINE_LOG_CATEGORY_STATIC(Name).
// Fatal logs and aborts; it is only for corrupt state.

#include "Core/CoreTypes.h"

#include <functional>

enum class ELogVerbosity : uint8 { Fatal, Error, Warning, Display, Log, Verbose, VeryVerbose };

struct FLogCategory
{
    const char* Name;
};

namespace MorvekLog
{
// Messages above this verbosity are dropped (default Log; MORVEK_LOG_LEVEL env overrides).
ELogVerbosity GetMaxVerbosity();
void SetMaxVerbosity(ELogVerbosity Verbosity);

// Tests capture log output here; an empty function restores printing to stderr.
using FLogSink = std::function<void(const FLogCategory&, ELogVerbosity, const FString&)>;
void SetSink(FLogSink Sink);

void Write(const FLogCategory& Category, ELogVerbosity Verbosity, const char* Format, ...)
    __attribute__((format(printf, 3, 4)));
}

#define DECLARE_LOG_CATEGORY_EXTERN(CategoryName) extern FLogCategory CategoryName
#define DEFINE_LOG_CATEGORY(CategoryName) FLogCategory CategoryName{#CategoryName}
#define DEFINE_LOG_CATEGORY_STATIC(CategoryName) static FLogCategory CategoryName{#CategoryName}

#define UE_LOG(CategoryName, VerbosityName, Format, ...)                                            \
    do {                                                                                            \
        if (ELogVerbosity::VerbosityName <= MorvekLog::GetMaxVerbosity())                           \
            MorvekLog::Write(CategoryName, ELogVerbosity::VerbosityName, Format, ##__VA_ARGS__);    \
    } while (0)

DECLARE_LOG_CATEGORY_EXTERN(LogTemp);
DECLARE_LOG_CATEGORY_EXTERN(LogEngine);
