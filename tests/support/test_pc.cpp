#include "support/test_pc.h"

namespace test_support {

emulated::Machine PC;

}  // namespace test_support
