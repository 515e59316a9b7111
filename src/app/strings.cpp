// Thin text helpers over the system code page. Every text of the game is single-byte
// for now: the double-byte variants walk bytes until a far-east code page is served.
#include "app/app_local.h"

#include <cstring>

namespace {

const char* OrEmpty(const char* text) { return text ? text : ""; }

int FoldCase(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

}  // namespace

char* Str_Copy(char* dst, const char* src) {
  // A null source (a text lost on the shutdown path) leaves an empty text.
  std::strcpy(dst, OrEmpty(src));
  return dst;
}

char* Str_CopyN(char* dst, const char* src, u32 n) {
  // strncpy leaves a long source unterminated; every caller passes its capacity - 1,
  // so the terminator always fits at dst[n].
  std::strncpy(dst, OrEmpty(src), n);
  dst[n] = '\0';
  return dst;
}

char* Str_Cat(char* dst, const char* src) {
  std::strcat(dst, OrEmpty(src));
  return dst;
}

i32 Str_Length(const char* text) { return text ? static_cast<i32>(std::strlen(text)) : 0; }

i32 Str_Compare(const char* a, const char* b) { return std::strcmp(OrEmpty(a), OrEmpty(b)); }

i32 Str_CompareNoCase(const char* a, const char* b) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(OrEmpty(a));
  const unsigned char* q = reinterpret_cast<const unsigned char*>(OrEmpty(b));
  for (;; ++p, ++q) {
    int d = FoldCase(*p) - FoldCase(*q);
    if (d != 0 || *p == 0) return d;
  }
}

i32 Str_CompareN(const char* a, const char* b, u32 n) {
  return std::strncmp(OrEmpty(a), OrEmpty(b), n);
}

i32 Str_CompareNChars(const char* a, const char* b, u32 n) {
  return std::strncmp(OrEmpty(a), OrEmpty(b), n);
}

char* Str_Token(char* text, const char* delimiters) { return std::strtok(text, delimiters); }

const char* Str_Find(const char* text, const char* part) {
  return text ? std::strstr(text, OrEmpty(part)) : nullptr;
}

const char* Str_FindAnyOf(const char* text, const char* set) {
  return text ? std::strpbrk(text, OrEmpty(set)) : nullptr;
}

const char* Str_FindChar(const char* text, int c) {
  return text ? std::strchr(text, c) : nullptr;
}

const char* Str_FindLastChar(const char* text, int c) {
  return text ? std::strrchr(text, c) : nullptr;
}
