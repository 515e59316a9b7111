// The image file and the pixels of its images.
#include "gfx/images.h"

#include "gfx/palette.h"

#include <cstring>
#include <new>
#include <span>

// Reads 16-bit images out of one open file and makes pictures of them: memory cells whose record
// holds a display surface. Opening checks the header and directory and keeps them with the stream
// in g_imageFile; a read then looks up the directory entry, loads the pixels, converts them to the
// display's format and copies them row by row into a new surface. A made picture goes into an
// owner vector, and into a list and a slot table if they have room. Release starts from the owner
// vector and undoes the rest. The file must be open before images are read; purging closes it
// again.
ImageFile g_imageFile;

namespace {

constexpr u32 kImageFileFailedText = 7;

bool SeekTo(std::FILE* file, std::uint64_t offset) {
  // Offsets of the file are u32: they fit a long on every target we build.
  return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0;
}

// A short read counts as a failure, so a partly filled buffer is never accepted.
bool ReadBytes(std::FILE* file, void* buffer, size_t count) {
  return std::fread(buffer, 1, count, file) == count;
}

// Measures by seeking to the end, then rewinds: TBX_OpenImageFileAt reads the header straight
// afterwards and relies on the stream standing at byte 0.
bool SizeOf(std::FILE* file, std::uint64_t* size) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(file);
  if (end < 0) return false;
  *size = static_cast<std::uint64_t>(end);
  return SeekTo(file, 0);
}

}  // namespace

ImageFileStatus TBX_OpenImageFileAt(const char* path, ImageFile* out) {
  // Emptying `out` first lets an already open file be replaced, and means the failure returns
  // below have nothing to undo in it.
  TBX_CloseImageFileAt(out);
  std::FILE* file = File_FOpenOptional(path, "rb");
  if (!file) return ImageFileStatus::Missing;

  std::uint64_t size = 0;
  u8 headBytes[kPixHeaderBytes];
  PixHeader header{};
  // The order of the && chain matters: the size is taken and the stream rewound, then the header
  // is read, and it is decoded only if all its bytes arrived.
  bool ok = SizeOf(file, &size) && ReadBytes(file, headBytes, sizeof headBytes) &&
            Bytes_Read<PixHeaderLayout>(headBytes, 0, &header);
  // A count whose directory passes the file's end is refused before anything is sized by it.
  ok = ok && kPixHeaderBytes + static_cast<std::uint64_t>(header.count) * kPixEntryBytes <= size;
  std::vector<u8> bytes;
  if (ok) {
    bytes.resize(static_cast<size_t>(header.count) * kPixEntryBytes);
    // A count of 0 is accepted and reads nothing. Otherwise the stream already stands just past
    // the header, so no seek is needed.
    ok = bytes.empty() || ReadBytes(file, bytes.data(), bytes.size());
  }
  if (!ok) {
    File_FClose(file);
    return ImageFileStatus::Unreadable;
  }
  out->directory.resize(header.count);
  // The buffer holds exactly header.count entries, so the last one decoded ends at the buffer's
  // end.
  for (u32 n = 0; n < header.count; ++n)
    Bytes_Read<PixEntryLayout>(bytes, static_cast<size_t>(n) * kPixEntryBytes, &out->directory[n]);
  // From here `out` owns the stream, and TBX_CloseImageFileAt is what closes it.
  out->file = file;
  out->size = size;
  return ImageFileStatus::Open;
}

// The stream pointer is nulled after closing, so a second call closes nothing, and later reads
// fail on the null stream.
void TBX_CloseImageFileAt(ImageFile* file) {
  if (file->file) File_FClose(file->file);
  file->file = nullptr;
  file->size = 0;
  file->directory.clear();
}

