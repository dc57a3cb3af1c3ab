// The mount resolves every entry name through DataFileIndex and extracts on
// several threads. Its outcome must equal the plain procedure: ask
// DataFile::EntryName for each index, then DataFile::Extract by that name.
// Random archives full of clashing names (case variants, fields without a
// zero byte, bytes after the zero, duplicates) and damaged entries check it.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "message_box_recorder.h"
#include "temp_dir.h"
#include "vfs/data_file.h"
#include "vfs/data_file_directory.h"
#include "vfs/data_file_index.h"
#include "vfs/file_system.h"
#include "vfs_test_helpers.h"

namespace {

std::string RandomName(std::mt19937& random, size_t minLength) {
    static const char kAlphabet[] = {'a', 'A', 'b', 'B', '.', '1'};
    std::uniform_int_distribution<size_t> length(minLength, 4);
    std::uniform_int_distribution<size_t> letter(0, sizeof(kAlphabet) - 1);
    std::string name;
    for (size_t n = length(random); name.size() < n;) name += kAlphabet[letter(random)];
    return name;
}

std::vector<tpf::Entry> RandomEntries(std::mt19937& random) {
    std::uniform_int_distribution<int> count(1, 40), percent(0, 99), size(0, 300);
    std::vector<tpf::Entry> entries(count(random));
    for (tpf::Entry& entry : entries) {
        int kind = percent(random);
        entry.terminateName = kind >= 30;
        entry.name = RandomName(random, entry.terminateName ? 0 : 1);
        if (kind >= 80) entry.nameFieldTail = RandomName(random, 0);
        entry.content = Noise(size_t(size(random)), random());
        entry.compressed = percent(random) < 50;
        if (percent(random) < 10) entry.checksum = 0x12345678;
        if (percent(random) < 5) entry.unpackedSize = uint32_t(entry.content.size() + 7);
    }
    return entries;
}

std::vector<DataFileRecord> Walk(const uint8_t* image, uint32_t size) {
    std::vector<DataFileRecord> records;
    DataFileDirectory directory(image, size);
    for (DataFileRecord record; directory.Next(&record);) records.push_back(record);
    return records;
}

TEST(DataFileIndex, FindsTheRecordExtractWouldUse) {
    std::mt19937 random(1234);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes = tpf::Build(RandomEntries(random)).bytes;
        std::vector<DataFileRecord> records = Walk(bytes.data(), uint32_t(bytes.size()));
        DataFileIndex index(records);
        for (int probe = 0; probe < 50; ++probe) {
            std::string name = RandomName(random, 0);
            uint32_t expected = DataFileIndex::kNone;
            for (uint32_t i = 0; i < records.size() && expected == DataFileIndex::kNone; ++i) {
                if (DataFile::NameFieldMatches(name.c_str(), records[i])) expected = i;
            }
            ASSERT_EQ(index.FindFirst(name), expected) << "round " << round << " name '" << name << "'";
        }
    }
}

TEST(MountEquivalence, MountEqualsEntryNameThenExtract) {
    TempDir temp;
    MessageBoxRecorder boxes;
    std::mt19937 random(99);
    for (int round = 0; round < 150; ++round) {
        std::vector<uint8_t> bytes = tpf::Build(RandomEntries(random)).bytes;
        std::string path = temp.Write("A.DAT", bytes).string();

        FileSystem files(nullptr);
        ASSERT_TRUE(files.Mount(SourceKind::DataFile, path.c_str(), nullptr, 0));

        ExactImage image(bytes);
        DataFile reference = image.File();
        char name[DataFile::kNameCapacity];
        uint32_t index = 0;
        for (; reference.EntryName(index, name); ++index) {
            ASSERT_LT(index, files.fileCount);
            const MemoryFile& got = *files.files[index];
            MemoryFile want;
            want.present = reference.Extract(name, &want);
            SCOPED_TRACE("round " + std::to_string(round) + " entry " + std::to_string(index) + " '" + name + "'");
            EXPECT_EQ(got.name, name);
            EXPECT_EQ(got.present, want.present);
            EXPECT_EQ(got.size, want.size);
            ASSERT_EQ(got.bytes.size(), want.bytes.size());
            EXPECT_TRUE(std::equal(got.bytes.begin(), got.bytes.end(), want.bytes.begin()));
        }
        EXPECT_EQ(files.fileCount, index);
        EXPECT_TRUE(boxes.boxes().empty());
        files.Close();
    }
}

}  // namespace
