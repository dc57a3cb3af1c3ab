#include "vfs/file_system.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "vfs/data_file.h"
#include "vfs/data_file_directory.h"
#include "vfs/data_file_index.h"

namespace {

constexpr uint32_t kDirectorySourceSize = 256;
// Extraction is mostly bzip2 work on independent entries; more threads than
// this would only compete for memory bandwidth.
constexpr unsigned kMaxExtractThreads = 8;

uint8_t Fold(uint8_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + ('a' - 'A')) : c; }

// Bounded case-insensitive comparison over the length of the requested name:
// true when `fileName` begins with `requested`.
bool BeginsWith(const std::string& fileName, const char* requested, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        uint8_t a = static_cast<uint8_t>(requested[i]);
        uint8_t b = i < fileName.size() ? static_cast<uint8_t>(fileName[i]) : 0;
        if (Fold(a) != Fold(b)) return false;
    }
    return true;
}

// Reads a whole regular file into a block of exactly its size plus
// `padding` zero bytes. False when the file cannot be opened, is not a
// regular file, is larger than a 32-bit size allows, or cannot be read whole.
bool ReadWholeFile(const char* path, uint32_t padding, ByteBlock* block, uint32_t* size) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    struct stat info {};
    bool ok = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
              static_cast<uint64_t>(info.st_size) <= UINT32_MAX;
    uint32_t length = ok ? static_cast<uint32_t>(info.st_size) : 0;
    ok = ok && block->Allocate(size_t{length} + padding);
    if (ok && length > 0) ok = std::fread(block->data(), 1, length, file) == length;
    std::fclose(file);
    if (!ok) {
        block->Reset();
        return false;
    }
    *size = length;
    return true;
}

// Extracts every planned record into its memory file, spread over the
// machine's cores. Each task writes only its own memory file and the image
// is only read, so the outcome does not depend on the order of the work.
void ExtractAll(const DataFile& dataFile, const std::vector<const DataFileRecord*>& plan,
                const std::vector<MemoryFile*>& targets) {
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < plan.size();) {
            targets[i]->present = dataFile.ExtractRecord(*plan[i], targets[i]);
        }
    };
    unsigned cores = std::max(1u, std::min(std::thread::hardware_concurrency(), kMaxExtractThreads));
    size_t helpers = std::min<size_t>(cores - 1, plan.empty() ? 0 : plan.size() - 1);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer helpers; this thread still does all that is left
        }
    }
    work();
    for (std::thread& thread : threads) thread.join();
}

}  // namespace

FileSystem::FileSystem(System* system) : system(system) {}

FileSystem::~FileSystem() = default;

bool FileSystem::PrepareSource(SourceKind kind, const char* path) {
    // A new, empty list; a previous mount's files and image are let go.
    Close();
    ReleaseSource();
    switch (kind) {
        case SourceKind::DataFile: {
            if (path == nullptr) return false;
            ByteBlock image;
            uint32_t size = 0;
            if (!ReadWholeFile(path, 0, &image, &size)) return false;
            source = std::move(image);
            sourceSize = size;
            fromDataFile = true;
            noSource = false;
            return true;
        }
        case SourceKind::Directory: {
            // The path lives in a 256-byte buffer; a longer one is refused
            // rather than cut, which would name another directory.
            if (path == nullptr || std::strlen(path) > kMaxDirectoryPath) return false;
            if (!source.Allocate(kDirectorySourceSize)) return false;
            std::memcpy(source.data(), path, std::strlen(path));
            sourceSize = kDirectorySourceSize;
            fromDataFile = false;
            noSource = false;
            return true;
        }
        case SourceKind::None:
            fromDataFile = false;
            noSource = true;
            sourceSize = 0;
            return true;
    }
    return false;
}

MemoryFile* FileSystem::AppendFile(const char* name) {
    auto file = std::make_unique<MemoryFile>();
    file->name = name ? name : "";
    files.push_back(std::move(file));
    fileCount = static_cast<uint32_t>(files.size());
    return files.back().get();
}

