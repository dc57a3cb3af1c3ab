/*
 * Finds uses that go up the folder order, in two separate passes over one order vector, where a
 * folder's index is its rank and 0 is the lowest. ReadOrder builds that vector from the README
 * text, and LayerOf turns a path into an index in it. The include pass walks the sources on disk
 * and compares two such indices per line. The symbol pass runs nm on the built libraries and
 * compares the sets of names they define and need. No state is kept between calls.
 */
#include "layer_rules.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace layers {

namespace fs = std::filesystem;

std::optional<std::vector<std::string>> ReadOrder(const std::string& readme) {
    std::istringstream lines(readme);
    std::string line;
    bool inSection = false;
    std::vector<std::string> order;
    // "3. `system/platform/` windows" yields "system/platform": the group leaves out the last
    // slash, which LayerOf adds back.
    const std::regex item(R"(^\d+\.\s+`([a-z0-9_/]+)/`)");
    while (std::getline(lines, line)) {
        // A "### " heading does not match, as its third character is '#', so subsections stay part
        // of the list.
        if (line.rfind("## ", 0) == 0) {
            if (inSection) break;
            inSection = line == "## Layers";
            continue;
        }
        std::smatch match;
        if (inSection && std::regex_search(line, match, item)) order.push_back(match[1]);
    }
    if (order.empty()) return std::nullopt;
    return order;
}

int LayerOf(const std::string& relativePath, const std::vector<std::string>& order) {
    int best = -1;
    size_t bestLength = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // The slash keeps "system" from claiming "systems/x.h".
        const std::string prefix = order[i] + "/";
        if (relativePath.rfind(prefix, 0) == 0 && prefix.size() > bestLength) {
            best = static_cast<int>(i);
            bestLength = prefix.size();
        }
    }
    return best;
}

std::vector<IncludeViolation> FindIncludeViolations(const fs::path& root, const std::vector<std::string>& order) {
    static const char* const kPrograms[] = {"app/", "tools/", "tests/", "bench/", "examples/"};
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    // With both "system" and "system/platform" listed, the walk meets the inner files twice. The
    // set keeps one of each and puts the report in path order.
    std::set<fs::path> files;
    for (const std::string& folder : order) {
        std::error_code error;
        for (fs::recursive_directory_iterator it(root / folder, error), end; !error && it != end; it.increment(error)) {
            const fs::path& path = it->path();
            if (it->is_regular_file() && (path.extension() == ".h" || path.extension() == ".cpp")) files.insert(path);
        }
    }
    std::vector<IncludeViolation> violations;
    for (const fs::path& path : files) {
        const std::string relative = fs::relative(path, root).generic_string();
        const int own = LayerOf(relative, order);
        std::ifstream in(path);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, include)) continue;
            const std::string included = match[1];
            bool program = false;
            for (const char* prefix : kPrograms) program = program || included.rfind(prefix, 0) == 0;
            const int target = LayerOf(included, order);
            // An include outside the listed folders, such as a bare "x.h", has target -1 and so
            // cannot rank above the including file. A file of layer 2 may include layers 0 to 2;
            // layer 3 is reported.
            if (program || target > own) violations.push_back({relative, number, included});
        }
    }
    return violations;
}

namespace {

// nm's global symbols of an archive: those it defines (T, D, B, R, V, W, ...)
// and those it needs (U).
bool ReadSymbols(const std::string& library, std::set<std::string>* defined, std::set<std::string>* needed) {
    const std::string command = "nm -g --format=posix '" + library + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    char buffer[8192];
    bool any = false;
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::istringstream fields(buffer);
        std::string name, type;
        if (!(fields >> name >> type)) continue;  // archive member headers have one field
        if (!name.empty() && name.back() == ':') continue;
        any = true;
        if (type == "U")
            needed->insert(name);
        else
            defined->insert(name);
    }
    const int status = pclose(pipe);
    // An archive that yields no symbol at all counts as unread, even if nm exits with 0.
    return status == 0 && any;
}

}  // namespace

std::vector<SymbolViolation> FindSymbolViolations(const std::vector<std::string>& order,
                                                  const std::vector<std::string>& libraries, bool* ok) {
    *ok = true;
    std::vector<std::set<std::string>> defined(order.size()), needed(order.size());
    for (size_t i = 0; i < order.size() && i < libraries.size(); ++i) {
        if (libraries[i].empty()) continue;
        if (!ReadSymbols(libraries[i], &defined[i], &needed[i])) *ok = false;
    }
    std::vector<SymbolViolation> violations;
    for (size_t i = 0; i < order.size(); ++i) {
        for (const std::string& symbol : needed[i]) {
            bool below = false;
            // The search includes the layer itself (j == i), and a definition there or below
            // settles the symbol even if a later layer defines it too.
            for (size_t j = 0; j <= i && !below; ++j) below = defined[j].count(symbol) > 0;
            if (below) continue;
            // The lowest later layer that defines the symbol is named. A symbol found in none of
            // the libraries, such as one from the C library, is not reported.
            for (size_t j = i + 1; j < order.size(); ++j)
                if (defined[j].count(symbol)) {
                    violations.push_back({order[i], symbol, order[j]});
                    break;
                }
        }
    }
    return violations;
}

}  // namespace layers
