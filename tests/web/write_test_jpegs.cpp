// Writes JPEG files for libs_check.sh with the native libjpeg: a picture of
// gradients, edges and noise whose size is no multiple of the blocks, as
// baseline 4:2:0, 4:2:2 and 4:4:4, progressive 4:2:0, grey, and a
// restart-marked baseline.
//
//   write_test_jpegs FOLDER   (prints the files' paths)

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

struct Kind {
    const char* name;
    int h, v;  // the luma's sampling factors (chroma 1x1)
    bool progressive, grey;
    // Counted in rows of MCUs, not in pixel rows; 0 writes no restart markers.
    int restartRows;
    int quality;
};

// Needs rgb to hold height rows of width * 3 bytes from the top, without padding, since row
// addresses are computed from that alone. A false return means the file could not be opened or
// closed; libjpeg's own errors end the process instead.
bool Write(const std::string& path, const Kind& kind, const std::vector<unsigned char>& rgb, int width, int height) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // Set before jpeg_create_compress, which can already report errors through it.
    info.err = jpeg_std_error(&errors);  // exits on an error: fine for a generator
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Reads in_color_space and overwrites the sampling, quality and restart settings, so it has to
    // come after the former and before the changes below.
    jpeg_set_defaults(&info);
    // The input stays three bytes per pixel; libjpeg converts it to a single brightness component.
    // This call resets the components, so the sampling factors follow it.
    if (kind.grey) jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    jpeg_set_quality(&info, kind.quality, TRUE);
    info.comp_info[0].h_samp_factor = kind.h;
    info.comp_info[0].v_samp_factor = kind.v;
    info.restart_in_rows = kind.restartRows;
    // Builds the scan script from the number of components, so the colour space must be final by
    // now.
    if (kind.progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and picks the next
    // row.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row[1] = {const_cast<unsigned char*>(rgb.data()) + rowBytes * info.next_scanline};
        jpeg_write_scanlines(&info, row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_test_jpegs FOLDER\n");
        return 1;
    }
    // With 16 x 16 MCUs, 203 = 12 * 16 + 11 and 117 = 7 * 16 + 5, so the right and bottom ones are
    // only partly filled.
    const int width = 203, height = 117;
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    uint32_t noise = 777;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            // Cells of 13 x 11 pixels, so edges fall at changing positions within the 8 x 8
            // blocks.
            const bool edge = ((x / 13) + (y / 11)) % 2 == 0;
            p[0] = static_cast<unsigned char>(x * 255 / (width - 1));
            p[1] = static_cast<unsigned char>(edge ? 230 : 20 + y);
            // The shift leaves 0 to 31 of noise on top of a product that wraps at 256.
            p[2] = static_cast<unsigned char>((x * y + (noise >> 27)) & 255);
        }
    }
    const Kind kinds[] = {{"420", 2, 2, false, false, 0, 85},   {"422", 2, 1, false, false, 0, 90},
                          {"444", 1, 1, false, false, 0, 95},   {"420_progressive", 2, 2, true, false, 0, 85},
                          {"grey", 1, 1, false, true, 0, 75},   {"420_restart", 2, 2, false, false, 1, 50}};
    for (const Kind& kind : kinds) {
        const std::string path = std::string(argv[1]) + "/" + kind.name + ".jpg";
        if (!Write(path, kind, rgb, width, height)) {
            std::fprintf(stderr, "write_test_jpegs: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
