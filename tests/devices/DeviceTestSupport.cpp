// The device test program keeps its user data in a home folder of its own
// (tests/common/PrivateHome.cpp, linked with this program).
#include "DeviceTestSupport.h"
