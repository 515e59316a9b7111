// The font table, the text styles and the font fields of the ports.
#include "gfx/fonts.h"
#include "front/front.h"

#include <cstdlib>
#include <cstring>

// Turns resource texts into a font table and text styles, settles the default face, and keeps each
// port's font in step with its text fields. Text_InitDefaultFont fills the tables and the default
// record, and Text_InitFontFace then puts a face into it; Text_InitPort copies that record into a
// port. The field setters only edit a port and tell whether it changed, while the functions on
// g_textPort use that answer to remake the font only when needed.
FontTableEntry g_fontTable[kFontTableSize];
TextStyle g_textStyles[kTextStyleCount];
LogFont g_defaultLogFont;
char g_defaultFaceName[kFaceNameLength + 1];
TextPort* g_textPort = nullptr;

namespace {

// One text per entry, counted up from the base: the five fonts use 21000 to 21004 and the 27
// styles 21011 to 21037. Enlarging a table reaches further ids.
constexpr u32 kFontTableText = 21000;
constexpr u32 kStyleText = 21011;
constexpr u32 kNoticeCaption = 30014;
constexpr u32 kFallbackFace = 30224;
constexpr u32 kFaceMissingText = 30225;
constexpr u32 kNoFaceText = 30226;
constexpr u32 kFont0Face = 30397;
constexpr u32 kFont1Face = 30398;
constexpr u32 kDefaultFace = 30400;

// A longer face is cut at kFaceNameLength characters.
void CopyFace(char* to, const char* from) {
  // Null counts as an empty name. The target needs kFaceNameLength + 1 bytes, 60 in all, for the
  // closing zero.
  const char* face = from ? from : "";
  const size_t length = strnlen(face, kFaceNameLength);
  std::memcpy(to, face, length);
  to[length] = '\0';
}

// Cuts `text` in place at ";", CR and LF into at most `max` non-empty pieces.
int Split(char* text, char** pieces, int max) {
  int count = 0;
  char* p = text;
  while (*p && count < max) {
    // Skips a whole run of separators, so an empty field vanishes and later ones move up:
    // "7;;Face" gives "7" and "Face". Text after the last wanted piece is ignored.
    p += std::strspn(p, ";\r\n");
    if (!*p) break;
    pieces[count++] = p;
    p += std::strcspn(p, ";\r\n");
    if (*p) *p++ = '\0';
  }
  return count;
}

// Splits a copy of text `id` into `need` pieces; false (after the fatal report) when it
// has fewer.
bool ReadPieces(u32 id, char** copy, char** pieces, int need) {
  *copy = Res_DupString(id);
  // On success the pieces point into the copy, so the caller must use them before it frees the
  // copy. On failure there is nothing left to free.
  if (!*copy) return false;
  if (Split(*copy, pieces, need) == need) return true;
  std::free(*copy);
  *copy = nullptr;
  std::snprintf(g_errorText, sizeof g_errorText,
                "The resource text %u has too few parts for a font or a style.", id);
  Err_Fatal(g_errorText);
  return false;
}

// A piece that does not start with a number gives 0; digits are read up to the first other
// character.
i32 Number(const char* piece) { return static_cast<i32>(std::strtol(piece, nullptr, 10)); }

void Box(const char* text, u32 flags) {
  Dlg_MessageBox(App_GetMainWindow(), text, Res_GetString(kNoticeCaption), flags);
}

// Remakes the port's font from its fields.
void ApplyFont(TextPort* port) {
  if (!port) return;
  const LogFont& lf = port->logFont;
  // The height may be negative, so its size is passed: -12 asks for 12. If no font can be opened
  // the port is left with null, which qdTextWidth and qdSetTextStyle take as a reason to try
  // again.
  sys::Font font = sys::open_font(lf.faceName, lf.height < 0 ? -lf.height : lf.height,
                                  lf.weight, lf.italic != 0, lf.underline != 0);
  sys::close_font(port->font);
  port->font = font;
}

}  // namespace

