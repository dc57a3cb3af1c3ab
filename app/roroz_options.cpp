/*
 * Reads the arguments left to right into freshly reset options and stops at the first problem,
 * returning false with a message in `error`. Rules that link options wait until all are read, so
 * their order is free.
 */
#include "app/roroz_options.h"

#include "sync/editor_address.h"
#include "system/number_arguments.h"

bool ParseRorozArguments(int argc, const char* const* argv, RorozOptions* options, std::string* error) {
    *options = RorozOptions{};
    // These record that an option was given, for the duplicate check and the final check against
    // --edit.
    bool haveSync = false;
    bool haveSize = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i] != nullptr ? argv[i] : "";
        if (argument == "--help" || argument == "-h") {
            // Help wins at once: later arguments go unread and the final --edit check is skipped.
            options->help = true;
            return true;
        }
        if (argument != "--edit" && argument != "--sync" && argument != "--size") {
            *error = argument.size() > 1 && argument[0] == '-' ? "unknown option " + argument
                                                                 : "unexpected argument \"" + argument + "\"";
            return false;
        }
        if (i + 1 >= argc || argv[i + 1] == nullptr) {
            *error = argument + " needs a value";
            return false;
        }
        // The next argument is taken as the value whatever it looks like, so "--edit --size" names
        // a folder called "--size".
        const std::string value = argv[++i];
        if ((argument == "--edit" && options->edit) || (argument == "--sync" && haveSync) ||
            (argument == "--size" && haveSize)) {
            *error = argument + " is given twice";
            return false;
        }
        if (argument == "--edit") {
            if (value.empty()) {
                *error = "--edit needs a folder";
                return false;
            }
            options->edit = true;
            options->directory = value;
        } else if (argument == "--sync") {
            haveSync = true;
            if (!synctrack::ParseEditorAddress(value, &options->editorHost, &options->editorPort, error)) {
                *error = "--sync: " + *error;
                return false;
            }
        } else {
            haveSize = true;
            if (!ParseNumberPair(value, 'x', 1, kRorozMaxSide, &options->width, &options->height)) {
                *error = "--size wants WxH, two whole numbers from 1 to " + std::to_string(kRorozMaxSide) +
                         " (got \"" + value + "\")";
                return false;
            }
        }
    }
    // Checked after the loop so that "--size 640x480 --edit dir" works as well as the reverse
    // order.
    if (!options->edit && (haveSync || haveSize)) {
        *error = "--sync and --size go with --edit";
        return false;
    }
    return true;
}
