// A capture whose program ends badly, for capture_signal_test: the real
// capture routine around a main routine of a few blank frames. CAPTURE_ENDING
// chooses how it ends:
//   segv, abort, fpe   after three frames, a bad pointer, abort() or an
//                      integer division by zero;
//   end                after three frames, a normal return;
//   (unset)            frames until the run flags say stop (Ctrl-C).
// After the third frame it writes the file "drawing" in the working
// directory, first saying on standard error whether CAPTURE_PRESENT (a path)
// exists then. The muxer's trailer, written by the output's final flush,
// first writes the file "flushing" and then waits up to a minute: a test
// sends its second Ctrl-C while the flush is certainly under way.

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "system/capture/capture_run.h"
#include "system/system.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

System captureSystem;
int* volatile badPointer = reinterpret_cast<int*>(0x10);
volatile int seven = 7;
volatile int zero = 0;

std::string Ending() {
    const char* ending = std::getenv("CAPTURE_ENDING");
    return ending ? ending : "";
}

void Touch(const char* name) {
    if (FILE* file = std::fopen(name, "w")) std::fclose(file);
}

// The sanitizers' own check of the division would end the run before the
// processor's exception does.
__attribute__((no_sanitize("undefined"))) int DivideByZero() { return seven / zero; }

void Crash(const std::string& how) {
    if (how == "segv") *badPointer = 42;
    if (how == "abort") std::abort();
    if (how == "fpe") std::printf("%d\n", DivideByZero());
}

int BlankFrames(RunFlagsWord* flags) {
    const std::string ending = Ending();
    for (int frame = 0; frame < 100000 && flags->load() == 0; ++frame) {
        captureSystem.Clear();
        captureSystem.Swap();
        if (frame != 2) continue;
        const char* present = std::getenv("CAPTURE_PRESENT");
        std::fprintf(stderr, "present before the end: %s\n", present && access(present, F_OK) == 0 ? "yes" : "no");
        Touch("drawing");
        Crash(ending);
        if (ending == "end") break;
    }
    return 0;
}

}  // namespace

extern "C" int av_write_trailer(AVFormatContext* context) {
    Touch("flushing");
    for (int i = 0; i < 6000; ++i) usleep(10000);
    using Trailer = int (*)(AVFormatContext*);
    const auto real = reinterpret_cast<Trailer>(dlsym(RTLD_NEXT, "av_write_trailer"));
    return real ? real(context) : AVERROR_UNKNOWN;
}

int main(int argc, char** argv) {
    // The crashes here are on purpose: no core files.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    CaptureOptions options;
    std::string error;
    if (!ParseCaptureArguments(argc, argv, "", &options, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return CaptureBadArguments;
    }
    Settings settings;
    System::SetDefaults(settings);
    return CaptureRoutine(captureSystem, settings, "CaptureEnding", options, BlankFrames, nullptr);
}
