#include "system/run_flags.h"

// Constant-initialised: it is zero before any constructor of the program
// runs, whatever the order of the objects around it.
RunFlagsWord RunFlags{0};
