// The clock seed of the game's generator, the cursor and sleep helpers and the screen
// capture.
#include "app/app_local.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

i32 g_captureCounter = 0;

u32 Rand_SeedFromClock() {
  const u32 now = sys::millis();
  g_randomSeed = static_cast<i32>(now);
  return now;
}

// ---------------------------------------------------------------------------
// Cursor and sleep

int App_ForceShowCursor() {
  int count = sys::show_cursor(true);
  while (count != 0) count = sys::show_cursor(count < 0);
  return count;
}

int App_ForceHideCursor() {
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
constexpr u32 kBitFields = 3;
// Captures are numbered 1 to 110 and then start again from 0.
constexpr i32 kLastCaptureNumber = 110;
constexpr u32 kCapturePathSize = 260;

void Put16(u8* at, u32 value) {
  at[0] = static_cast<u8>(value);
  at[1] = static_cast<u8>(value >> 8);
}

void Put32(u8* at, u32 value) {
  Put16(at, value & 0xFFFF);
  Put16(at + 2, value >> 16);
}

bool HasPalette(u16 bits) { return bits == 1 || bits == 4 || bits == 8; }
bool HasMasks(u16 bits) { return bits == 16 || bits == 32; }

}  // namespace

bool App_CaptureScreen(HWindow) {
  // Stand-in until the display layer can read the screen back: with no pixels to copy
  // there is nothing to write.
  return false;
}

bool App_WriteCaptureBmp(const CaptureBitmap* bitmap) {
  if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0 || !bitmap->pixels) return false;
  const u16 bits = bitmap->bitsPerPixel;
  if (!HasPalette(bits) && !HasMasks(bits) && bits != 24) return false;
  if ((HasPalette(bits) || HasMasks(bits)) && !bitmap->colours) return false;
  const std::uint64_t rowBytes = (static_cast<std::uint64_t>(bitmap->width) * bits + 31) / 32 * 4;
  const std::uint64_t imageBytes = rowBytes * static_cast<std::uint64_t>(bitmap->height);
  if (imageBytes > 0x7FFFFFFFu) return false;
  const u32 imageSize = static_cast<u32>(imageBytes);

  g_captureCounter = g_captureCounter >= kLastCaptureNumber ? 0 : g_captureCounter + 1;

  const char* folder = g_logVolume ? File_GetVolumePath(*g_logVolume) : nullptr;
  if (!folder) return false;
  char prefix[kCapturePathSize];
  char path[kCapturePathSize];
  const int prefixLength = std::snprintf(prefix, sizeof prefix, "%sScreenCapture", folder);
  if (prefixLength < 0 || static_cast<u32>(prefixLength) >= sizeof prefix) return false;
  const int pathLength = std::snprintf(path, sizeof path, "%s%d%s", prefix, g_captureCounter, ".bmp");
  if (pathLength < 0 || static_cast<u32>(pathLength) >= sizeof path) return false;

  const u32 colourCount = HasPalette(bits) ? (1u << bits) : HasMasks(bits) ? 3u : 0u;
  const u32 headerSize = kInfoHeaderSize + 4 * colourCount;
  u8* info = static_cast<u8*>(std::calloc(1, headerSize));
  if (!info) {
    sys::message_box(nullptr, "Could not allocate heap memory.", "Torvane Error", sys::mb::Ok);
    return false;
  }
  Put32(info + 0, kInfoHeaderSize);
  Put32(info + 4, static_cast<u32>(bitmap->width));
  Put32(info + 8, static_cast<u32>(bitmap->height));
  Put16(info + 12, 1);
  Put16(info + 14, bits);
  Put32(info + 16, HasMasks(bits) ? kBitFields : kRgb);
  Put32(info + 20, imageSize);
  for (u32 i = 0; i < colourCount; ++i) Put32(info + kInfoHeaderSize + 4 * i, bitmap->colours[i]);

  // The size field counts the 40-byte information header twice; readers go by the offset.
  u8 fileHeader[kFileHeaderSize] = {'B', 'M'};
  Put32(fileHeader + 2, imageSize + headerSize + 54);
  Put32(fileHeader + 10, headerSize + kFileHeaderSize);

  bool written = false;
  if (std::FILE* file = sys::open_file(path, "wb")) {
    written = std::fwrite(fileHeader, 1, sizeof fileHeader, file) == sizeof fileHeader &&
              std::fwrite(info, 1, headerSize, file) == headerSize &&
              std::fwrite(bitmap->pixels, 1, imageSize, file) == imageSize;
    written = std::fclose(file) == 0 && written;
  }
  std::free(info);
  return written;
}
