// libFuzzer's entry for one target; ROROZ_FUZZ_ENTRY names its function.

#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return ROROZ_FUZZ_ENTRY(data, size); }
