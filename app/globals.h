#pragma once
// The engine's global objects. They are defined together in globals.cpp so
// that they come to life in this order and die in the reverse one.

#include "system/debug_system.h"
#include "system/run_flags.h"
#include "system/system.h"
#include "vfs/file_system.h"

extern System engineSystem;
extern FileSystem fileSystem;
