// The reflected test types are shared with the object tests.
#include "../Object/ObjectTestTypes.cpp"
