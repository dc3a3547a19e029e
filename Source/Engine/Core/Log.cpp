/*
 * Formats a message and passes it to the installed sink, or to stderr when there is none. The
 * level and the sink live in function-local statics, created on first use, so logging also works
 * while other globals are still being constructed. Write does not check the level itself; UE_LOG
 * does that before calling it.
 */
#include "Core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

DEFINE_LOG_CATEGORY(LogTemp);
DEFINE_LOG_CATEGORY(LogEngine);

namespace
{
const char* VerbosityName(ELogVerbosity V)
{
    switch (V)
    {
    case ELogVerbosity::Fatal: return "Fatal";
    case ELogVerbosity::Error: return "Error";
    case ELogVerbosity::Warning: return "Warning";
    case ELogVerbosity::Display: return "Display";
    case ELogVerbosity::Log: return "Log";
    case ELogVerbosity::Verbose: return "Verbose";
    case ELogVerbosity::VeryVerbose: return "VeryVerbose";
    }
    return "Log";
}

ELogVerbosity InitialVerbosity()
{
    const char* Env = std::getenv("MORVEK_LOG_LEVEL");
    if (Env)
    {
        // Compares names without regard to case, so "warning" gives Warning; an unknown name falls
        // through to Log.
        for (int V = 0; V <= int(ELogVerbosity::VeryVerbose); ++V)
            if (strcasecmp(Env, VerbosityName(ELogVerbosity(V))) == 0)
                return ELogVerbosity(V);
    }
    return ELogVerbosity::Log;
}

ELogVerbosity& MaxVerbosity()
{
    // The environment is read once, on first use; later changes to the variable have no effect.
    static ELogVerbosity Value = InitialVerbosity();
    return Value;
}

MorvekLog::FLogSink& Sink()
{
    static MorvekLog::FLogSink Value;
    return Value;
}
}

namespace MorvekLog
{
ELogVerbosity GetMaxVerbosity() { return MaxVerbosity(); }
void SetMaxVerbosity(ELogVerbosity Verbosity) { MaxVerbosity() = Verbosity; }
void SetSink(FLogSink NewSink) { Sink() = std::move(NewSink); }

void Write(const FLogCategory& Category, ELogVerbosity Verbosity, const char* Format, ...)
{
    char Stack[1024];
    va_list Args;
    va_start(Args, Format);
    va_list Copy;
    // The first vsnprintf uses up Args, so a second pass needs its own copy.
    va_copy(Copy, Args);
    const int Needed = std::vsnprintf(Stack, sizeof(Stack), Format, Args);
    va_end(Args);
    FString Message;
    // Needed leaves out the terminating zero: 1023 characters still fit, 1024 take the second
    // pass.
    if (Needed >= int(sizeof(Stack)))
    {
        Message.resize(size_t(Needed));
        std::vsnprintf(Message.data(), size_t(Needed) + 1, Format, Copy);
    }
    else if (Needed > 0)
    {
        Message.assign(Stack, size_t(Needed));
    }
    va_end(Copy);

    if (Sink())
        Sink()(Category, Verbosity, Message);
    else
        std::fprintf(stderr, "%s: %s: %s\n", Category.Name, VerbosityName(Verbosity), Message.c_str());

    // Comes after the output, so the message is delivered before the process ends.
    if (Verbosity == ELogVerbosity::Fatal)
        std::abort();
}
}
