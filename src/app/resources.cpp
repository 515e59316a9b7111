// The resource library of the installation and the cache of every text fetched from
// it. A text once fetched stays at the same address until shutdown, so callers may
// keep the pointer.
#include "app/app_local.h"
#include "front/front.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

const ResourceLibrary* g_resourceModule = nullptr;
StringCacheEntry* g_stringCache = nullptr;
u32 g_stringCacheCapacity = 0;
u32 g_stringCacheUsed = 0;
u32 g_stringCacheGrow = 0;

namespace {

constexpr u32 kPreloadedCapacity = 64;
constexpr i32 kTextCapacity = 512;

// Read straight from the library at start-up so that the cache's own failures can
// still be reported.
char g_errorCaption1[kPreloadedCapacity];   // 30025
char g_errorCaption2[kPreloadedCapacity];   // 30026
char g_cacheErrorText[kPreloadedCapacity];  // 30027

void ShowCacheError(const char* caption) {
  Dlg_MessageBox(App_GetMainWindow(), g_cacheErrorText, caption, sys::mb::IconError);
  App_Shutdown();
}

}  // namespace

void Res_LoadLibrary() {
  g_stringCacheGrow = 128;

  const char* home = App_GetHomeFolder();
  std::string path = std::string(home ? home : "") + kResourceFileName;
  int error = 0;
  g_resourceModule = Res_OpenLibraryFile(path.c_str(), &error);
  if (!g_resourceModule) {
    // No window exists yet, and nothing else is set up to release.
    char text[96];
    std::snprintf(text, sizeof text, "Unable to access TQResourceDLL Reason: %ld",
                  static_cast<long>(error));
    sys::message_box(nullptr, text, "TQ Error", sys::mb::IconError);
    sys::exit_process(0);
  }

  if (!Res_LoadText(g_resourceModule, 30025, g_errorCaption1, kPreloadedCapacity) ||
      !Res_LoadText(g_resourceModule, 30026, g_errorCaption2, kPreloadedCapacity) ||
      !Res_LoadText(g_resourceModule, 30027, g_cacheErrorText, kPreloadedCapacity)) {
    sys::message_box(nullptr, "String Error /rPlease reinstall.", "Torvane Error",
                     sys::mb::IconError);
    App_Shutdown();
  }

  Res_InitCache();
}

void Res_FreeLibrary() {
  if (g_resourceModule) Res_CloseLibraryFile(g_resourceModule);
  g_resourceModule = nullptr;
  Res_FreeCache();
}

const ResourceLibrary* Res_GetModule() { return g_resourceModule; }

const char* Res_GetString(u32 id) {
  if (!g_stringCache || g_stringCacheCapacity == 0) {
    Res_FatalWithCaption2();
    return nullptr;
  }
  for (u32 i = 0; i < g_stringCacheCapacity; ++i)
    if (g_stringCache[i].id == id) return g_stringCache[i].text;

  if (g_stringCacheUsed >= g_stringCacheCapacity) Res_GrowCache();

  StringCacheEntry* entry = nullptr;
  for (u32 i = 0; i < g_stringCacheCapacity; ++i) {
    if (g_stringCache[i].id == 0) {
      entry = &g_stringCache[i];
      break;
    }
  }
  if (!entry) {
    Res_FatalWithCaption2();
    return nullptr;
  }

  char buffer[kTextCapacity];
  i32 length = Res_LoadText(g_resourceModule, id, buffer, kTextCapacity);
  if (length == 0) {
    Res_FatalWithCaption2();
    return nullptr;
  }
  char* text = new char[static_cast<size_t>(length) + 1];
  std::memcpy(text, buffer, static_cast<size_t>(length) + 1);
  entry->text = text;
  entry->id = id;
  ++g_stringCacheUsed;
  return text;
}

void Res_InitCache() {
  g_stringCache = new StringCacheEntry[g_stringCacheGrow]();
  g_stringCacheCapacity = g_stringCacheGrow;
  g_stringCacheUsed = 0;
}

void Res_GrowCache() {
  u32 capacity = g_stringCacheCapacity + g_stringCacheGrow;
  auto* grown = new StringCacheEntry[capacity]();
  for (u32 i = 0; i < g_stringCacheCapacity; ++i) grown[i] = g_stringCache[i];
  delete[] g_stringCache;
  g_stringCache = grown;
  g_stringCacheCapacity = capacity;
}

void Res_FreeCache() {
  if (g_stringCache) {
    for (u32 i = 0; i < g_stringCacheCapacity; ++i)
      if (g_stringCache[i].id != 0) delete[] g_stringCache[i].text;
    delete[] g_stringCache;
  }
  g_stringCache = nullptr;
  g_stringCacheCapacity = 0;
  g_stringCacheUsed = 0;
  g_stringCacheGrow = 0;
}

