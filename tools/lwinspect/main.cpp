// lwinspect: loads a LightWave scene or object through the engine's own
// readers and prints what they made of it as JSON.
//
//   lwinspect FILE.lws|FILE.lwo [--dir DIR | --dat A.DAT]
//
// Without --dir or --dat the file's own directory is the source. The file is
// opened by its base name inside the source, as the demo would open it.
// Exit code: 0 when the reader returned true, 1 when it returned false, 2
// for a usage error or a file that cannot be found.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "actions/action_kinds.h"
#include "loaders/lwo/lwo_loader.h"
#include "scene/scene.h"
#include "scene_json.h"
#include "system/mount_report.h"
#include "system/platform/platform.h"
#include "system/system.h"
#include "vfs/file_system.h"
#include "vfs/memory_file.h"

namespace fs = std::filesystem;

namespace {

// Also the code for missing files, failed mounts and failed output, which leaves 1 to mean that
// the reader refused the file.
constexpr int kExitUsage = 2;

const char kUsage[] =
    "usage: lwinspect FILE.lws|FILE.lwo [--dir DIR | --dat A.DAT]\n"
    "  Loads a scene or object file with the engine's readers and prints JSON.\n"
    "  --dir DIR    open FILE's base name in directory DIR\n"
    "  --dat A.DAT  open FILE's base name in the data file A.DAT\n"
    "  (default: FILE's own directory)\n"
    "exit code: 0 read, 1 the reader refused the file, 2 usage error or file not found\n";

int UsageError(const char* problem) {
    std::fprintf(stderr, "lwinspect: %s\n%s", problem, kUsage);
    return kExitUsage;
}

// Returns the code as well as printing, so main can leave with one return statement.
int Failure(const std::string& subject, const char* problem) {
    std::fprintf(stderr, "lwinspect: %s: %s\n", subject.c_str(), problem);
    return kExitUsage;
}

// The engine reports mount failures with a message box; a command-line tool
// says them on standard error instead.
void BoxToStderr(platform::Window*, const char* title, const char* text, platform::BoxIcon) {
    std::fprintf(stderr, "lwinspect: %s: %s\n", title ? title : "", text ? text : "");
}

// Folds A to Z by value, so the result does not depend on the locale; other bytes pass unchanged.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    return text;
}

// Judges by the last extension in any letter case: "INTRO.LWS" is a scene, while "intro.lws.bak"
// gives nothing.
std::optional<lwinspect::FileKind> KindOfName(const std::string& name) {
    const std::string extension = Lower(fs::path(name).extension().string());
    if (extension == ".lws") return lwinspect::FileKind::Scene;
    if (extension == ".lwo") return lwinspect::FileKind::Object;
    return std::nullopt;
}

// The fallback for names that tell nothing. The size test keeps the four-byte comparisons inside
// the file's data. "FORM" opens any IFF file, so this merely picks the object reader, which then
// accepts or refuses the content.
std::optional<lwinspect::FileKind> KindOfContent(const MemoryFile& file) {
    if (file.size < 4) return std::nullopt;
    if (std::memcmp(file.bytes.data(), "LWSC", 4) == 0) return lwinspect::FileKind::Scene;
    if (std::memcmp(file.bytes.data(), "FORM", 4) == 0) return lwinspect::FileKind::Object;
    return std::nullopt;
}

// After Parse at most one of the two sources is set; with neither, main uses the directory part of
// `file`.
struct Arguments {
    std::string file;
    std::optional<std::string> directory;
    std::optional<std::string> dataFile;
};