void Text_LoadStyles() {
  for (int i = 0; i < kFontTableSize; ++i) {
    char* copy = nullptr;
    char* pieces[2];
    // A bad text ends the whole load: later entries, and the styles too when a font entry fails,
    // keep their former values.
    if (!ReadPieces(kFontTableText + static_cast<u32>(i), &copy, pieces, 2)) return;
    g_fontTable[i].fontNumber = static_cast<i16>(Number(pieces[0]));
    CopyFace(g_fontTable[i].faceName, pieces[1]);
    std::free(copy);
  }
  for (int i = 0; i < kTextStyleCount; ++i) {
    char* copy = nullptr;
    char* pieces[4];
    if (!ReadPieces(kStyleText + static_cast<u32>(i), &copy, pieces, 4)) return;
    // The first of the four pieces is not used, but it must be there, or the other three would
    // shift and the count would fall short.
    g_textStyles[i].fontNumber = static_cast<i16>(Number(pieces[1]));
    g_textStyles[i].faceBits = static_cast<u16>(Number(pieces[2]));
    g_textStyles[i].size = static_cast<u16>(Number(pieces[3]));
    std::free(copy);
  }
}

void Text_InitDefaultFont() {
  Text_LoadStyles();
  // The face name is carried over the reset, so only the other fields return to their defaults.
  char face[sizeof g_defaultLogFont.faceName];
  std::memcpy(face, g_defaultLogFont.faceName, sizeof face);
  g_defaultLogFont = LogFont{};
  g_defaultLogFont.height = -12;
  g_defaultLogFont.weight = 400;
  g_defaultLogFont.quality = 1;  // draft
  g_defaultLogFont.pitchAndFamily = 2;
  std::memcpy(g_defaultLogFont.faceName, face, sizeof face);
}

// An installed name is not enough: the font must also open at the default size. The trial font is
// closed at once, and only its pointer is compared afterwards.
bool qdFaceAvailable() {
  const LogFont& lf = g_defaultLogFont;
  if (!sys::font_face_installed(lf.faceName)) return false;
  sys::Font font = sys::open_font(lf.faceName, lf.height < 0 ? -lf.height : lf.height,
                                  lf.weight, lf.italic != 0, lf.underline != 0);
  sys::close_font(font);
  return font != nullptr;
}

void Text_InitFontFace() {
  g_defaultLogFont.pitchAndFamily = 2;
  CopyFace(g_defaultLogFont.faceName, Res_GetString(kDefaultFace));
  // For a Far Eastern language the default face is taken without a test. Otherwise a missing face
  // brings a warning and the fallback, and if that fails too the program shuts down before
  // g_defaultFaceName is set.
  if (!g_farEastLanguage && !qdFaceAvailable()) {
    char text[512];
    Res_FormatText(text, sizeof text, Res_GetString(kFaceMissingText), "%s",
                   g_defaultLogFont.faceName);
    Box(text, sys::mb::Ok | sys::mb::IconWarning);
    CopyFace(g_defaultLogFont.faceName, Res_GetString(kFallbackFace));
    if (!qdFaceAvailable()) {
      Box(Res_GetString(kNoFaceText), sys::mb::Ok);
      App_Shutdown();
      return;
    }
  }
  CopyFace(g_defaultFaceName, g_defaultLogFont.faceName);
}

void Text_InitPort(TextPort* port) {
  port->txFont = 0;
  port->txFace = 0;
  port->txSize = 12;
  port->txMode = 1;
  port->logFont = g_defaultLogFont;
  // Must be null before ApplyFont, which closes whatever font the field holds. A port that already
  // has a font needs Text_FreePortFont first, or that font is lost.
  port->font = nullptr;
  ApplyFont(port);
}

void Text_FreePortFont(TextPort* port) {
  sys::close_font(port->font);
  port->font = nullptr;
}

bool qdSetSizeField(u16 size, TextPort* port) {
  const LogFont before = port->logFont;
  const i16 was = port->txSize;
  port->txSize = static_cast<i16>(size);
  // Size 14 becomes height -14, the form that means character height. Both fields are compared, so
  // a height that disagreed with txSize still counts as a change.
  port->logFont.height = -static_cast<i32>(size);
  return was != port->txSize || before.height != port->logFont.height;
}

bool qdSetFaceFields(u16 faceBits, TextPort* port) {
  // Font 1001 stays bold whatever is asked: face bits 6, italic and underline, become 7 and give
  // weight 700.
  if (port->txFont == 1001) faceBits |= TEXT_FACE_BOLD;
  const LogFont before = port->logFont;
  const u8 was = port->txFace;
  port->txFace = static_cast<u8>(faceBits);
  port->logFont.italic = (faceBits & TEXT_FACE_ITALIC) ? 1 : 0;
  port->logFont.underline = (faceBits & TEXT_FACE_UNDERLINE) ? 1 : 0;
  port->logFont.weight = (faceBits & TEXT_FACE_BOLD) ? 700 : 400;
  return was != port->txFace || before.italic != port->logFont.italic ||
         before.underline != port->logFont.underline || before.weight != port->logFont.weight;
}

