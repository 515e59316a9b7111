// The clock seed of the game's generator, the cursor and sleep helpers and the screen
// capture.
#include "app/app_local.h"
#include "core/bytes.h"
#include "gfx/gfx.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <cstring>

// Number of the latest capture; it starts at 0, so the first file of a run is number 1.
i32 g_captureCounter = 0;

// Returns the same clock value it stored, so a caller can note the seed and repeat the sequence.
u32 Rand_SeedFromClock() {
  const u32 now = sys::millis();
  g_randomSeed = static_cast<i32>(now);
  return now;
}

// ---------------------------------------------------------------------------
// Cursor and sleep

int App_ForceShowCursor() {
  // Relies on sys::show_cursor returning the new display count, as ShowCursor does on Windows. A
  // count of 2 is stepped down and a count of -2 stepped up until it is exactly 0, the lowest
  // count at which the cursor shows.
  int count = sys::show_cursor(true);
  while (count != 0) count = sys::show_cursor(count < 0);
  return count;
}

int App_ForceHideCursor() {
  // The same walk, but towards -1, the highest count at which the cursor is hidden. One later show
  // call is then enough to bring it back.
  int count = sys::show_cursor(false);
  while (count != -1) count = sys::show_cursor(count < 0);
  return count;
}

void App_Sleep(u32 milliseconds) { sys::sleep_ms(milliseconds); }

// ---------------------------------------------------------------------------
// Screen capture

namespace {

constexpr u32 kFileHeaderSize = 14;
constexpr u32 kInfoHeaderSize = 40;
constexpr u32 kRgb = 0;
// Tells readers that three channel masks follow the information header in place of a palette.
constexpr u32 kBitFields = 3;
// Captures are numbered 1 to 110 and then start again from 0.
constexpr i32 kLastCaptureNumber = 110;
constexpr u32 kCapturePathSize = 260;

struct BmpFileHeader {
  u8 magic[2];
  u32 fileSize;
  u8 reserved[4];
  u32 pixelOffset;
};
// The file packs its fields without gaps, while the compiler may pad the struct to align fileSize.
// The offsets are therefore spelled out: 2 + 4 + 4 + 4 bytes make the 14 of the header.
struct BmpFileHeaderLayout {
  static constexpr size_t kBytes = kFileHeaderSize;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Bytes(0, r.magic);
    w.Num(2, r.fileSize);
    w.Bytes(6, r.reserved);
    w.Num(10, r.pixelOffset);
  }
};

struct BmpInfoHeader {
  u32 headerSize;
  u32 width;
  u32 height;
  u16 planes;
  u16 bitsPerPixel;
  u32 compression;
  u32 imageSize;
  u8 rest[16];  // resolution and colour counts, all 0
};
struct BmpInfoHeaderLayout {
  static constexpr size_t kBytes = kInfoHeaderSize;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Num(0, r.headerSize);
    w.Num(4, r.width);
    w.Num(8, r.height);
    w.Num(12, r.planes);
    w.Num(14, r.bitsPerPixel);
    w.Num(16, r.compression);
    w.Num(20, r.imageSize);
    w.Bytes(24, r.rest);
  }
};

// These depths store palette indices, so the file must carry 2 to the power of bits colours. 24
// bits is in neither group and needs no table.
bool HasPalette(u16 bits) { return bits == 1 || bits == 4 || bits == 8; }
bool HasMasks(u16 bits) { return bits == 16 || bits == 32; }

}  // namespace

bool App_CaptureScreen(HWindow) {
  DDSurface* screen = dd_GetPrimarySurface();
  if (!screen || !screen->surface) return false;
  i32 width = 0, height = 0;
  if (!dd_GetSurfaceSize(screen, &width, &height) || width <= 0 || height <= 0) return false;
  // Rows of a bitmap run bottom-up, each padded to four bytes.
  const size_t rowBytes = (static_cast<size_t>(width) * 2 + 3) / 4 * 4;
  // The buffer starts zeroed, so the padding at the end of each row is written as 0. A width of
  // 101 uses 202 bytes in a row of 204.
  std::vector<u8> image(rowBytes * static_cast<size_t>(height));
  // The image is allocated before the lock, and nothing between lock and unlock returns early, so
  // the surface is never left locked.
  if (!dd_LockSurface(screen)) return false;
  const u8* first = reinterpret_cast<const u8*>(screen->pixels);
  // The top screen row goes to the last row of the image. Source rows are pitch bytes apart, which
  // need not equal rowBytes.
  for (i32 y = 0; y < height; ++y)
    std::memcpy(image.data() + static_cast<size_t>(height - 1 - y) * rowBytes,
                first + static_cast<size_t>(y) * static_cast<size_t>(screen->pitch),
                static_cast<size_t>(width) * 2);
  dd_UnlockSurface(screen);
  const sys::PixelMasks masks = sys::display_masks();
  const u32 colours[3] = {masks.red, masks.green, masks.blue};
  const CaptureBitmap bitmap{width, height, 16, colours, image.data()};
  return App_WriteCaptureBmp(&bitmap);
}

