#include "Core/Log.h"

// Placeholder entry point: the frame loop arrives with the framework.
int main(int, char**)
{
    UE_LOG(LogEngine, Display, "HalvishMorvek starting");
    return 0;
}
