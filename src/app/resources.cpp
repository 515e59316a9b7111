// The resource library of the installation and the cache of every text fetched from
// it. A text once fetched stays at the same address until shutdown, so callers may
// keep the pointer.
#include "app/app_local.h"
#include "front/front.h"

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
