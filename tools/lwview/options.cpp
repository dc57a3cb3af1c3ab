/*
 * Turns the command line into an Options value in two stages. A single pass over the arguments
 * checks each one by itself and stores its value; the checks after the loop judge which options
 * need or exclude each other, which has to wait because they may come in any order. The first
 * problem ends the parse with false and its reason in *error. The result also decides, through
 * pictures, whether main renders files or opens a window.
 */
#include "lwview/options.h"

#include <cctype>

#include "sync/editor_address.h"
#include "system/number_arguments.h"

namespace lwview {

namespace {

// A scene's name ends in .lws (in any case).
bool IsSceneName(const std::string& text) {
    // Without this check size() - 4 would wrap around for a shorter name and substr would throw.
    if (text.size() < 4) return false;
    std::string end = text.substr(text.size() - 4);
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the cast to unsigned char.
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".lws";
}

}  // namespace

// Resetting *options first keeps values of an earlier parse from leaking in. After false it may be
// half filled, so use it only when the result is true.
bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error) {
    *options = Options{};
    // These flags tell an option that was given from one left out, which the values cannot:
    // --frames 0:0 stores the same numbers as the defaults.
    bool haveDir = false;
    bool haveDat = false;
    bool haveFrames = false;
    bool havePng = false;
    bool haveSize = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i] ? argv[i] : "";
        // Returns before the later checks, so help needs no scene or source. A bad argument
        // standing before it is still reported first.
        if (argument == "--help" || argument == "-h") {
            options->help = true;
            return true;
        }
        if (argument == "--watch") {
            if (options->watch) {
                *error = "--watch given twice";
                return false;
            }
            options->watch = true;
            continue;
        }
        if (argument == "--sync") {
            if (options->sync) {
                *error = "--sync given twice";
                return false;
            }
            options->sync = true;
            // The address is optional: the next argument is one unless it is
            // an option or the scene.
            std::string address;
            // In "--sync studio:1400 a.lws" the address is taken and skipped by ++i; in "--sync
            // A.LWS" the name stays for the next round as the scene. A scene name without that
            // ending has to stand elsewhere.
            if (i + 1 < argc && argv[i + 1] != nullptr && argv[i + 1][0] != '-' && !IsSceneName(argv[i + 1]))
                address = argv[++i];
            if (!synctrack::ParseEditorAddress(address, &options->syncHost, &options->syncPort, error)) {
                *error = "--sync " + *error;
                return false;
            }
            continue;
        }
        if (argument == "--music") {
            if (!options->music.empty()) {
                *error = "--music given twice";
                return false;
            }
            // An empty value is refused because an empty music string means "not given" here and
            // in the viewer.
            if (i + 1 >= argc || argv[i + 1] == nullptr || argv[i + 1][0] == '\0') {
                *error = "--music needs a module file";
                return false;
            }
            options->music = argv[++i];
            continue;
        }
        const bool takesValue = argument == "--dir" || argument == "--dat" || argument == "--frames" ||
                                argument == "--png" || argument == "--size";
        if (takesValue) {
            if (i + 1 >= argc || argv[i + 1] == nullptr) {
                *error = argument + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like, so "--dir --dat" names a
            // directory called --dat.
            const std::string value = argv[++i];
            // Only the five options of takesValue get here, so the last case can only be --size.
            bool* seen = argument == "--dir"      ? &haveDir
                         : argument == "--dat"    ? &haveDat
                         : argument == "--frames" ? &haveFrames
                         : argument == "--png"    ? &havePng
                                                  : &haveSize;
            if (*seen) {
                *error = argument + " given twice";
                return false;
            }
            *seen = true;
            if (argument == "--dir" || argument == "--dat") {
                if (value.empty()) {
                    *error = argument + " needs a non-empty path";
                    return false;
                }
                // Both options share source, and the later one overwrites it. That does no harm,
                // as the check after the loop refuses the two together.
                options->source = value;
                options->fromDataFile = argument == "--dat";
            } else if (argument == "--png") {
                if (value.empty()) {
                    *error = "--png needs a non-empty directory";
                    return false;
                }
                options->outputDirectory = value;
            } else if (argument == "--frames") {
                if (!ParseNumberPair(value, ':', 0, kMaxFrame, &options->firstFrame, &options->lastFrame)) {
                    *error = "--frames wants A:B, two whole numbers from 0 to " + std::to_string(kMaxFrame) +
                             " (got \"" + value + "\")";
                    return false;
                }
                // Both ends are rendered, so equal numbers are fine: 5:5 gives one picture.
                if (options->firstFrame > options->lastFrame) {
                    *error = "--frames " + value + ": the first frame comes after the last";
                    return false;
                }
            } else {
                if (!ParseNumberPair(value, 'x', 1, kMaxSide, &options->width, &options->height)) {
                    *error = "--size wants WxH, two whole numbers from 1 to " + std::to_string(kMaxSide) + " (got \"" +
                             value + "\")";
                    return false;
                }
            }
            continue;
        }
        // A lone "-" is not treated as an option and falls through to become the scene name.
        if (argument.size() > 1 && argument[0] == '-') {
            *error = "unknown option " + argument;
            return false;
        }
        if (!options->scene.empty()) {
            *error = "more than one scene given (" + options->scene + ", " + argument + ")";
            return false;
        }
        if (argument.empty()) {
            *error = "the scene name is empty";
            return false;
        }
        options->scene = argument;
    }
    if (options->scene.empty()) {
        *error = "no scene given";
        return false;
    }
    // Equal flags mean both or neither, and haveDir then tells which of the two messages fits.
    if (haveDir == haveDat) {
        *error =
            haveDir ? "give either --dir or --dat, not both" : "give the files' source with --dir DIR or --dat A.DAT";
        return false;
    }
    // Past this check haveFrames and havePng are equal, so the tests below ask only for
    // haveFrames.
    if (haveFrames != havePng) {
        *error = haveFrames ? "--frames needs --png OUTDIR" : "--png needs --frames A:B";
        return false;
    }
    if (options->watch && haveFrames) {
        *error = "--watch plays in a window; it does not go with --frames and --png";
        return false;
    }
    // With both options given the message names --sync alone.
    if ((options->sync || !options->music.empty()) && haveFrames) {
        *error = std::string(options->sync ? "--sync" : "--music") +
                 " plays in a window; it does not go with --frames and --png";
        return false;
    }
    options->pictures = haveFrames;
    return true;
}

}  // namespace lwview
