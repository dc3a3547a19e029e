#include "SelfTests/MorvekAutoTest.h"

MORVEK_IMPLEMENT_CLASS(AMorvekAutoTest, CLASS_None) {}
