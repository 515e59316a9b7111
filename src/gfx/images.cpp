// The image file and the pixels of its images.
#include "gfx/images.h"

#include "gfx/palette.h"

#include <span>

ImageFile g_imageFile;

namespace {

constexpr u32 kImageFileFailedText = 7;

bool SeekTo(std::FILE* file, std::uint64_t offset) {
  // Offsets of the file are u32: they fit a long on every target we build.
  return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0;
}

bool ReadBytes(std::FILE* file, void* buffer, size_t count) {
  return std::fread(buffer, 1, count, file) == count;
}

bool SizeOf(std::FILE* file, std::uint64_t* size) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(file);
  if (end < 0) return false;
  *size = static_cast<std::uint64_t>(end);
  return SeekTo(file, 0);
}

}  // namespace

ImageFileStatus TBX_OpenImageFileAt(const char* path, ImageFile* out) {
  TBX_CloseImageFileAt(out);
  std::FILE* file = File_FOpenOptional(path, "rb");
  if (!file) return ImageFileStatus::Missing;

  std::uint64_t size = 0;
  u8 headBytes[kPixHeaderBytes];
  PixHeader header{};
  bool ok = SizeOf(file, &size) && ReadBytes(file, headBytes, sizeof headBytes) &&
            Bytes_Read<PixHeaderLayout>(headBytes, 0, &header);
  // A count whose directory passes the file's end is refused before anything is sized by it.
  ok = ok && kPixHeaderBytes + static_cast<std::uint64_t>(header.count) * kPixEntryBytes <= size;
  std::vector<u8> bytes;
  if (ok) {
    bytes.resize(static_cast<size_t>(header.count) * kPixEntryBytes);
    ok = bytes.empty() || ReadBytes(file, bytes.data(), bytes.size());
  }
  if (!ok) {
    File_FClose(file);
    return ImageFileStatus::Unreadable;
  }
  out->directory.resize(header.count);
  for (u32 n = 0; n < header.count; ++n)
    Bytes_Read<PixEntryLayout>(bytes, static_cast<size_t>(n) * kPixEntryBytes, &out->directory[n]);
  out->file = file;
  out->size = size;
  return ImageFileStatus::Open;
}

void TBX_CloseImageFileAt(ImageFile* file) {
  if (file->file) File_FClose(file->file);
  file->file = nullptr;
  file->size = 0;
  file->directory.clear();
}

bool TBX_ReadImagePixels(const ImageFile& file, u32 index, bool pixel555, ImagePixels* out) {
  *out = ImagePixels{};
  if (!file.file || index >= file.directory.size()) return false;
  const PixEntry& entry = file.directory[index];
  if (entry.height < 1) return false;
  const std::uint64_t rowBytes = 2 * static_cast<std::uint64_t>(entry.width);
  const std::uint64_t bytes = rowBytes * static_cast<std::uint64_t>(entry.height);
  if (entry.offset > file.size || bytes > file.size - entry.offset) return false;

  std::vector<u8> raw(static_cast<size_t>(bytes));
  if (!SeekTo(file.file, entry.offset) || (!raw.empty() && !ReadBytes(file.file, raw.data(), raw.size())))
    return false;
  // Within the file, so width and height each fit an i32.
  out->width = static_cast<i32>(entry.width);
  out->height = entry.height;
  out->pitch = static_cast<i32>(rowBytes);
  out->pixels.resize(raw.size() / 2);
  for (size_t i = 0; i < out->pixels.size(); ++i)
    out->pixels[i] = static_cast<u16>(raw[2 * i] | raw[2 * i + 1] << 8);
  if (!pixel555) MapView_Widen555To565(out->pixels.data(), static_cast<u32>(out->pixels.size()));
  return true;
}

// Red and green move up one bit; full green stays full, its new low bit set only then.
void MapView_Widen555To565(u16* pixels, u32 count) {
  for (u32 i = 0; i < count; ++i) {
    const u16 p = pixels[i];
    const u16 lowGreen = (p & 0x03E0) == 0x03E0 ? 0x0020 : 0;
    pixels[i] = static_cast<u16>((p & 0x7FE0) << 1 | lowGreen | (p & 0x001F));
  }
}

// ---------------------------------------------------------------------------
// The game's image file

void TBX_InitResources() { TBX_OpenImageFile(); }

void TBX_OpenImageFile() {
  if (TBX_OpenImageFileAt(kImageFilePath, &g_imageFile) != ImageFileStatus::Open)
    Err_Fatal(Res_GetString(kImageFileFailedText));
}

void TBX_CloseImageFile() { TBX_CloseImageFileAt(&g_imageFile); }

bool TBX_ReadImage(u32 index, ImagePixels* out) {
  return TBX_ReadImagePixels(g_imageFile, index, dd_IsPixel555(), out);
}

// No picture or pattern lists are kept yet, so only the file is closed.
bool TBX_PurgeResources() {
  TBX_CloseImageFile();
  return true;
}
