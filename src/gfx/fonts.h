// Fonts and text styles: the font table and the styles of the resource library, the
// default font of every port, and the font fields of a port's text state.
#pragma once

#include "gfx/gfx.h"

constexpr int kFontTableSize = 5;
constexpr int kTextStyleCount = 27;
constexpr int kFaceNameLength = 59;  // characters; longer faces are cut

struct FontTableEntry {
  i16 fontNumber;
  char faceName[kFaceNameLength + 1];
};
enum : u16 { TEXT_FACE_BOLD = 1, TEXT_FACE_ITALIC = 2, TEXT_FACE_UNDERLINE = 4 };
struct TextStyle {
  i16 fontNumber;
  u16 faceBits;
  u16 size;  // pixels
};

// What a port asks of its font, as the design's font records hold it.
struct LogFont {
  i32 height;  // negative: the character height in pixels
  i32 width;
  i32 escapement;
  i32 orientation;
  i32 weight;
  u8 italic;
  u8 underline;
  u8 strikeOut;
  u8 charSet;
  u8 outPrecision;
  u8 clipPrecision;
  u8 quality;
  u8 pitchAndFamily;
  char faceName[kFaceNameLength + 1];
};

// The text fields of a drawing port and the font made from them.
struct TextPort {
  i16 txFont;
  u8 txFace;
  i16 txSize;
  i16 txMode;  // 0 opaque, 1 transparent
  LogFont logFont;
  sys::Font font;
};

extern FontTableEntry g_fontTable[kFontTableSize];
extern TextStyle g_textStyles[kTextStyleCount];
extern LogFont g_defaultLogFont;
extern char g_defaultFaceName[kFaceNameLength + 1];
// The text state of the current port; null when no port is set.
extern TextPort* g_textPort;

void Text_LoadStyles();
bool qdFaceAvailable();

// A new port's text state: the default font made at once, font number 0, plain, size 12,
// transparent.
void Text_InitPort(TextPort* port);
void Text_FreePortFont(TextPort* port);

// Change the fields only; true when they changed.
bool qdSetSizeField(u16 size, TextPort* port);
bool qdSetFaceFields(u16 faceBits, TextPort* port);
bool qdSetFontFields(i16 fontNumber, TextPort* port);

// On the current port: a new font whenever a field changed.
void qdTextSize(u16 size);
void qdTextFace(u16 faceBits);
void qdTextFont(i16 fontNumber);
void qdSetTextStyle(i16 fontNumber, u16 size, u16 faceBits);
void qdTextMode(i16 mode);
i16 qdTextWidth(const char* text, i32 first, i32 count);
i16 qdStringWidth(const char* text);

u16 Text_Style1Size();
u32 Text_SizeClassOffset(i32 value);
