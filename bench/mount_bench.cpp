// Mount speed against its floor.
//
// Generates a data file of about 50 MB of content in 2,000 bzip2 entries
// (scene-like text, vertex-like float arrays, some noise), then times:
//   floor:     the same streams decompressed with plain libbz2
//              (BZ2_bzBuffToBuffDecompress) in one loop on one thread,
//              into one reused buffer;
//   reference: DataFile::EntryName then DataFile::Extract for every index,
//              on one thread (what a mount did before the name index);
//   mount:     FileSystem::Mount of the file, reading it from disk.
// Prints the medians and mount / floor; the goal is at most 1.10.
//
// usage: mount_bench [runs] [entries] [megabytes]

#include <bzlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tpf/writer.h"
#include "vfs/data_file.h"
#include "vfs/data_file_directory.h"
#include "vfs/file_system.h"

namespace {

using Clock = std::chrono::steady_clock;

// A xorshift generator: the whole state is one 64-bit number, so equal seeds give equal sequences
// and the generated data is the same in each run. A state of zero would stay zero under the
// shifts; the added 1 makes seed 0 start from state 1.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // Gives 0 to n - 1; n must not be 0, as it is the divisor.
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result
    // is at least 0 and below 1.
    double Unit() { return static_cast<double>(Next() >> 11) / static_cast<double>(1ull << 53); }

private:
    uint64_t state_;
};

// Lines of keywords and numbers, like a scene file.
void AppendText(Random& random, const std::vector<std::string>& words, size_t size, std::vector<uint8_t>* out) {
    char number[32];
    // The size is the total length out must reach, not the amount to add. MakeContent relies on
    // this when it appends several stretches to one vector.
    while (out->size() < size) {
        std::string line = words[random.Below(static_cast<uint32_t>(words.size()))];
        // A line gets 2 to 9 further items after its first word, about a third of them words and
        // the rest numbers from -100 to 100.
        for (uint32_t n = 2 + random.Below(8); n > 0; --n) {
            if (random.Below(3) == 0) {
                line += " " + words[random.Below(static_cast<uint32_t>(words.size()))];
            } else {
                std::snprintf(number, sizeof number, " %.4f", (random.Unit() - 0.5) * 200.0);
                line += number;
            }
        }
        line += "\n";
        out->insert(out->end(), line.begin(), line.end());
    }
    // The last line usually runs past the target and is cut here to the exact length.
    out->resize(size);
}

// Smooth float triples with a little noise, like point positions.
void AppendFloats(Random& random, size_t size, std::vector<uint8_t>* out) {
    // The starting phase covers about one full turn of the sine, and the random step sets how fast
    // neighbouring values change.
    double phase = random.Unit() * 6.28, step = 0.001 + random.Unit() * 0.05;
    for (size_t i = 0; out->size() < size; ++i) {
        float value = static_cast<float>(std::sin(phase + i * step) * 10.0 + (random.Unit() - 0.5) * 0.01);
        uint8_t bytes[4];
        std::memcpy(bytes, &value, 4);
        out->insert(out->end(), bytes, bytes + 4);
    }
    // When the size is no multiple of 4, the last float is cut in the middle.
    out->resize(size);
}

// Takes the top byte of each random number, which leaves bzip2 next to nothing to shorten. As in
// AppendText, size is the total length to reach.
void AppendNoise(Random& random, size_t size, std::vector<uint8_t>* out) {
    while (out->size() < size) out->push_back(static_cast<uint8_t>(random.Next() >> 56));
}

// Picks the kind of content by a draw from 20: ten cases give text, seven give floats and three
// give the mixture. The generator is local and seeded by the caller, so an entry's bytes do not
// depend on which thread makes it or when.
std::vector<uint8_t> MakeContent(uint64_t seed, size_t size, const std::vector<std::string>& words) {
    Random random(seed);
    std::vector<uint8_t> content;
    content.reserve(size);
    switch (random.Below(20)) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9:
            AppendText(random, words, size, &content);
            break;
        case 10: case 11: case 12: case 13: case 14: case 15: case 16:
            AppendFloats(random, size, &content);
            break;
        default:  // text with stretches of noise, like a picture with a header
            while (content.size() < size) {
                // The next stretch ends 1,000 to 4,999 bytes further on, but never beyond size, so
                // the content comes out at the exact length.
                size_t part = std::min(size, content.size() + 1000 + random.Below(4000));
                if (random.Below(2)) {
                    AppendText(random, words, part, &content);
                } else {
                    AppendNoise(random, part, &content);
                }
            }
    }
    return content;
}

