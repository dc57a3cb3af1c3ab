// PNG frames (frame_000000.png, ...) and audio.wav (16-bit PCM stereo) in a
// directory. The frames are encoded by libavcodec's PNG encoder. The WAV is
// written under a temporary name and its header completed at the end.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "system/capture/media_writer.h"
#include "system/capture/partial_output.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

void PutLe16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void PutLe32(uint8_t* at, uint32_t value) {
    PutLe16(at, value & 0xFFFFu);
    PutLe16(at + 2, value >> 16);
}

constexpr size_t WavHeaderBytes = 44;
// A RIFF size is 32 bits: the data may not grow beyond this.
constexpr uint64_t MaxWavDataBytes = 0xFFFFFFFFull - WavHeaderBytes;

class PngWavWriter final : public MediaWriter {
public:
    ~PngWavWriter() override;
    bool Open(const MediaFormat& format);
    bool WriteVideoFrame(const uint8_t* rgba) override;
    bool SkipVideoFrame() override;
    bool WriteAudio(const float* samples, uint32_t frames) override;
    bool Finish() override;

private:
    std::string FramePath(int64_t frame) const;
    bool WriteWavHeader();

    MediaFormat format_;
    std::string directory_;
    bool createdDirectory_ = false;
    bool tracked_ = false;  // by partial_output, for the signal handlers
    std::string wavPart_;
    FILE* wav_ = nullptr;
    uint64_t wavDataBytes_ = 0;
    AVCodecContext* png_ = nullptr;
    AVFrame* picture_ = nullptr;
    AVPacket* packet_ = nullptr;
    int64_t frames_ = 0;
    std::vector<uint8_t> pcm_;  // one frame's sound as little-endian 16-bit, reused
    bool finished_ = false;
};

bool PngWavWriter::Open(const MediaFormat& format) {
    format_ = format;
    directory_ = format.path;
    while (directory_.size() > 1 && directory_.back() == '/') directory_.pop_back();
    struct stat info {};
    if (stat(directory_.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) return Fail(directory_ + " is not a directory");
    } else if (mkdir(directory_.c_str(), 0777) == 0) {
        createdDirectory_ = true;
    } else {
        return Fail("cannot make the directory " + directory_ + ": " + std::strerror(errno));
    }
    wavPart_ = directory_ + "/audio.wav.part";
    std::string why;
    tracked_ = partial_output::Track(wavPart_, true, createdDirectory_, &why);
    if (!tracked_) return Fail("cannot write in " + directory_ + ": " + why);
    wav_ = std::fopen(wavPart_.c_str(), "wb");
    if (!wav_) return Fail("cannot write in " + directory_ + ": " + std::strerror(errno));
    if (!WriteWavHeader()) return false;

    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!codec) return Fail("this libavcodec has no PNG encoder");
    png_ = avcodec_alloc_context3(codec);
    picture_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!png_ || !picture_ || !packet_) return Fail("out of memory setting up the PNG encoder");
    png_->width = format.width;
    png_->height = format.height;
    png_->pix_fmt = AV_PIX_FMT_RGB24;
    png_->time_base = AVRational{1, format.fps};
    // zlib's fastest level: the same pixels in larger files, in about half the time.
    png_->compression_level = 1;
    if (avcodec_open2(png_, codec, nullptr) < 0) return Fail("cannot open the PNG encoder");
    picture_->format = AV_PIX_FMT_RGB24;
    picture_->width = format.width;
    picture_->height = format.height;
    if (av_frame_get_buffer(picture_, 0) < 0) return Fail("out of memory for the PNG frame");
    return true;
}

std::string PngWavWriter::FramePath(int64_t frame) const {
    char name[32];
    partial_output::FrameFileName(frame, name);
    return directory_ + "/" + name;
}

bool PngWavWriter::WriteVideoFrame(const uint8_t* rgba) {
    if (!wav_ || finished_) return Fail("the output is not open");
    if (av_frame_make_writable(picture_) < 0) return Fail("out of memory for the PNG frame");
    for (int y = 0; y < format_.height; ++y) {
        const uint8_t* in = rgba + static_cast<size_t>(y) * format_.width * 4;
        uint8_t* out = picture_->data[0] + static_cast<ptrdiff_t>(y) * picture_->linesize[0];
        for (int x = 0; x < format_.width; ++x) {
            out[x * 3 + 0] = in[x * 4 + 0];
            out[x * 3 + 1] = in[x * 4 + 1];
            out[x * 3 + 2] = in[x * 4 + 2];
        }
    }
    picture_->pts = frames_;
    if (avcodec_send_frame(png_, picture_) < 0) return Fail("the PNG encoder refused a frame");
    const std::string path = FramePath(frames_);
    for (;;) {
        const int got = avcodec_receive_packet(png_, packet_);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) break;
        if (got < 0) return Fail("PNG encoding failed");
        partial_output::FramesWritten(frames_ + 1);  // before the file exists
        FILE* file = std::fopen(path.c_str(), "wb");
        const bool written = file && std::fwrite(packet_->data, 1, static_cast<size_t>(packet_->size), file) ==
                                         static_cast<size_t>(packet_->size);
        const bool closed = file && std::fclose(file) == 0;
        av_packet_unref(packet_);
        ++frames_;  // counted even when failed: the destructor then removes it
        if (!written || !closed) return Fail("cannot write " + path + ": " + std::strerror(errno));
    }
    return true;
}

