#include "system/capture/capture_options.h"

#include <sys/stat.h>

#include <cctype>

#include "system/number_arguments.h"

namespace {

bool EndsWith(const std::string& text, const char* tail) {
    const std::string t(tail);
    if (text.size() < t.size()) return false;
    for (size_t i = 0; i < t.size(); ++i) {
        const char a = static_cast<char>(std::tolower(static_cast<unsigned char>(text[text.size() - t.size() + i])));
        if (a != t[i]) return false;
    }
    return true;
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Fail(std::string* error, const std::string& text) {
    *error = text;
    return false;
}

}  // namespace

const char* CaptureUsage() {
    return "usage: roroz-capture OUT [--dat FILE] [--size WxH] [--fps N] [--supersample N] [--crf N] "
           "[--frames N,N...] [--quiet]";
}

bool ParseCaptureArguments(int argc, const char* const* argv, const char* defaultDataFile, CaptureOptions* options,
                           std::string* error) {
    *options = CaptureOptions{};
    options->dataFile = defaultDataFile ? defaultDataFile : "";
    if (argc > 0 && argv[0] && argv[0][0]) {
        const std::string self = argv[0];
        options->program = self.substr(self.find_last_of('/') + 1);
    }
    bool haveOutput = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i] ? argv[i] : "";
        if (argument == "--help" || argument == "-h") {
            options->help = true;
            return true;
        }
        if (argument == "--quiet") {
            options->quiet = true;
            continue;
        }
        const bool takesValue = argument == "--dat" || argument == "--size" || argument == "--fps" ||
                                argument == "--supersample" || argument == "--crf" || argument == "--frames";
        if (takesValue) {
            if (i + 1 >= argc || argv[i + 1] == nullptr) return Fail(error, argument + " needs a value");
            const std::string value = argv[++i];
            if (argument == "--dat") {
                if (value.empty()) return Fail(error, "--dat needs a file name");
                options->dataFile = value;
            } else if (argument == "--size") {
                if (!ParseNumberPair(value, 'x', kCaptureMinSide, kCaptureMaxSide, &options->width, &options->height)) {
                    return Fail(error, "--size wants WxH, each from " + std::to_string(kCaptureMinSide) + " to " +
                                           std::to_string(kCaptureMaxSide) + ", not \"" + value + "\"");
                }
            } else if (argument == "--fps") {
                if (!ParseWholeNumber(value, 1, kCaptureMaxFps, &options->fps)) {
                    return Fail(error, "--fps wants a whole number from 1 to " + std::to_string(kCaptureMaxFps) +
                                           ", not \"" + value + "\"");
                }
            } else if (argument == "--supersample") {
                if (!ParseWholeNumber(value, 1, kCaptureMaxSupersample, &options->supersample)) {
                    return Fail(error, "--supersample wants a whole number from 1 to " +
                                           std::to_string(kCaptureMaxSupersample) + ", not \"" + value + "\"");
                }
            } else if (argument == "--frames") {
                std::vector<int> frames;
                if (!ParseNumberList(value, 0, kCaptureMaxFrame, &frames)) {
                    return Fail(error, "--frames wants frame numbers from 0 to " + std::to_string(kCaptureMaxFrame) +
                                           " separated by commas, not \"" + value + "\"");
                }
                options->frames.assign(frames.begin(), frames.end());
            } else if (!ParseWholeNumber(value, 0, kCaptureMaxCrf, &options->crf)) {
                return Fail(error, "--crf wants a whole number from 0 to " + std::to_string(kCaptureMaxCrf) +
                                       ", not \"" + value + "\"");
            }
            continue;
        }
        if (argument.size() > 1 && argument[0] == '-') return Fail(error, "unknown option " + argument);
        if (haveOutput) return Fail(error, "more than one output given (\"" + argument + "\")");
        if (argument.empty()) return Fail(error, "the output name is empty");
        options->output = argument;
        haveOutput = true;
    }
    if (!haveOutput) return Fail(error, "no output given");

    const std::string& out = options->output;
    if (out.back() == '/' || IsDirectory(out)) {
        options->container = CaptureContainer::PngDirectory;
    } else if (EndsWith(out, ".mp4")) {
        options->container = CaptureContainer::Mp4;
    } else if (EndsWith(out, ".mkv")) {
        options->container = CaptureContainer::Mkv;
    } else {
        return Fail(error, "unknown output kind \"" + out +
                               "\": name a .mp4 or .mkv file, or a directory (ending in /) for PNG frames");
    }
    if (!options->frames.empty() && options->container != CaptureContainer::PngDirectory) {
        return Fail(error, "--frames writes PNG frames: name a directory (ending in /) as the output");
    }
    // 4:2:0 chroma halves both sides.
    if (options->container == CaptureContainer::Mp4 && (options->width % 2 != 0 || options->height % 2 != 0)) {
        return Fail(error, "H.264 needs an even width and height, not " + std::to_string(options->width) + "x" +
                               std::to_string(options->height));
    }
    return true;
}
