// layer_check: fails when an engine folder uses a folder above it.
//   layer_check SOURCE_ROOT [LAYER=LIBRARY ...]
// Reads the order from SOURCE_ROOT/README.md ("## Layers"), checks every
// #include of the engine's folders, and, for each LAYER=LIBRARY given, the
// symbols that library needs from the libraries of later layers.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "layer_rules.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: layer_check SOURCE_ROOT [LAYER=LIBRARY ...]\n");
        return 2;
    }
    const std::string root = argv[1];
    std::ifstream in(root + "/README.md");
    std::stringstream text;
    text << in.rdbuf();
    const auto order = layers::ReadOrder(text.str());
    if (!order) {
        std::fprintf(stderr, "layer_check: %s/README.md has no \"## Layers\" section listing the folders\n",
                     root.c_str());
        return 1;
    }
    int failures = 0;
    for (const auto& v : layers::FindIncludeViolations(root, *order)) {
        std::fprintf(stderr, "layer_check: %s:%d includes \"%s\", which is not below it\n", v.file.c_str(), v.line,
                     v.included.c_str());
        ++failures;
    }
    std::vector<std::string> libraries(order->size());
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const size_t equals = argument.find('=');
        bool known = false;
        for (size_t k = 0; equals != std::string::npos && k < order->size(); ++k)
            if ((*order)[k] == argument.substr(0, equals)) {
                libraries[k] = argument.substr(equals + 1);
                known = true;
            }
        if (!known) {
            std::fprintf(stderr, "layer_check: %s names no layer of the README\n", argv[i]);
            return 2;
        }
    }
    bool ok = true;
    for (const auto& v : layers::FindSymbolViolations(*order, libraries, &ok)) {
        std::fprintf(stderr, "layer_check: %s needs %s, which only %s defines\n", v.layer.c_str(), v.symbol.c_str(),
                     v.definedIn.c_str());
        ++failures;
    }
    if (!ok) {
        std::fprintf(stderr, "layer_check: nm could not read every library\n");
        return 1;
    }
    std::printf("layer_check: %zu layers, %d violations\n", order->size(), failures);
    return failures == 0 ? 0 : 1;
}
