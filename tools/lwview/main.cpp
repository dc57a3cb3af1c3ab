// lwview SCENE.lws (--dir DIR | --dat A.DAT) [--frames A:B --png OUTDIR] [--size WxH]

#include <cstdio>
#include <string>

#include "lwview/options.h"
#include "lwview/viewer.h"

int main(int argc, char** argv) {
    lwview::Options options;
    std::string error;
    if (!lwview::ParseOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "lwview: %s\n%s", error.c_str(), lwview::kUsage);
        return lwview::kExitBadArguments;
    }
    if (options.help) {
        std::fputs(lwview::kUsage, stdout);
        return lwview::kExitOk;
    }
    return options.pictures ? lwview::RenderPictures(options) : lwview::PlayInWindow(options);
}