bool qdSetFontFields(i16 fontNumber, TextPort* port) {
  if (port->txFont == fontNumber) return false;
  LogFont& lf = port->logFont;
  // Leaving 1001 takes away the bold that this font forced, so it does not carry over to the next
  // one; italic and underline stay.
  if (port->txFont == 1001) {
    port->txFace = static_cast<u8>(port->txFace & ~TEXT_FACE_BOLD);
    lf.weight = 400;
  }
  port->txFont = fontNumber;
  lf.charSet = static_cast<u8>(App_GetFontCharset());
  switch (fontNumber) {
    case 0:
      CopyFace(lf.faceName, Res_GetString(kFont0Face));
      lf.pitchAndFamily = 0x12;
      break;
    case 1:
      CopyFace(lf.faceName, Res_GetString(kFont1Face));
      lf.pitchAndFamily = 0x32;
      break;
    case 2:
    case 1000:
    case 1001:
      CopyFace(lf.faceName, g_defaultFaceName);
      if (!g_farEastLanguage) lf.pitchAndFamily = 0x22;
      if (fontNumber == 1001) {
        lf.weight = 700;
        port->txFace = TEXT_FACE_BOLD;
        lf.italic = 0;
        lf.underline = 0;
      }
      break;
    default: {
      // A number the table lacks keeps the default face.
      const char* face = g_defaultFaceName;
      // The first entry with the number wins.
      for (const FontTableEntry& entry : g_fontTable)
        if (entry.fontNumber == fontNumber) {
          face = entry.faceName;
          break;
        }
      CopyFace(lf.faceName, face);
      lf.pitchAndFamily = 0x22;
      break;
    }
  }
  return true;
}

void qdTextSize(u16 size) {
  if (g_textPort && qdSetSizeField(size, g_textPort)) ApplyFont(g_textPort);
}

void qdTextFace(u16 faceBits) {
  if (g_textPort && qdSetFaceFields(faceBits, g_textPort)) ApplyFont(g_textPort);
}

void qdTextFont(i16 fontNumber) {
  if (g_textPort && qdSetFontFields(fontNumber, g_textPort)) ApplyFont(g_textPort);
}

void qdSetTextStyle(i16 fontNumber, u16 size, u16 faceBits) {
  if (!g_textPort) return;
  // The font number goes first because qdSetFaceFields looks at it to force bold for 1001. Each
  // setter stands before "|| changed", so it runs even when an earlier one already reported a
  // change, and the font is remade at most once.
  bool changed = qdSetFontFields(fontNumber, g_textPort);
  changed = qdSetSizeField(size, g_textPort) || changed;
  changed = qdSetFaceFields(faceBits, g_textPort) || changed;
  if (changed || !g_textPort->font) ApplyFont(g_textPort);
}

void qdTextMode(i16 mode) {
  if (!g_textPort) return;
  // The mode is kept even when there is no context to apply it to; a value other than 0 or 1
  // leaves the context's background mode as it was.
  g_textPort->txMode = mode;
  sys::DrawContext* dc = qdGetPortDC();
  if (dc && mode == 0) dc->back_mode = sys::BackMode::Opaque;
  if (dc && mode == 1) dc->back_mode = sys::BackMode::Transparent;
}

i16 qdTextWidth(const char* text, i32 first, i32 count) {
  // Only the count is checked: first and count together must stay within the text.
  if (!g_textPort || !text || count <= 0) return 0;
  if (!g_textPort->font) ApplyFont(g_textPort);
  return static_cast<i16>(sys::text_width(
      g_textPort->font, std::string_view(text + first, static_cast<size_t>(count))));
}

i16 qdStringWidth(const char* text) {
  return text ? qdTextWidth(text, 0, static_cast<i32>(std::strlen(text))) : 0;
}

// The index is not checked; it must lie from 0 to 26.
void Text_SetStyle(i32 n) {
  const TextStyle& style = g_textStyles[n];
  qdSetTextStyle(style.fontNumber, style.size, style.faceBits);
}

u16 Text_Style1Size() { return g_textStyles[1].size; }

u32 Text_SizeClassOffset(i32 value) {
  // Adds to the size of style 4 by range: 99 adds 0, 100 to 199 add 4, and 200 or more add 8.
  // Negative values add 0.
  const u32 step = value < 100 ? 0 : value < 200 ? 4 : 8;
  return g_textStyles[4].size + step;
}
