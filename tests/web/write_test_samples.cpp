// Writes sound files for libs_check.sh with the native libsndfile: a sine
// with a little noise at full scale, in each WAV sample format the demos'
// samples come in (8-, 16-, 24-bit and float PCM, mono and stereo) and in
// libsndfile's own ADPCM codecs.
//
//   write_test_samples FOLDER   (prints the files' paths)

#include "sound_fixtures.h"

#include <sndfile.h>

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_test_samples FOLDER\n");
        return 1;
    }
    struct Kind {
        const char* name;
        int format;
    };
    const Kind kinds[] = {{"u8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
                          {"s16", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                          {"s24", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
                          {"s32", SF_FORMAT_WAV | SF_FORMAT_PCM_32},
                          {"f32", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                          {"ima", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM},
                          {"ms", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM}};
    for (const int channels : {1, 2}) {
        // An odd length, so the last 4096-frame chunk is a short one.
        std::vector<float> frames = soundtest::Sine(441.0, 0.99, 0.75, 22050, channels);
        uint32_t noise = 12345;
        for (float& v : frames) {
            noise = noise * 1664525u + 1013904223u;
            v += static_cast<float>(noise >> 8) / 16777216.0f * 0.01f - 0.005f;
        }
        for (const Kind& kind : kinds) {
            const std::string path = std::string(argv[1]) + "/" + kind.name + "_" + std::to_string(channels) + ".wav";
            const std::vector<uint8_t> bytes = soundtest::EncodeWithSndfile(kind.format, frames, 22050, channels);
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!out) {
                std::fprintf(stderr, "write_test_samples: cannot write %s\n", path.c_str());
                return 1;
            }
            std::printf("%s\n", path.c_str());
        }
    }
    return 0;
}
