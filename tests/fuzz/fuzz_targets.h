#pragma once
// One entry per fuzz target. The libFuzzer executables and the replay test
// call the same functions: each takes one input and returns 0; a problem
// shows as a sanitizer report or an abort, never as a return value.

#include <cstddef>
#include <cstdint>

int FuzzDataFile(const uint8_t* data, size_t size);
int FuzzLwo(const uint8_t* data, size_t size);
int FuzzLws(const uint8_t* data, size_t size);
int FuzzMdd(const uint8_t* data, size_t size);
int FuzzPicture(const uint8_t* data, size_t size);
int FuzzSound(const uint8_t* data, size_t size);
int FuzzActions(const uint8_t* data, size_t size);
int FuzzLwprep(const uint8_t* data, size_t size);
int FuzzRocket(const uint8_t* data, size_t size);
int FuzzTrack(const uint8_t* data, size_t size);
int FuzzEditorStream(const uint8_t* data, size_t size);
int FuzzManifest(const uint8_t* data, size_t size);

struct FuzzTarget {
    const char* name;  // directory name under corpus/, regressions/ and dict/
    int (*entry)(const uint8_t* data, size_t size);
};

// Every target, in a fixed order.
extern const FuzzTarget kFuzzTargets[];
extern const size_t kFuzzTargetCount;