void Res_FatalWithCaption1() { ShowCacheError(g_errorCaption1); }

void Res_FatalWithCaption2() { ShowCacheError(g_errorCaption2); }

// ---------------------------------------------------------------------------
// Formatting resource texts
//
// A resource text comes from the installation (or a translation of it), so its
// conversions are never trusted: the arguments are read by the caller's own format and
// the text is used only when its conversions ask for exactly those.

namespace {

enum class ArgKind : u8 { Int, Long, LongLong, IntMax, Size, PtrDiff, Double, LongDouble, String, Pointer };

struct Conversion {
  const char* start;  // the '%'
  const char* end;    // after the conversion character
  const char* flags;  // flags, width and precision: [flags, flags + flagsLength)
  u32 flagsLength;
  char type;
  bool isUnsigned;
  ArgKind kind;
};

constexpr u32 kMaxConversions = 16;
// Widths and precisions beyond the largest buffer a text is formatted into mean nothing.
constexpr u32 kMaxDigits = 3;

struct Format {
  Conversion conversions[kMaxConversions];
  u32 count = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipDigits(const char* p, u32* digits) {
  *digits = 0;
  while (IsDigit(*p)) {
    ++p;
    ++*digits;
  }
  return p;
}

// The conversions of a printf format; false when it holds anything but "%%" and plain
// conversions of a value: no "%n", no "*" width, no argument positions, no wide texts.
bool ParseFormat(const char* text, Format* format) {
  format->count = 0;
  for (const char* p = text; *p;) {
    if (*p != '%') {
      ++p;
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      ++p;
      continue;
    }
    const char* flags = p;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    u32 digits = 0;
    p = SkipDigits(p, &digits);
    if (digits > kMaxDigits) return false;
    if (*p == '.') {
      p = SkipDigits(p + 1, &digits);
      if (digits > kMaxDigits) return false;
    }
    const u32 flagsLength = static_cast<u32>(p - flags);
    if (flagsLength > 12) return false;

    char length[3] = {};
    if ((p[0] == 'h' && p[1] == 'h') || (p[0] == 'l' && p[1] == 'l')) {
      length[0] = *p++;
      length[1] = *p++;
    } else if (*p && std::strchr("hlLjzt", *p)) {
      length[0] = *p++;
    }
    const char type = *p;
    if (!type) return false;
    ++p;

    ArgKind kind;
    const std::string mod(length);
    if (std::strchr("diouxX", type)) {
      if (mod.empty() || mod == "h" || mod == "hh") kind = ArgKind::Int;
      else if (mod == "l") kind = ArgKind::Long;
      else if (mod == "ll") kind = ArgKind::LongLong;
      else if (mod == "j") kind = ArgKind::IntMax;
      else if (mod == "z") kind = ArgKind::Size;
      else if (mod == "t") kind = ArgKind::PtrDiff;
      else return false;
    } else if (std::strchr("eEfFgGaA", type)) {
      if (mod.empty() || mod == "l") kind = ArgKind::Double;
      else if (mod == "L") kind = ArgKind::LongDouble;
      else return false;
    } else if (type == 'c' && mod.empty()) {
      kind = ArgKind::Int;
    } else if (type == 's' && mod.empty()) {
      kind = ArgKind::String;
    } else if (type == 'p' && mod.empty()) {
      kind = ArgKind::Pointer;
    } else {
      return false;
    }
    // Of the flags only '-' means anything for a text, a character or an address.
    if (std::strchr("csp", type))
      for (const char* f = flags; *f && std::strchr("-+ #0", *f); ++f)
        if (*f != '-') return false;
    if (format->count == kMaxConversions) return false;
    format->conversions[format->count++] = {start, p,    flags, flagsLength,
                                            type,  std::strchr("ouxX", type) != nullptr, kind};
  }
  return true;
}

struct Arg {
  std::intmax_t i;
  std::uintmax_t u;
  double d;
  long double ld;
  const char* s;
  const void* p;
};

template <typename S, typename U>
void PullInteger(va_list& args, bool isUnsigned, Arg* arg) {
  if (isUnsigned) {
    U v = va_arg(args, U);
    arg->u = v;
    arg->i = static_cast<S>(v);
  } else {
    S v = va_arg(args, S);
    arg->i = v;
    arg->u = static_cast<U>(v);
  }
}

void PullArg(va_list& args, const Conversion& c, Arg* arg) {
  *arg = {};
  switch (c.kind) {
    case ArgKind::Int: PullInteger<int, unsigned>(args, c.isUnsigned, arg); break;
    case ArgKind::Long: PullInteger<long, unsigned long>(args, c.isUnsigned, arg); break;
    case ArgKind::LongLong: PullInteger<long long, unsigned long long>(args, c.isUnsigned, arg); break;
    case ArgKind::IntMax: PullInteger<std::intmax_t, std::uintmax_t>(args, c.isUnsigned, arg); break;
    case ArgKind::Size: PullInteger<std::ptrdiff_t, size_t>(args, c.isUnsigned, arg); break;
    case ArgKind::PtrDiff: PullInteger<std::ptrdiff_t, size_t>(args, c.isUnsigned, arg); break;
    case ArgKind::Double: arg->d = va_arg(args, double); break;
    case ArgKind::LongDouble: arg->ld = va_arg(args, long double); break;
    case ArgKind::String: arg->s = va_arg(args, const char*); break;
    case ArgKind::Pointer: arg->p = va_arg(args, const void*); break;
  }
}

// Appends to a buffer of `size` bytes, cutting what does not fit; always terminated.
class Output {
 public:
  Output(char* buffer, size_t size) : buffer_(buffer), size_(size) {
    if (size_) buffer_[0] = '\0';
  }

