/*
 * Pairs each corpus directory name with its entry function; the replay test is instantiated over
 * this table, so a new row is replayed too.
 */
#include "fuzz_targets.h"

const FuzzTarget kFuzzTargets[] = {
    {"datafile", FuzzDataFile}, {"lwo", FuzzLwo},         {"lws", FuzzLws},         {"mdd", FuzzMdd},
    {"picture", FuzzPicture},   {"sound", FuzzSound},     {"actions", FuzzActions}, {"lwprep", FuzzLwprep},
    {"rocket", FuzzRocket},     {"track", FuzzTrack},
    {"editor_stream", FuzzEditorStream}, {"manifest", FuzzManifest},
};
const size_t kFuzzTargetCount = sizeof kFuzzTargets / sizeof kFuzzTargets[0];