// Calls work(i) once for each i below count, dealing the indices out in strides: with 4 threads,
// thread 1 takes 1, 5, 9 and so on. There is no locking, so work may write only to what belongs to
// its own index. The joins come before the return, which keeps the captured references valid.
template <typename F>
void Parallel(size_t count, F work) {
    // hardware_concurrency may return 0 when the number is unknown; at least one thread must run
    // or no work would be done.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        // t is captured by value because the loop changes it while the new thread may still be
        // starting.
        pool.emplace_back([&, t] {
            for (size_t i = t; i < count; i += threads) work(i);
        });
    }
    for (auto& thread : pool) thread.join();
}

// Averages the two middle values for an even count: 1, 2, 3, 10 gives 2.5. It needs at least one
// value, which the minimum of one run ensures.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const size_t entryCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;
    const double megabytes = argc > 3 ? std::atof(argv[3]) : 50.0;
    // With the defaults this is 50,000,000 / 2,000 = 25,000 bytes.
    const size_t meanSize = static_cast<size_t>(megabytes * 1e6 / entryCount);

    // ---- generate
    Random random(2024);
    std::vector<std::string> words;
    for (int i = 0; i < 400; ++i) {
        std::string word;
        for (uint32_t n = 2 + random.Below(10); n > 0; --n) word += static_cast<char>('A' + random.Below(26));
        words.push_back(word);
    }
    std::vector<tpf::Entry> entries(entryCount);
    std::vector<size_t> sizes(entryCount);
    // Sizes spread from a fifth to nine fifths of the mean: 5,000 to 44,999 bytes for a mean of
    // 25,000. They are drawn here, before the threads start, because the generator's state is not
    // guarded against use by several threads.
    for (size_t i = 0; i < entryCount; ++i) sizes[i] = meanSize / 5 + random.Below(static_cast<uint32_t>(meanSize * 8 / 5));
    auto generateStart = Clock::now();
    Parallel(entryCount, [&](size_t i) {
        tpf::Entry& entry = entries[i];
        entry.name = "ENTRY" + std::to_string(i) + (i % 3 == 0 ? ".LWO" : i % 3 == 1 ? ".MDD" : ".LWS");
        // The seed comes from the index, so the content is the same whatever the number of cores.
        // The word list is shared by the threads and only read.
        entry.content = MakeContent(i + 1, sizes[i], words);
        entry.stored = tpf::Compress(entry.content);  // packed here on every core
    });
    tpf::Image image = tpf::Build(entries);
    // The process id keeps two benchmarks running at once from writing to the same file.
    auto path = std::filesystem::temp_directory_path() / ("roroz-mount-bench-" + std::to_string(getpid()) + ".DAT");
    std::string error;
    if (!tpf::WriteFile(path, image.bytes, &error)) {
        std::fprintf(stderr, "mount_bench: cannot write %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    size_t unpacked = 0;
    for (const auto& entry : entries) unpacked += entry.content.size();
    std::printf("data file: %zu entries, %.1f MB content, %.1f MB file (generated in %.1f s)\n", entryCount,
                unpacked / 1e6, image.bytes.size() / 1e6, Ms(Clock::now() - generateStart) / 1000);
    std::printf("cores: %u\n", std::thread::hardware_concurrency());

    // ---- the streams, for the floor
    struct Stream {
        // Borrowed from the directory record, not owned by the stream.
        const uint8_t* bytes;
        uint32_t size;
        uint32_t unpacked;
    };
    std::vector<Stream> streams;
    uint32_t largest = 0;
    DataFileDirectory directory(image.bytes.data(), static_cast<uint32_t>(image.bytes.size()));
    for (DataFileRecord record; directory.Next(&record);) {
        streams.push_back({record.stored, record.storedSize, record.unpackedSize});
        // One buffer of the largest unpacked size fits each stream in turn, so the floor loop
        // needs no allocation of its own for the output.
        largest = std::max(largest, record.unpackedSize);
    }
    std::unique_ptr<char[]> out(new char[largest]);

    auto floor = [&] {
        for (const Stream& s : streams) {
            // libbz2 reads this as the room available and overwrites it with the length produced,
            // so it has to be set again for each stream.
            unsigned int capacity = s.unpacked;
            int result = BZ2_bzBuffToBuffDecompress(out.get(), &capacity,
                                                    const_cast<char*>(reinterpret_cast<const char*>(s.bytes)),
                                                    s.size, 0, 0);
            if (result != BZ_OK) {
                std::fprintf(stderr, "mount_bench: libbz2 failed (%d)\n", result);
                std::exit(1);
            }
        }
    };
    auto reference = [&] {
        // The DataFile is built anew in each call, so its construction counts towards the
        // reference time.
        DataFile dataFile(image.bytes.data(), static_cast<uint32_t>(image.bytes.size()));
        char name[DataFile::kNameCapacity];
        size_t present = 0;
        // The number of entries is not asked for: the loop ends at the first index for which
        // EntryName returns false.
        for (uint32_t i = 0; dataFile.EntryName(i, name); ++i) {
            MemoryFile file;
            // Adds 1 for an entry that was extracted and 0 otherwise; the caller compares the sum
            // with entryCount.
            present += dataFile.Extract(name, &file);
        }
        return present;
    };
    bool verified = true;
    auto mount = [&] {
        // Each run mounts into a new FileSystem, so nothing mounted by an earlier run is found
        // again.
        FileSystem files(nullptr);
        auto start = Clock::now();
        bool ok = files.Mount(SourceKind::DataFile, path.c_str(), nullptr, 0);
        double ms = Ms(Clock::now() - start);
        // Check the result outside the timed part.
        ok = ok && files.fileCount == entryCount;
        // The count was compared first, so entries[i] stays in range, and the loop stops at the
        // first difference. File i must be entry i: the order is checked along with the content.
        for (uint32_t i = 0; ok && i < files.fileCount; ++i) {
            const MemoryFile& file = *files.files[i];
            // The sizes are compared before memcmp runs, which keeps it from reading past the end
            // of the shorter buffer.
            ok = file.present && file.name == entries[i].name && file.size == entries[i].content.size() &&
                 std::memcmp(file.bytes.data(), entries[i].content.data(), file.size) == 0;
        }
        verified = verified && ok;
        files.Close();
        return ms;
    };

    // ---- time
    floor();
    mount();  // warm up: page cache, allocator
    std::vector<double> floorMs, referenceMs, mountMs;
    // The three measurements take turns within a run, so a slow spell of the machine tends to
    // touch all of them and not just one.
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        floor();
        floorMs.push_back(Ms(Clock::now() - start));
        start = Clock::now();
        size_t present = reference();
        referenceMs.push_back(Ms(Clock::now() - start));
        // The reference is checked by its count alone; the bytes are compared only in mount.
        verified = verified && present == entryCount;
        mountMs.push_back(mount());
    }
    // The file has to stay until the last mount, as each one reads it by its path.
    std::filesystem::remove(path);

    auto report = [](const char* label, const std::vector<double>& ms) {
        std::printf("%-52s median %8.1f ms   min %8.1f ms\n", label, Median(ms),
                    *std::min_element(ms.begin(), ms.end()));
    };
    std::printf("runs: %d\n", runs);
    report("floor: libbz2 loop, one thread", floorMs);
    report("reference: EntryName + Extract per entry, one thread", referenceMs);
    report("mount: FileSystem::Mount from disk", mountMs);
    // A missed goal is only printed and leaves the exit status at 0; differing content ends the
    // program with 1.
    double ratio = Median(mountMs) / Median(floorMs);
    std::printf("mount / floor: %.3f (goal <= 1.10: %s)\n", ratio, ratio <= 1.10 ? "met" : "MISSED");
    if (!verified) {
        std::fprintf(stderr, "mount_bench: the mounted content differs from what was packed\n");
        return 1;
    }
    return 0;
}