  void Put(const char* text, size_t length) {
    if (!size_) return;
    size_t room = size_ - 1 - used_;
    if (length > room) length = room;
    std::memcpy(buffer_ + used_, text, length);
    used_ += length;
    buffer_[used_] = '\0';
  }

  template <typename T>
  void Print(const char* spec, T value) {
    if (!size_) return;
    int n = std::snprintf(buffer_ + used_, size_ - used_, spec, value);
    if (n < 0) {
      buffer_[used_] = '\0';
      return;
    }
    used_ += std::min(static_cast<size_t>(n), size_ - 1 - used_);
  }

  bool Empty() const { return used_ == 0; }

 private:
  char* buffer_;
  size_t size_;
  size_t used_ = 0;
};

// One value by the flags, width and precision of `c`, at the width of what was passed.
void PrintArg(Output* out, const Conversion& c, const Arg& arg) {
  char spec[24] = "%";
  std::memcpy(spec + 1, c.flags, c.flagsLength);
  char* tail = spec + 1 + c.flagsLength;
  switch (c.kind) {
    case ArgKind::Double:
    case ArgKind::LongDouble:
    case ArgKind::String:
    case ArgKind::Pointer:
      break;
    default:
      if (c.type != 'c') *tail++ = 'j';
      break;
  }
  if (c.kind == ArgKind::LongDouble) *tail++ = 'L';
  *tail++ = c.type;
  *tail = '\0';
  switch (c.kind) {
    case ArgKind::Double: out->Print(spec, arg.d); break;
    case ArgKind::LongDouble: out->Print(spec, arg.ld); break;
    case ArgKind::String: out->Print(spec, arg.s ? arg.s : ""); break;
    case ArgKind::Pointer: out->Print(spec, arg.p); break;
    default:
      if (c.type == 'c')
        out->Print(spec, static_cast<int>(arg.i));
      else if (c.isUnsigned)
        out->Print(spec, arg.u);
      else
        out->Print(spec, arg.i);
      break;
  }
}

bool SameKinds(const Format& a, const Format& b) {
  if (a.count != b.count) return false;
  for (u32 i = 0; i < a.count; ++i)
    if (a.conversions[i].kind != b.conversions[i].kind) return false;
  return true;
}

}  // namespace

bool Res_FormatText(char* out, size_t size, const char* text, const char* expected, ...) {
  Output output(out, size);
  if (!text) text = "";
  Format wanted;
  Format given;
  // The caller's own format always parses; were it not to, its arguments could not be
  // read safely and the text alone is shown.
  if (!expected || !ParseFormat(expected, &wanted)) {
    output.Put(text, std::strlen(text));
    return false;
  }
  Arg args[kMaxConversions];
  va_list list;
  va_start(list, expected);
  for (u32 i = 0; i < wanted.count; ++i) PullArg(list, wanted.conversions[i], &args[i]);
  va_end(list);

  if (ParseFormat(text, &given) && SameKinds(given, wanted)) {
    const char* p = text;
    for (u32 i = 0; i <= given.count; ++i) {
      const char* stop = i < given.count ? given.conversions[i].start : p + std::strlen(p);
      for (const char* q = p; q < stop; ++q) {
        output.Put(q, 1);
        if (q[0] == '%' && q[1] == '%') ++q;
      }
      if (i == given.count) break;
      PrintArg(&output, given.conversions[i], args[i]);
      p = given.conversions[i].end;
    }
    return true;
  }

  output.Put(text, std::strlen(text));
  for (u32 i = 0; i < wanted.count; ++i) {
    if (!output.Empty()) output.Put(" ", 1);
    PrintArg(&output, wanted.conversions[i], args[i]);
  }
  return false;
}
