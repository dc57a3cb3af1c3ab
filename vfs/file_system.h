#pragma once
// Serves every file of the demo as a MemoryFile. One source is mounted per
// run (a packed data file, a directory, or nothing) and every file is loaded
// at mount time; afterwards nothing touches the disk or the data file.

#include <cstdint>
#include <memory>
#include <vector>

#include "vfs/byte_block.h"
#include "vfs/memory_file.h"

class System;

// The byte that selects the source of a mount. No other value is a source.
enum class SourceKind : uint8_t {
    DataFile = 1,
    Directory = 3,
    None = 4,
};

// Why the last Mount failed. The file system only says it; the caller tells
// the user (the demo shows it in an error box, see ReportMountError).
enum class MountError : uint8_t {
    None,
    SourceNotPresent,  // the data file or directory could not be read
    FilesNotPresent,   // a listed file (or a file of the directory) could not be read
};

// The user's words for a mount error: the title and text of its box.
inline constexpr const char* kMountErrorTitle = "ROZOV exception";
const char* MountErrorText(MountError error);

class FileSystem {
public:
    // Longest directory path a directory source takes, and the longest
    // joined file path (directory, separator, name); longer ones are refused.
    static constexpr uint32_t kMaxDirectoryPath = 255;
    static constexpr uint32_t kMaxFilePath = 259;

    explicit FileSystem(System* system);
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // Loads every file of the source: the `count` names of `names` when a
    // list is given, else every entry of the data file or every regular file
    // of the directory (not recursive). `path` is the data file or the
    // directory, ignored for SourceKind::None. Failures set mountError,
    // close the file system and return false; see the .cpp for which.
    bool Mount(SourceKind kind, const char* path, const char* const* names, uint32_t count);
    // The first file whose name begins with `name` (A-Z case ignored) when it
    // is present; none when it is not present or nothing matches. Lent until
    // ReleaseFiles or Close.
    MemoryFile* Open(const char* name);
    // Frees every memory file; the slots stay, empty.
    void ReleaseFiles();
    // Frees every memory file and the list.
    void Close();

    // Steps of Mount.
    bool PrepareSource(SourceKind kind, const char* path);
    void AddFile(const char* name);
    void ReleaseSource();
    bool AllPresent() const;

    System* system;
    std::vector<std::unique_ptr<MemoryFile>> files;  // in the order added; slots may be empty
    uint32_t fileCount = 0;                          // slots in files
    MountError mountError = MountError::None;  // of the last Mount
    bool fromDataFile = false;
    bool noSource = false;
    // The data file image, or the directory path zero-padded to 256 bytes.
    ByteBlock source;
    uint32_t sourceSize = 0;

private:
    MemoryFile* AppendFile(const char* name);
    void MountDataFileEntries();
};
