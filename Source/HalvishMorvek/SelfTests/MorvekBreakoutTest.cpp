#include "SelfTests/MorvekBreakoutTest.h"

MORVEK_IMPLEMENT_CLASS(AMorvekBreakoutTest, CLASS_None)
{
}
