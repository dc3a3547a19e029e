// The engine's own console variables that the game reads and writes. The renderer finds them by
// name and honours those it can.

#include "Core/ConsoleManager.h"

namespace
{
// The defaults are registered at constructor priority, so a later Set from any setter replaces
// them. IConsoleVariable does not clamp, so code reading this value can meet numbers outside
// 10..400.
TAutoConsoleVariable<float> CVarScreenPercentage("r.ScreenPercentage", 100.0f,
    "Percentage of the viewport's size the 3D scene is rendered at, then scaled up (10..400).");
// With 3, cells 6 pixels wide give a scene at half the width and height, while cells of 3 pixels
// or fewer leave its size alone.
TAutoConsoleVariable<float> CVarPostCellScene("r.PostCellScene", 0.0f,
    "With a post-process material that shows the scene in cells (the pixel look), the 3D scene is rendered at this "
    "many pixels a cell when its cells are larger, its pixels centred on the cells, then scaled up before the "
    "material; draws the material shows at their own pixels (text, sprites, the player) still draw at full size "
    "(0: the scene keeps its size). Off by default: 3 makes the boss arena's frame at 1920 x 1080 under half as "
    "costly, but details finer than a cell (thin lines in the void, the tutorial ground's specks) come out otherwise.");
// An int variable, so a float given to Set is truncated: 2.9 selects mode 2.
TAutoConsoleVariable<int32> CVarCustomDepth("r.CustomDepth", 1,
    "Custom depth pass: 0 off, 1 on when a primitive asks for it, 2 always, 3 always with stencil.");
TAutoConsoleVariable<int32> CVarAntiAliasingMethod("r.AntiAliasingMethod", 4,
    "Anti-aliasing: 0 none, 1 FXAA, 2 temporal, 3 MSAA, 4 temporal super resolution.");
TAutoConsoleVariable<int32> CVarGlobalIlluminationQuality("sg.GlobalIlluminationQuality", 3,
    "Global illumination quality level: 0 low .. 3 epic, 4 cinematic.");
// Like the levels above, any int is stored, including one outside 0..4.
TAutoConsoleVariable<int32> CVarReflectionQuality("sg.ReflectionQuality", 3,
    "Reflection quality level: 0 low .. 3 epic, 4 cinematic.");
}
