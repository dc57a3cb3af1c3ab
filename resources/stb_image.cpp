// stb_image's code, once, for BMP and PNG (JPEG goes through libjpeg and
// PCX has its own reader). Its limit on sides matches the textures'.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>
