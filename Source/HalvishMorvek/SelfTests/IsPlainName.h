#pragma once
// IsPlainName: whether a name given on a self-test's command line may become one file or folder
// name under the Saved folder: one plain name of [A-Za-z0-9_.-], not "." and holding no "..".
// Callers that get false warn and keep their default.

#include "Core/CoreTypes.h"

[[nodiscard]] bool IsPlainName(const FString& Name);
