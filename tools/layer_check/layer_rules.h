#pragma once
// The engine's layer rules: each engine folder may use only the folders
// listed before it in the README's "Layers" section. Checked on the sources
// (#include lines) and on the built libraries (symbols one needs that only a
// later folder's library defines).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace layers {

// The folders of the README's "## Layers" section in their order, lowest
// first: the numbered lines "N. `folder/` ...". None when the section is
// missing or lists no folder.
std::optional<std::vector<std::string>> ReadOrder(const std::string& readme);

// The layer a path inside the tree belongs to: the longest listed folder it
// lies in ("system/platform/x.h" is system/platform's, not system's); -1
// when it lies in none.
int LayerOf(const std::string& relativePath, const std::vector<std::string>& order);

// One #include that goes up the order, or into a program on the engine.
struct IncludeViolation {
    std::string file;     // relative to the root
    int line = 0;
    std::string included;
};

// Every #include "..." of the .h and .cpp files under the listed folders of
// `root` that names a file of a later layer, or of app/, tools/, tests/,
// bench/ or examples/.
std::vector<IncludeViolation> FindIncludeViolations(const std::filesystem::path& root,
                                                    const std::vector<std::string>& order);

// One symbol a layer's library needs that only a later layer's library
// defines: a call up the order that no #include shows (a member declared low
// and defined high).
struct SymbolViolation {
    std::string layer;
    std::string symbol;
    std::string definedIn;
};

// `libraries[i]` is layer i's static library (empty: the layer builds none).
// Reads them with nm. False in `ok` when nm cannot be run on one.
std::vector<SymbolViolation> FindSymbolViolations(const std::vector<std::string>& order,
                                                  const std::vector<std::string>& libraries, bool* ok);

}  // namespace layers