// The entry is checked against the size measured at opening before the buffer is allocated, so the
// buffer is never larger than the file.
bool TBX_ReadImagePixels(const ImageFile& file, u32 index, bool pixel555, ImagePixels* out) {
  *out = ImagePixels{};
  if (!file.file || index >= file.directory.size()) return false;
  const PixEntry& entry = file.directory[index];
  if (entry.height < 1) return false;
  const std::uint64_t rowBytes = 2 * static_cast<std::uint64_t>(entry.width);
  // Worked out in 64 bits: 40000 by 40000 pixels is 3,200,000,000 bytes, which a signed 32-bit
  // product could not hold.
  const std::uint64_t bytes = rowBytes * static_cast<std::uint64_t>(entry.height);
  // The offset is tested first so that the subtraction cannot wrap. With a size of 1000 and an
  // offset of 900, up to 100 bytes pass and 101 are refused.
  if (entry.offset > file.size || bytes > file.size - entry.offset) return false;

  std::vector<u8> raw(static_cast<size_t>(bytes));
  // A width of 0 gets this far with an empty buffer: nothing is read, and the call succeeds with
  // no pixels.
  if (!SeekTo(file.file, entry.offset) || (!raw.empty() && !ReadBytes(file.file, raw.data(), raw.size())))
    return false;
  // Within the file, so width and height each fit an i32.
  out->width = static_cast<i32>(entry.width);
  out->height = entry.height;
  out->pitch = static_cast<i32>(rowBytes);
  out->pixels.resize(raw.size() / 2);
  // Pixels are stored low byte first: the bytes 0x34, 0x12 give 0x1234 whatever the byte order of
  // the machine.
  for (size_t i = 0; i < out->pixels.size(); ++i)
    out->pixels[i] = static_cast<u16>(raw[2 * i] | raw[2 * i + 1] << 8);
  if (!pixel555) MapView_Widen555To565(out->pixels.data(), static_cast<u32>(out->pixels.size()));
  return true;
}

// Red and green move up one bit; full green stays full, its new low bit set only then.
void MapView_Widen555To565(u16* pixels, u32 count) {
  for (u32 i = 0; i < count; ++i) {
    const u16 p = pixels[i];
    // Green 31 (0x03E0) becomes 0x07E0, all six bits set, while green 30 (0x03C0) becomes 0x0780.
    // Without the extra bit, white 0x7FFF would turn into 0xFFDF instead of 0xFFFF. The top bit of
    // the source pixel is masked away.
    const u16 lowGreen = (p & 0x03E0) == 0x03E0 ? 0x0020 : 0;
    pixels[i] = static_cast<u16>((p & 0x7FE0) << 1 | lowGreen | (p & 0x001F));
  }
}

// ---------------------------------------------------------------------------
// The game's image file

void TBX_InitResources() { TBX_OpenImageFile(); }

void TBX_OpenImageFile() {
  // A missing file and an unreadable one end the same way here, with one fatal text.
  if (TBX_OpenImageFileAt(kImageFilePath, &g_imageFile) != ImageFileStatus::Open)
    Err_Fatal(Res_GetString(kImageFileFailedText));
}

void TBX_CloseImageFile() { TBX_CloseImageFileAt(&g_imageFile); }

// The format is asked for at each read, so pixels read earlier are not converted if the answer
// changes.
bool TBX_ReadImage(u32 index, ImagePixels* out) {
  return TBX_ReadImagePixels(g_imageFile, index, dd_IsPixel555(), out);
}

// ---------------------------------------------------------------------------
// Pictures, patterns and the handle tables

