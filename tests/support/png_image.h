// An RGB picture read from a PNG file, for tests that compare frames.
#pragma once

#include "core/types.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace tqvm_test {

struct Image {
  int width = 0, height = 0;
  std::vector<u8> rgb;  // three bytes a pixel
  const u8* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// An 8-bit RGB PNG; false for anything else.
inline bool ReadPng(const std::filesystem::path& path, Image* image) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  const bool rgb8 = png_get_bit_depth(png, info) == 8 &&
                    png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB;
  image->width = static_cast<int>(png_get_image_width(png, info));
  image->height = static_cast<int>(png_get_image_height(png, info));
  image->rgb.assign(static_cast<size_t>(image->width) * image->height * 3, 0);
  for (int y = 0; rgb8 && y < image->height; ++y)
    png_read_row(png, &image->rgb[static_cast<size_t>(y) * image->width * 3], nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return rgb8;
}

// How many channel values differ in their top five bits (all of them when the sizes differ).
inline size_t CountTopFiveBitDifferences(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size())
    return a.rgb.size() > b.rgb.size() ? a.rgb.size() : b.rgb.size() + 1;
  size_t differ = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i)
    if ((a.rgb[i] & 0xF8) != (b.rgb[i] & 0xF8)) ++differ;
  return differ;
}

}  // namespace tqvm_test
