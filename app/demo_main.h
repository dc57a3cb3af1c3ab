#pragma once

#include "system/run_flags.h"

// The demo's main routine, on the render thread with the GL context current.
int DemoMain(RunFlagsWord* flags);
