// synctool: reads a Rocket editor's sync tracks as the engine does, from a
// .rocket document or from player track files, and turns documents into
// track files.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "sync/rocket_files.h"

namespace {

namespace fs = std::filesystem;
using synctrack::Track;

constexpr const char* kUsage =
    "usage: synctool eval SOURCE TRACK ROW...\n"
    "       synctool list SOURCE\n"
    "       synctool convert FILE.rocket DIR [--prefix P]\n"
    "  SOURCE is a .rocket document or the path prefix of player track files\n"
    "  (DIR/P reads DIR/P_NAME.track).\n"
    "  eval     prints the track's value at each (fractional) row, one a line;\n"
    "           a track that does not exist has no keys and is 0 everywhere,\n"
    "           as in the engine\n"
    "  list     prints NAME<TAB>KEY COUNT for every track (a document's in its\n"
    "           order, track files by name)\n"
    "  convert  writes DIR/P_NAME.track for every track of the document\n"
    "           (P defaults to sync)\n"
    "exit code 0 on success, 1 for a file that cannot be read or is refused,\n"
    "2 for bad arguments\n";

int Usage(const std::string& why) {
    std::fprintf(stderr, "synctool: %s\n%s", why.c_str(), kUsage);
    return 2;
}

// One line on stderr for a file synctool cannot use.
int Refuse(const std::string& line) {
    std::fprintf(stderr, "synctool: %s\n", line.c_str());
    return 1;
}

bool IsDocument(const std::string& source) {
    const std::string extension = ".rocket";
    return source.size() >= extension.size() &&
           source.compare(source.size() - extension.size(), extension.size(), extension) == 0;
}

// False with `error` when the file cannot be read; `missing` says whether it
// simply does not exist.
bool ReadAll(const std::string& path, std::vector<uint8_t>* bytes, bool* missing, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const int why = errno;
        *missing = why == ENOENT;
        *error = path + ": cannot read: " + std::strerror(why);
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        *missing = false;
        *error = path + ": cannot read";
        return false;
    }
    return true;
}

bool ReadDocumentFile(const std::string& path, std::vector<Track>* tracks, std::string* error) {
    std::vector<uint8_t> bytes;
    bool missing = false;
    return ReadAll(path, &bytes, &missing, error) &&
           synctrack::ReadDocument(bytes.data(), bytes.size(), path, tracks, error);
}

// A track from its player file; a file that does not exist is a track
// without keys.
bool ReadTrackFromFile(const std::string& path, const std::string& name, Track* track, std::string* error) {
    std::vector<uint8_t> bytes;
    bool missing = false;
    *track = Track(name);
    if (!ReadAll(path, &bytes, &missing, error)) return missing;
    std::vector<synctrack::Key> keys;
    if (!synctrack::ReadTrackFile(bytes.data(), bytes.size(), path, &keys, error)) return false;
    track->SetKeys(std::move(keys));
    return true;
}

// DIR/P splits into DIR ("." when none) and P ("DIR/" into DIR and "").
std::pair<fs::path, std::string> SplitPrefix(const std::string& prefix) {
    const fs::path path(prefix);
    fs::path directory = path.parent_path();
    if (directory.empty()) directory = ".";
    return {directory, path.filename().string()};
}

// Every PREFIX_NAME.track under the prefix's directory (names may hold '/',
// which puts their files in subdirectories), by name.
bool ReadTrackFiles(const std::string& prefix, std::vector<Track>* tracks, std::string* error) {
    const auto [directory, base] = SplitPrefix(prefix);
    std::error_code failure;
    fs::recursive_directory_iterator it(directory, failure);
    if (failure) {
        *error = directory.string() + ": cannot read: " + failure.message();
        return false;
    }
    std::vector<std::pair<std::string, fs::path>> found;
    for (const fs::recursive_directory_iterator end; it != end; it.increment(failure)) {
        if (failure) break;
        std::string name;
        const std::string relative = it->path().lexically_relative(directory).generic_string();
        // Only P_… directories can hold track files: DIR's other subtrees
        // (DIR may be a whole project) are not walked.
        if (it->is_directory() && it.depth() == 0 && relative.rfind(base + "_", 0) != 0)
            it.disable_recursion_pending();
        else if (it->is_regular_file() && synctrack::TrackNameFromFileName(relative, base, &name))
            found.emplace_back(name, it->path());
    }
    if (failure) {
        *error = directory.string() + ": cannot read: " + failure.message();
        return false;
    }
    std::sort(found.begin(), found.end());
    for (const auto& [name, path] : found) {
        Track track;
        if (!ReadTrackFromFile(path.string(), name, &track, error)) return false;
        tracks->push_back(std::move(track));
    }
    return true;
}

bool ParseRow(const char* text, double* row) {
    char* end = nullptr;
    errno = 0;
    *row = std::strtod(text, &end);
    return end != text && *end == '\0' && errno == 0 && std::isfinite(*row);
}

int Eval(const std::vector<std::string>& args) {
    if (args.size() < 3) return Usage("eval needs a source, a track and at least one row");
    std::vector<double> rows;
    for (size_t i = 2; i < args.size(); ++i) {
        double row = 0.0;
        if (!ParseRow(args[i].c_str(), &row)) return Usage("not a row: " + args[i]);
        rows.push_back(row);
    }
    const std::string& source = args[0];
    const std::string& name = args[1];
    Track track(name);
    std::string error;
    if (IsDocument(source)) {
        std::vector<Track> tracks;
        if (!ReadDocumentFile(source, &tracks, &error)) return Refuse(error);
        for (Track& read : tracks)
            if (read.Name() == name) track = std::move(read);
    } else if (!ReadTrackFromFile(synctrack::TrackFileName(source, name), name, &track, &error)) {
        return Refuse(error);
    }
    for (const double row : rows) std::printf("%.9g\n", track.Value(row));
    return 0;
}

int List(const std::vector<std::string>& args) {
    if (args.size() != 1) return Usage("list needs exactly one source");
    std::vector<Track> tracks;
    std::string error;
    const bool read = IsDocument(args[0]) ? ReadDocumentFile(args[0], &tracks, &error)
                                          : ReadTrackFiles(args[0], &tracks, &error);
    if (!read) return Refuse(error);
    for (const Track& track : tracks) std::printf("%s\t%zu\n", track.Name().c_str(), track.Keys().size());
    return 0;
}

int Convert(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    std::string prefix = "sync";
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--prefix") {
            if (i + 1 >= args.size()) return Usage("--prefix needs a value");
            prefix = args[++i];
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            return Usage("unknown option " + args[i]);
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 2) return Usage("convert needs a document and a directory");
    std::vector<Track> tracks;
    std::string error;
    if (!ReadDocumentFile(files[0], &tracks, &error)) return Refuse(error);
    std::error_code failure;
    fs::create_directories(files[1], failure);
    if (failure) return Refuse(files[1] + ": cannot create: " + failure.message());
    std::vector<const Track*> saved;
    for (const Track& track : tracks) saved.push_back(&track);
    if (!synctrack::SaveTrackFiles((fs::path(files[1]) / prefix).string(), saved, &error)) return Refuse(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage("no command");
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "eval") return Eval(args);
    if (command == "list") return List(args);
    if (command == "convert") return Convert(args);
    return Usage("unknown command " + command);
}