// Nothing when the arguments are bad (the reason is printed).
std::optional<Arguments> Parse(int argc, char** argv, int* exitCode) {
    Arguments arguments;
    bool haveFile = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "-h" || word == "--help") {
            std::fputs(kUsage, stdout);
            *exitCode = 0;
            return std::nullopt;
        }
        if (word == "--dir" || word == "--dat") {
            if (i + 1 >= argc) {
                *exitCode = UsageError((word + " needs a value").c_str());
                return std::nullopt;
            }
            // A reference to the chosen member, so the repeat check and the assignment below serve
            // both options.
            std::optional<std::string>& target = word == "--dir" ? arguments.directory : arguments.dataFile;
            if (target) {
                *exitCode = UsageError((word + " given twice").c_str());
                return std::nullopt;
            }
            // The next word is taken whatever it looks like, even with a leading '-', and ++i
            // keeps the loop from reading it again as a file.
            target = argv[++i];
            continue;
        }
        // A lone "-" is not an option here and goes on to be taken as the file name.
        if (word.size() > 1 && word[0] == '-') {
            *exitCode = UsageError(("unknown option " + word).c_str());
            return std::nullopt;
        }
        if (haveFile) {
            *exitCode = UsageError("only one file can be inspected");
            return std::nullopt;
        }
        arguments.file = word;
        haveFile = true;
    }
    // An empty argument sets haveFile but still names nothing, so both are tested.
    if (!haveFile || arguments.file.empty()) {
        *exitCode = UsageError("no file given");
        return std::nullopt;
    }
    if (arguments.directory && arguments.dataFile) {
        *exitCode = UsageError("--dir and --dat exclude each other");
        return std::nullopt;
    }
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    // Parse overwrites this whenever it returns nothing: 0 after --help, 2 after a bad argument.
    int exitCode = kExitUsage;
    std::optional<Arguments> arguments = Parse(argc, argv, &exitCode);
    if (!arguments) return exitCode;

    // "scenes/" has an empty last part, and "." and ".." are directories, so none of them can be
    // opened inside a source.
    const std::string name = fs::path(arguments->file).filename().string();
    if (name.empty() || name == "." || name == "..") return Failure(arguments->file, "not a file name");

    lwinspect::Inspection inspection;
    inspection.file = name;
    SourceKind sourceKind = SourceKind::Directory;
    std::error_code error;
    if (arguments->dataFile) {
        sourceKind = SourceKind::DataFile;
        inspection.sourceKind = "dataFile";
        inspection.sourcePath = *arguments->dataFile;
        // The overload with an error code returns false instead of throwing, so an unreadable path
        // ends in the same message as a missing one.
        if (!fs::is_regular_file(inspection.sourcePath, error)) return Failure(inspection.sourcePath, "no such data file");
    } else {
        inspection.sourceKind = "directory";
        if (arguments->directory) {
            inspection.sourcePath = *arguments->directory;
        } else {
            // Checked on disk just for this default. With --dir or --dat the path typed for FILE
            // need not exist, since its base name alone is looked up in the source.
            if (!fs::is_regular_file(arguments->file, error)) return Failure(arguments->file, "no such file");
            inspection.sourcePath = fs::path(arguments->file).parent_path().string();
            // A bare "intro.lws" has no parent path; "." stands for the current directory.
            if (inspection.sourcePath.empty()) inspection.sourcePath = ".";
        }
        if (!fs::is_directory(inspection.sourcePath, error)) return Failure(inspection.sourcePath, "no such directory");
        if (inspection.sourcePath.size() > FileSystem::kMaxDirectoryPath) {
            return Failure(inspection.sourcePath, "directory path longer than the file system takes (255 characters)");
        }
    }

    // Installed before the mount, so that a failure reported by ReportMountError below goes to
    // standard error.
    platform::SetMessageBoxHook(BoxToStderr);
    // Declared before the file system and the scene, which both receive its address, so it is
    // destroyed after them.
    System system;
    System::SetDefaults(system.settings);
    system.SetFrameRate(30);
    FileSystem fileSystem(&system);
    if (!fileSystem.Mount(sourceKind, inspection.sourcePath.c_str(), nullptr, 0)) {
        ReportMountError(fileSystem);
        return Failure(inspection.sourcePath, "cannot be mounted");
    }

    MemoryFile* file = fileSystem.Open(name.c_str());
    if (file == nullptr) {
        fileSystem.Close();
        return Failure(name, ("not found in " + inspection.sourcePath).c_str());
    }
    // Three attempts, most explicit first: the name as typed, the name the opened file carries,
    // then its first bytes. A known extension therefore wins over the content.
    std::optional<lwinspect::FileKind> kind = KindOfName(name);
    if (!kind) kind = KindOfName(file->name);
    if (!kind) kind = KindOfContent(*file);
    if (!kind) {
        fileSystem.Close();
        return Failure(name, "neither a scene (.lws) nor an object (.lwo) file");
    }
    inspection.kind = *kind;

    int status = 1;
    {
        // The block ends the scene's life before the file system is closed below, and the JSON is
        // made while both are still there.
        Scene scene;
        scene.Attach(&system);
        if (inspection.kind == lwinspect::FileKind::Scene) {
            RegisterActionItems();  // read the scene as the demo reads it
            inspection.result = scene.Load(&fileSystem, name.c_str());
        } else {
            LwoLoader loader;
            inspection.result = loader.Load(file, &scene);
        }
        // Written even when the reader returned false, so that a partial load can be examined; the
        // "result" member and the exit code tell the two cases apart.
        const std::string json = lwinspect::SceneJson(inspection, scene, &fileSystem);
        std::fwrite(json.data(), 1, json.size(), stdout);
        status = inspection.result ? 0 : 1;
    }
    fileSystem.Close();
    // Pushes out what is still buffered while a failure can still be reported; left to the exit of
    // the program, a failed last write would go unnoticed.
    if (std::fflush(stdout) != 0) {
        std::perror("lwinspect: standard output");
        return kExitUsage;
    }
    return status;
}
