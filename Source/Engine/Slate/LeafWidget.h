#pragma once
// SLeafWidget: a widget without children that paints itself; the game's overlays, HUD and menu
// screens derive from it and override OnPaint and ComputeDesiredSize.

#include "Slate/Widget.h"

class SLeafWidget : public SWidget
{
};