namespace {

constexpr const char* kResourceSource = "Tools/TBX_Resource";
constexpr i32 kGetImageLine = 704;
constexpr i32 kLoadPatternLine = 552;
constexpr i32 kLoadBitmapLine = 410;
constexpr u32 kImageReadText = 30241;
constexpr u32 kBitmapMissingText = 30340;
constexpr u32 kPictureMissingText = 30012;

MemHandle g_pictureSlots[kPictureSlots];
MemHandle g_patternSlots[kPatternSlots];
MemHandle g_colourSlots[kColourSlots];

// The first `count` items are in use, in the order added, with no null and no duplicate; Add and
// Remove keep it so.
struct GraphicList {
  MemHandle items[kGraphicListSize];
  i32 count;
};
GraphicList g_pictureList;
GraphicList g_patternList;

// Every picture and pattern made here, listed or not: one past the list or the slots
// is still released with its surface.
std::vector<MemHandle> g_pictures;
std::vector<MemHandle> g_patterns;

// An unknown type gives a null table and size 0, which TBX_RegisterHandle passes on as "nothing
// stored".
MemHandle* SlotsOf(u32 type, i32* size) {
  switch (type) {
    case kResPicture: *size = kPictureSlots; return g_pictureSlots;
    case kResPattern: *size = kPatternSlots; return g_patternSlots;
    case kResColours: *size = kColourSlots; return g_colourSlots;
    default: *size = 0; return nullptr;
  }
}

bool ClearSlot(MemHandle* slots, i32 size, MemHandle handle) {
  for (i32 i = 0; i < size; ++i)
    if (slots[i] == handle) {
      slots[i] = nullptr;
      return true;
    }
  return false;
}

i32 Scan(const GraphicList& list, MemHandle handle) {
  if (!handle) return -1;
  for (i32 i = 0; i < list.count; ++i)
    if (list.items[i] == handle) return i;
  return -1;
}

// Refuses null, a full list and a handle already listed. Callers that make graphics may ignore
// this, since ownership lies in the vectors.
bool Add(GraphicList* list, MemHandle handle) {
  if (!handle || list->count >= kGraphicListSize || Scan(*list, handle) >= 0) return false;
  list->items[list->count++] = handle;
  return true;
}

bool Remove(GraphicList* list, MemHandle handle) {
  const i32 at = Scan(*list, handle);
  if (at < 0) return false;
  // Closes the gap so that the order is kept: removing B from A, B, C leaves A, C, and the vacated
  // last place is nulled.
  for (i32 i = at + 1; i < list->count; ++i) list->items[i - 1] = list->items[i];
  list->items[--list->count] = nullptr;
  return true;
}

// Doubles as the ownership test: true means the handle was in the vector and has now left it.
bool Forget(std::vector<MemHandle>* made, MemHandle handle) {
  for (auto it = made->begin(); it != made->end(); ++it)
    if (*it == handle) {
      made->erase(it);
      return true;
    }
  return false;
}

// Surface, slot, list place, record and cell of a picture (or a pattern) made here.
bool ReleaseMade(std::vector<MemHandle>* made, GraphicList* list, MemHandle* slots, i32 size,
                 DDSurface* (*surfaceOf)(MemHandle), MemHandle handle) {
  // Forgetting comes first: a handle not in this vector is left wholly untouched, and one released
  // before is not released twice.
  if (!handle || !Forget(made, handle)) return false;
  ClearSlot(slots, size, handle);
  Remove(list, handle);
  // The surface is a member of the record inside the cell, so it has to be released before the
  // cell is disposed of.
  dd_ReleaseSurface(surfaceOf(handle));
  qdDisposeHandleRaw(handle);
  return true;
}

DDSurface* PictureSurface(MemHandle handle) { return &TBX_Picture(handle)->surface; }
DDSurface* PatternSurface(MemHandle handle) {
  return &static_cast<PatternRecord*>(*handle)->surface;
}

bool ReleaseMadePicture(MemHandle handle) {
  return ReleaseMade(&g_pictures, &g_pictureList, g_pictureSlots, kPictureSlots, PictureSurface,
                     handle);
}
bool ReleaseMadePattern(MemHandle handle) {
  return ReleaseMade(&g_patterns, &g_patternList, g_patternSlots, kPatternSlots, PatternSurface,
                     handle);
}

}  // namespace

bool TBX_ReadImageIntoSurface(u32 index, DDSurface* surface) {
  // The whole image is read and checked before a surface is made, so a short file
  // leaves no surface behind.
  ImagePixels image;
  if (!surface || !TBX_ReadImage(index, &image)) return false;
  if (!dd_CreateOffscreenSurface(surface, image.width, image.height)) return false;
  // The surface exists by now, so a failed lock must release it before returning.
  if (!dd_LockSurface(surface)) {
    dd_ReleaseSurface(surface);
    return false;
  }
  const size_t rowBytes = static_cast<size_t>(image.width) * 2;
  // Copied row by row because the surface's pitch, in bytes, may be wider than a row of the image.
  // Source rows are packed: at width 3, row 2 starts at pixel 6 and 6 bytes are copied.
  for (i32 y = 0; y < image.height; ++y)
    std::memcpy(reinterpret_cast<u8*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                image.pixels.data() + static_cast<size_t>(y) * image.width, rowBytes);
  dd_UnlockSurface(surface);
  return true;
}

bool TBX_GetImage(MemHandle* handle, u32 index) {
  MemHandle made = nullptr;
  if (!handle || !qdNewHandle(&made, sizeof(PictureRecord))) return false;
  // Constructs the record in the raw cell, so its surface member has its initial values before it
  // is passed on to be filled.
  PictureRecord* record = new (*made) PictureRecord{};
  if (!TBX_ReadImageIntoSurface(index, &record->surface)) {
    Err_Assert(Res_GetString(kImageReadText), kResourceSource, kGetImageLine, 1);
    qdDisposeHandleRaw(made);
    *handle = nullptr;
    return false;
  }
  record->bounds = sys::Rect{0, 0, static_cast<i32>(record->surface.width),
                             static_cast<i32>(record->surface.height)};
  // Recorded as owned before it is listed: the listing may fail on a full list, and the picture
  // can still be released.
  g_pictures.push_back(made);
  TBX_ListPicture(made);
  *handle = made;
  return true;
}

// Only pictures are made here; any other type returns null. A null handle, from that or from a
// failed read, takes no slot.
MemHandle TBX_GetResource(u32 type, i32 id) {
  MemHandle handle = nullptr;
  if (type == kResPicture) TBX_GetImage(&handle, static_cast<u32>(id));
  TBX_RegisterHandle(type, 0, handle);
  return handle;
}

