#include "resources/jpeg_picture.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the reader, which gives up.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf back;
};

[[noreturn]] void ErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->back, 1); }

// Warnings (a file cut short among them) are not shown.
void NoMessage(j_common_ptr) {}

// The rows decoded into `rgb` (top down, three bytes a pixel, grey widened).
// Plain C data only between setjmp and longjmp: nothing here has a destructor
// a jump could skip.
bool ReadRows(const uint8_t* data, uint32_t size, uint64_t maxPixels, unsigned char* (*grow)(void*, size_t),
              void* owner, int* width, int* height) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.output_message = NoMessage;
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    if ((!grey && info.jpeg_color_space != JCS_YCbCr && info.jpeg_color_space != JCS_RGB) ||
        info.image_width == 0 || info.image_height == 0 ||
        !PictureSizeAllowed(info.image_width, info.image_height, maxPixels)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // FreeImage's default load: speed before accuracy.
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t rowBytes = static_cast<size_t>(info.output_width) * 3;
    unsigned char* rgb = grow(owner, rowBytes * info.output_height);
    if (rgb == nullptr) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        unsigned char* row = rgb + rowBytes * info.output_scanline;
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(&info, rows, 1);
        if (grey) {
            // Widened in place from the right, so no grey sample is overwritten before it is read.
            for (size_t x = info.output_width; x-- > 0;) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = row[x];
        }
    }
    *width = static_cast<int>(info.output_width);
    *height = static_cast<int>(info.output_height);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

std::unique_ptr<Picture> DecodeJpeg(const uint8_t* data, uint32_t size, uint64_t maxPixels) {
    std::vector<unsigned char> rgb;
    const auto grow = [](void* owner, size_t bytes) -> unsigned char* {
        auto& buffer = *static_cast<std::vector<unsigned char>*>(owner);
        try {
            buffer.resize(bytes);
        } catch (...) {
            return nullptr;
        }
        return buffer.data();
    };
    int width = 0, height = 0;
    if (data == nullptr || size < 2 || !ReadRows(data, size, maxPixels, grow, &rgb, &width, &height)) return nullptr;
    std::unique_ptr<Picture> picture = Picture::Black(width, height);
    if (!picture) return nullptr;
    for (int32_t y = 0; y < height; ++y) {
        const unsigned char* in = rgb.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 3;
        uint8_t* out = picture->Row(y);
        for (int32_t x = 0; x < width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return picture;
}
