/*
 * Converts between packed 0x00RRGGBB pixels and the interleaved bytes that stb_image and
 * stb_image_write work on, whose implementations are compiled into this unit.
 */
#include "PngFile.h"

#include <cstdint>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb_image.h>
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace larkvane::png {

bool writePng(const std::string& path, const editor::PixelBuffer& image, bool zeroIsTransparent) {
    // The pixel count must match the dimensions: the writer reads width * height pixels from a
    // buffer sized by `pixels`.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
        return false;
    }
    const int channels = zeroIsTransparent ? 4 : 3;
    std::vector<unsigned char> bytes;
    bytes.reserve(image.pixels.size() * channels);
    for (const uint32_t p : image.pixels) {
        bytes.push_back(static_cast<unsigned char>(p >> 16));
        bytes.push_back(static_cast<unsigned char>(p >> 8));
        bytes.push_back(static_cast<unsigned char>(p));
        if (zeroIsTransparent) {
            // The whole value decides: 0x00000000 turns clear, while 0x00000001, nearly as black,
            // stays opaque.
            bytes.push_back(p == 0 ? 0 : 255);
        }
    }
    // The last argument is the bytes from one row to the next, without padding: 10 RGBA pixels
    // make 40.
    return stbi_write_png(path.c_str(), image.width, image.height, channels, bytes.data(),
                          image.width * channels) != 0;
}

bool readPng(const std::string& path, editor::PixelBuffer& image) {
    int width = 0, height = 0, channels = 0;
    // The final 3 asks for three bytes a pixel whatever the file holds; `channels` receives the
    // file's own count.
    unsigned char* bytes = stbi_load(path.c_str(), &width, &height, &channels, 3);
    if (bytes == nullptr) {
        // `image` is still untouched here.
        return false;
    }
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const unsigned char* b = bytes + 3 * i;
        // Bytes 0x12, 0x34, 0x56 become 0x00123456.
        image.pixels[i] = (uint32_t{b[0]} << 16) | (uint32_t{b[1]} << 8) | b[2];
    }
    stbi_image_free(bytes);
    return true;
}

} // namespace larkvane::png