MemHandle TBX_GetResource2(u32 type, i32 id) { return TBX_GetResource(type, id); }

// Returns the slot taken, the first free one, or the table's size when nothing was stored because
// the handle is null or the table full. The second argument is ignored.
i32 TBX_RegisterHandle(u32 type, u32, MemHandle handle) {
  i32 size = 0;
  MemHandle* slots = SlotsOf(type, &size);
  if (!slots || !handle) return size;
  for (i32 i = 0; i < size; ++i)
    if (!slots[i]) {
      slots[i] = handle;
      return i;
    }
  return size;
}

bool TBX_ReleaseResource(MemHandle handle) {
  if (!handle) return false;
  // Made graphics are tried first because they may sit in a slot too, and the slot path below
  // frees the cell without releasing a surface.
  if (ReleaseMadePicture(handle) || ReleaseMadePattern(handle)) return true;
  // A caller's own handle in a table: its slot is cleared and it is freed here.
  if (ClearSlot(g_pictureSlots, kPictureSlots, handle) ||
      ClearSlot(g_patternSlots, kPatternSlots, handle) ||
      ClearSlot(g_colourSlots, kColourSlots, handle)) {
    qdDisposeHandleRaw(handle);
    return true;
  }
  return false;
}

bool TBX_ReleasePicture(MemHandle handle) { return ReleaseMadePicture(handle); }
bool TBX_ReleasePattern(MemHandle handle) { return ReleaseMadePattern(handle); }

void TBX_DisposeGraphic(MemHandle handle) {
  // A released graphic is gone, cell and all; anything else is disposed of as usual.
  if (TBX_ReleasePattern(handle) || TBX_ReleasePicture(handle)) return;
  qdDisposeHandle(handle);
}

bool TBX_ListPicture(MemHandle handle) { return Add(&g_pictureList, handle); }
bool TBX_UnlistPicture(MemHandle handle) { return Remove(&g_pictureList, handle); }
bool TBX_IsListedPicture(MemHandle handle) { return Scan(g_pictureList, handle) >= 0; }
i32 TBX_ScanPictureList(MemHandle handle) { return Scan(g_pictureList, handle); }
bool TBX_ListPattern(MemHandle handle) { return Add(&g_patternList, handle); }
bool TBX_UnlistPattern(MemHandle handle) { return Remove(&g_patternList, handle); }
bool TBX_IsListedPattern(MemHandle handle) { return Scan(g_patternList, handle) >= 0; }
i32 TBX_ScanPatternList(MemHandle handle) { return Scan(g_patternList, handle); }

bool TBX_LoadPattern(MemHandle* handle, i32) {
  if (handle) *handle = nullptr;
  Err_Assert(Res_GetString(kBitmapMissingText), kResourceSource, kLoadBitmapLine, 1);
  Err_Assert(Res_GetString(kImageReadText), kResourceSource, kLoadPatternLine, 1);
  return false;
}

MemHandle TBX_NewPattern(i32 resourceId) {
  MemHandle handle = nullptr;
  TBX_LoadPattern(&handle, resourceId);
  return handle;
}

// Walks the owner vectors, not the capped lists, so a graphic that found no place in a list is
// restored as well.
void TBX_RestoreSurfaces() {
  for (MemHandle handle : g_patterns) dd_RestoreSurface(PatternSurface(handle));
  for (MemHandle handle : g_pictures) dd_RestoreSurface(PictureSurface(handle));
}

MemHandle TBX_RequirePicture(i32 id) {
  MemHandle handle = TBX_GetResource(kResPicture, id);
  if (handle) return handle;
  char name[32];
  // The id is shown as a signed 16-bit number, though the lookup used all of it: 70000 appears as
  // 4464.
  std::snprintf(name, sizeof name, "Picture:  %d", static_cast<int>(static_cast<i16>(id)));
  Res_FormatText(g_errorText, sizeof g_errorText, Res_GetString(kPictureMissingText), "%s", name);
  Err_Fatal(g_errorText);
  return nullptr;
}

bool TBX_PurgeResources() {
  // Each release removes its handle from the vector before anything else, which is what ends the
  // loops. The release stands left of && so that it still runs after an earlier one has failed.
  bool all = true;
  while (!g_patterns.empty()) all = ReleaseMadePattern(g_patterns.back()) && all;
  while (!g_pictures.empty()) all = ReleaseMadePicture(g_pictures.back()) && all;
  for (MemHandle& slot : g_colourSlots) slot = nullptr;
  TBX_CloseImageFile();
  return all;
}
