// Decodes a JPEG file from memory with the settings the engine's picture
// reader uses (the fast integer DCT, no fancy upsampling, RGB or grey out)
// and prints its size, components and the pixels' checksum, so the
// WebAssembly libjpeg can be compared with the native one.
//
//   jpeg_probe FILE
//
// Exit code 1 on a file that cannot be read or decoded.

#include "fnv1a.h"

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include <jpeglib.h>

namespace {

struct Errors {
    jpeg_error_mgr base;
    std::jmp_buf back;
};

[[noreturn]] void ErrorExit(j_common_ptr info) {
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<Errors*>(info->err)->back, 1);
}

// The decoded rows into `pixels`; false when libjpeg gives up.
bool Decode(const std::vector<unsigned char>& bytes, std::vector<unsigned char>& pixels, jpeg_decompress_struct& info) {
    Errors errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.out_color_space = info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t rowBytes = static_cast<size_t>(info.output_width) * static_cast<size_t>(info.output_components);
    pixels.resize(rowBytes * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {pixels.data() + rowBytes * info.output_scanline};
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: jpeg_probe FILE\n");
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "jpeg_probe: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<unsigned char> pixels;
    jpeg_decompress_struct info;
    if (!Decode(bytes, pixels, info)) {
        std::fprintf(stderr, "jpeg_probe: %s does not decode\n", argv[1]);
        return 1;
    }
    Fnv1a sum;
    sum.Add(pixels.data(), pixels.size());
    std::printf("%ux%u components %d progressive %d sum %016llx\n", info.output_width, info.output_height,
                info.output_components, info.progressive_mode ? 1 : 0, static_cast<unsigned long long>(sum.hash));
    jpeg_destroy_decompress(&info);
    return 0;
}