bool PngWavWriter::SkipVideoFrame() {
    if (!wav_ || finished_) return Fail("the output is not open");
    ++frames_;
    return true;
}

bool PngWavWriter::WriteAudio(const float* samples, uint32_t frames) {
    if (!wav_ || finished_) return Fail("the output is not open");
    const uint64_t bytes = static_cast<uint64_t>(frames) * 4;
    if (wavDataBytes_ + bytes > MaxWavDataBytes) return Fail("the sound is longer than a WAV file can hold");
    pcm_.resize(static_cast<size_t>(bytes));
    for (size_t i = 0; i < static_cast<size_t>(frames) * 2; ++i) {
        PutLe16(&pcm_[i * 2], static_cast<uint16_t>(SampleToPcm16(samples[i])));
    }
    if (std::fwrite(pcm_.data(), 1, pcm_.size(), wav_) != pcm_.size()) return Fail("cannot write " + wavPart_);
    wavDataBytes_ += bytes;
    return true;
}

bool PngWavWriter::WriteWavHeader() {
    uint8_t header[WavHeaderBytes] = {};
    std::memcpy(header, "RIFF", 4);
    PutLe32(header + 4, static_cast<uint32_t>(36 + wavDataBytes_));
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLe32(header + 16, 16);  // the fmt chunk's size
    PutLe16(header + 20, 1);   // PCM
    PutLe16(header + 22, 2);   // channels
    PutLe32(header + 24, format_.sampleRate);
    PutLe32(header + 28, format_.sampleRate * 4);  // bytes per second
    PutLe16(header + 32, 4);                       // bytes per frame
    PutLe16(header + 34, 16);                      // bits per sample
    std::memcpy(header + 36, "data", 4);
    PutLe32(header + 40, static_cast<uint32_t>(wavDataBytes_));
    if (std::fseek(wav_, 0, SEEK_SET) != 0 || std::fwrite(header, 1, sizeof header, wav_) != sizeof header) {
        return Fail("cannot write " + wavPart_);
    }
    return std::fseek(wav_, 0, SEEK_END) == 0 || Fail("cannot write " + wavPart_);
}

bool PngWavWriter::Finish() {
    if (!wav_ || finished_) return Fail("the output is not open");
    if (!WriteWavHeader()) return false;
    const bool closed = std::fclose(wav_) == 0;
    wav_ = nullptr;
    if (!closed) return Fail("cannot write " + wavPart_);
    const std::string wav = directory_ + "/audio.wav";
    if (std::rename(wavPart_.c_str(), wav.c_str()) != 0) return Fail("cannot rename the sound to " + wav);
    finished_ = true;
    partial_output::Forget();
    tracked_ = false;
    return true;
}

PngWavWriter::~PngWavWriter() {
    if (wav_) std::fclose(wav_);
    if (!finished_) {
        if (!wavPart_.empty()) unlink(wavPart_.c_str());
        for (int64_t frame = 0; frame < frames_; ++frame) unlink(FramePath(frame).c_str());
        if (createdDirectory_) rmdir(directory_.c_str());
    }
    if (tracked_) partial_output::Forget();
    avcodec_free_context(&png_);
    av_frame_free(&picture_);
    av_packet_free(&packet_);
}

}  // namespace

std::unique_ptr<MediaWriter> OpenPngWavWriter(const MediaFormat& format, std::string* error) {
    auto writer = std::make_unique<PngWavWriter>();
    if (!writer->Open(format)) {
        *error = writer->Error();
        return nullptr;
    }
    return writer;
}

std::unique_ptr<MediaWriter> OpenMediaWriter(const MediaFormat& format, std::string* error) {
    if (format.container == CaptureContainer::PngDirectory) return OpenPngWavWriter(format, error);
    return OpenAvFileWriter(format, error);
}
