// Frames of the primary surface as PNG files (the headless `frame` script line).
#include "platform/display_local.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace sys {
namespace {

// A channel of `bits` bits widened to 8 by repeating its top bits below it.
u8 widen(u32 value, int bits) {
  // The repeated bits make full scale reach 255: 31 in 5 bits gives 248 | 7 = 255, and 32 in 6
  // bits gives 128 | 2 = 130.
  return static_cast<u8>(bits == 5 ? (value << 3) | (value >> 2) : (value << 2) | (value >> 4));
}

}  // namespace

// Converts the whole primary to 8-bit RGB in memory before the file is opened, so having no
// primary leaves an existing file alone. Once the file is open, a failure removes it, so no
// partial picture remains.
bool write_display_png(const std::string& native_path) {
  Pixels px;
  bool rgb555 = false;
  if (!detail::primary_pixels(&px, &rgb555)) return false;
  const i32 width = px.width, height = px.height;
  std::vector<u8> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (i32 y = 0; y < height; ++y) {
    // Source rows are pitch bytes apart, padding included, while the RGB rows are packed at three
    // bytes a pixel.
    const u16* row = reinterpret_cast<const u16*>(reinterpret_cast<const u8*>(px.data) + static_cast<size_t>(y) * static_cast<size_t>(px.pitch));
    u8* out = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    for (i32 x = 0; x < width; ++x) {
      const u32 p = row[x];
      if (rgb555) {
        out[0] = widen((p >> 10) & 31, 5);
        out[1] = widen((p >> 5) & 31, 5);
      } else {
        out[0] = widen((p >> 11) & 31, 5);
        out[1] = widen((p >> 5) & 63, 6);
      }
      out[2] = widen(p & 31, 5);
      out += 3;
    }
  }
  std::FILE* file = std::fopen(native_path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    std::remove(native_path.c_str());
    return false;
  }
  // Built before setjmp, because a libpng error jumps back there and would skip the destructor of
  // a vector made later.
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (i32 y = 0; y < height; ++y) rows[static_cast<size_t>(y)] = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
  // libpng reports errors in the calls below by jumping here, where setjmp then returns nonzero.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    std::remove(native_path.c_str());
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the last buffered bytes, so a full disk may show up only now.
  const bool ok = std::fclose(file) == 0;
  if (!ok) std::remove(native_path.c_str());
  return ok;
}

}  // namespace sys
