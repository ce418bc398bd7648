// The machine that in-process tests run the program on, and read afterwards.
#pragma once
#include "platform/emulated/machine.h"

namespace test_support {

extern emulated::Machine PC;

}  // namespace test_support