// The pixels must already be in file order, bottom row first with padded rows, because they are
// written out as they stand. colours must hold an entry for each palette colour, or three masks.
bool App_WriteCaptureBmp(const CaptureBitmap* bitmap) {
  if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0 || !bitmap->pixels) return false;
  const u16 bits = bitmap->bitsPerPixel;
  if (!HasPalette(bits) && !HasMasks(bits) && bits != 24) return false;
  if ((HasPalette(bits) || HasMasks(bits)) && !bitmap->colours) return false;
  // Rounds the bits of a row up to whole 32-bit units: 101 pixels of 16 bits are 1616 bits, which
  // makes 51 units or 204 bytes. The 64-bit type keeps large sizes from wrapping before the limit
  // check.
  const std::uint64_t rowBytes = (static_cast<std::uint64_t>(bitmap->width) * bits + 31) / 32 * 4;
  const std::uint64_t imageBytes = rowBytes * static_cast<std::uint64_t>(bitmap->height);
  if (imageBytes > 0x7FFFFFFFu) return false;
  const u32 imageSize = static_cast<u32>(imageBytes);

  // The number moves on before the folder and file are tried, so a capture that fails after this
  // point still uses one up.
  g_captureCounter = g_captureCounter >= kLastCaptureNumber ? 0 : g_captureCounter + 1;

  const char* folder = g_logVolume ? File_GetVolumePath(*g_logVolume) : nullptr;
  if (!folder) return false;
  char prefix[kCapturePathSize];
  char path[kCapturePathSize];
  const int prefixLength = std::snprintf(prefix, sizeof prefix, "%sScreenCapture", folder);
  // snprintf returns the length it needed, so a result as large as the buffer means the path was
  // cut and must not be used.
  if (prefixLength < 0 || static_cast<u32>(prefixLength) >= sizeof prefix) return false;
  const int pathLength = std::snprintf(path, sizeof path, "%s%d%s", prefix, g_captureCounter, ".bmp");
  if (pathLength < 0 || static_cast<u32>(pathLength) >= sizeof path) return false;

  // 8 bits gives 256 entries and a header of 1064 bytes, 16 bits gives 3 masks and 52 bytes, and
  // 24 bits gives 40 bytes alone.
  const u32 colourCount = HasPalette(bits) ? (1u << bits) : HasMasks(bits) ? 3u : 0u;
  const u32 headerSize = kInfoHeaderSize + 4 * colourCount;
  u8* info = static_cast<u8*>(std::calloc(1, headerSize));
  if (!info) {
    sys::message_box(nullptr, "Could not allocate heap memory.", "Torvane Error", sys::mb::Ok);
    return false;
  }
  const BmpInfoHeader infoHeader = {kInfoHeaderSize, static_cast<u32>(bitmap->width),
                                    static_cast<u32>(bitmap->height), 1, bits,
                                    HasMasks(bits) ? kBitFields : kRgb, imageSize, {}};
  const std::span<u8> infoBytes(info, headerSize);
  Bytes_Write<BmpInfoHeaderLayout>(infoHeader, infoBytes, 0);
  ByteWriter colours(infoBytes.subspan(kInfoHeaderSize));
  for (u32 i = 0; i < colourCount; ++i) colours.Num(4 * i, bitmap->colours[i]);

  // The size field counts the 40-byte information header twice; readers go by the offset.
  const BmpFileHeader header = {{'B', 'M'}, imageSize + headerSize + 54, {},
                                headerSize + kFileHeaderSize};
  u8 fileHeader[kFileHeaderSize] = {};
  Bytes_Write<BmpFileHeaderLayout>(header, fileHeader, 0);

  bool written = false;
  if (std::FILE* file = sys::open_file(path, "wb")) {
    written = std::fwrite(fileHeader, 1, sizeof fileHeader, file) == sizeof fileHeader &&
              std::fwrite(info, 1, headerSize, file) == headerSize &&
              std::fwrite(bitmap->pixels, 1, imageSize, file) == imageSize;
    // fclose stands first so that the file is closed even after a failed write. Its result counts
    // too, since buffered data may reach the disk only then.
    written = std::fclose(file) == 0 && written;
  }
  std::free(info);
  return written;
}
