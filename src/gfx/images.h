// Images: the image file "TQImages.pix" of the Graphics folder, open from start-up to
// shutdown, and its images read into plain 16-bit pixel buffers (the pictures of gfx.h
// are made from them).
#pragma once

#include "gfx/gfx.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/pix_layout.h"

// Game path of the image file, from the installation folder (the current folder).
constexpr const char* kImageFilePath = "Graphics\\TQImages.pix";

// An open image file: its stream, its size and its directory (entry n is image n).
struct ImageFile {
  std::FILE* file = nullptr;
  std::uint64_t size = 0;
  std::vector<PixEntry> directory;
};

enum class ImageFileStatus {
  Open,
  Missing,     // cannot be opened
  Unreadable,  // a short header, or a directory that passes the file's end
};

// Opens a game path and reads the 12-byte header and the directory; on failure the file
// is closed again and `out` left empty.
ImageFileStatus TBX_OpenImageFileAt(const char* path, ImageFile* out);
void TBX_CloseImageFileAt(ImageFile* file);

// The pixels of one image, rows top first; `pitch` in bytes.
struct ImagePixels {
  std::vector<u16> pixels;
  i32 width = 0;
  i32 height = 0;
  i32 pitch = 0;
  sys::Pixels view() { return {pixels.data(), pitch, width, height}; }
};

// Reads image `index`: as stored (5-5-5) when `pixel555`, else widened to 5-6-5. False,
// with `out` empty, for an index beyond the directory, a height below 1, pixels that
// pass the file's end, or a failed read.
bool TBX_ReadImagePixels(const ImageFile& file, u32 index, bool pixel555, ImagePixels* out);

// Image `index` of the game's image file in the display's pixel format.
bool TBX_ReadImage(u32 index, ImagePixels* out);

// 5-5-5 to 5-6-5 in place: red and green up one bit, blue kept, the new low green bit set
// exactly when the 5-bit green is 31.
void MapView_Widen555To565(u16* pixels, u32 count);

// The image file of the game, opened by TBX_OpenImageFile.
extern ImageFile g_imageFile;