void FileSystem::AddFile(const char* name) {
    if (fromDataFile) {
        MemoryFile* file = AppendFile(name);
        DataFile dataFile(source.data(), sourceSize);
        file->present = name != nullptr && dataFile.Extract(name, file);
        return;
    }
    if (noSource) return;

    MemoryFile* file = AppendFile(name);
    if (name == nullptr || source.empty()) return;
    const char* directory = reinterpret_cast<const char*>(source.data());
    std::string path(directory, strnlen(directory, kDirectorySourceSize));
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    // The joined path has a 260-character buffer in mind; a longer one is
    // refused (the file stays not present) instead of being cut.
    if (path.size() > kMaxFilePath) return;
    uint32_t size = 0;
    if (ReadWholeFile(path.c_str(), 0, &file->bytes, &size)) {
        file->size = size;
        file->present = true;
    }
}

void FileSystem::ReleaseSource() {
    if (!noSource) {
        source.Reset();
        sourceSize = 0;
    }
}

bool FileSystem::AllPresent() const {
    return std::all_of(files.begin(), files.end(), [](const auto& file) { return !file || file->present; });
}

void FileSystem::MountDataFileEntries() {
    DataFile dataFile(source.data(), sourceSize);
    std::vector<DataFileRecord> records;
    DataFileDirectory directory(source.data(), sourceSize);
    for (DataFileRecord record; directory.Next(&record);) records.push_back(record);

    // One memory file per record, in directory order, named by the record;
    // its content is that of the first record the name matches, which is
    // what extracting by name gives (an earlier field without a zero byte
    // can catch a later record's name).
    DataFileIndex index(records);
    std::vector<const DataFileRecord*> plan;
    std::vector<MemoryFile*> targets;
    plan.reserve(records.size());
    targets.reserve(records.size());
    files.reserve(files.size() + records.size());
    for (uint32_t i = 0; i < records.size(); ++i) {
        std::string name = records[i].Name();
        uint32_t first = index.FindFirst(name);
        // A record always matches its own name, so `first` <= i.
        plan.push_back(&records[first == DataFileIndex::kNone ? i : first]);
        targets.push_back(AppendFile(name.c_str()));
    }
    ExtractAll(dataFile, plan, targets);
    // Every entry is unpacked now and nothing reads the image again.
    ReleaseSource();
}

const char* MountErrorText(MountError error) {
    switch (error) {
        case MountError::None: return "";
        case MountError::SourceNotPresent: return "Data not present error, maybe error in file.";
        case MountError::FilesNotPresent: return "Data integrity error or file(s) not present";
    }
    return "";
}

bool FileSystem::Mount(SourceKind kind, const char* path, const char* const* names, uint32_t count) {
    mountError = MountError::None;
    if (!PrepareSource(kind, path)) {
        mountError = MountError::SourceNotPresent;
        Close();
        return false;
    }

    if (names != nullptr || kind == SourceKind::Directory) {
        if (names != nullptr) {
            for (uint32_t i = 0; i < count; ++i) AddFile(names[i]);
        } else {
            // Regular files of the directory itself, in the order the search
            // gives them; subdirectories and other kinds are skipped.
            std::string directory(path);
            if (directory.empty() || directory.back() != '/') directory += '/';
            std::vector<std::string> found;
            std::error_code error;
            for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
                 it.increment(error)) {
                std::error_code typeError;
                if (it->is_regular_file(typeError)) found.push_back(it->path().filename().string());
            }
            for (const std::string& name : found) AddFile(name.c_str());
        }
        ReleaseSource();
        if (!AllPresent()) {
            mountError = MountError::FilesNotPresent;
            Close();
            return false;
        }
        return true;
    }

    if (kind == SourceKind::DataFile) {
        // No presence check here: damaged entries stay in the list, not present.
        MountDataFileEntries();
        return true;
    }
    return false;  // no source and no list: nothing to mount
}

MemoryFile* FileSystem::Open(const char* name) {
    if (name == nullptr) return nullptr;
    size_t length = std::strlen(name);
    for (const auto& file : files) {
        if (!file) continue;
        if (BeginsWith(file->name, name, length)) return file->present ? file.get() : nullptr;
    }
    return nullptr;
}

void FileSystem::ReleaseFiles() {
    for (auto& file : files) file.reset();
}

void FileSystem::Close() {
    ReleaseFiles();
    files.clear();
    files.shrink_to_fit();
    fileCount = 0;
}
