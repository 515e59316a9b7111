// A game with the resource library loaded and the palette read from it, on a chosen
// pixel format.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/errors_fixture.h"
#include "gfx/palette.h"
#include "tools/installer.h"

namespace palette_test {

// The resource library built from the real data, palette and all.
inline const std::string& RealLibrary() {
  static const std::string library = [] {
    tqvm_test::TempFolder dir("pal");
    std::string error;
    const std::filesystem::path out = dir.path() / "TQResourceDLL.json";
    if (!Install_BuildResourceFile(tqvm_test::EnvOr("TQVM_DATA_DIR") + "/resources", out.string(),
                                   &error))
      return std::string();
    return tqvm_test::ReadFile(out);
  }();
  return library;
}

// Loads the palette on the format given; frees it and puts 5-5-5 back afterwards.
class LoadedPalette {
 public:
  bool Load(bool is555, const char* library = nullptr) {
    if (!library) library = RealLibrary().c_str();
    if (!run_.Start({}, library)) return false;
    dd_SetPixel555(is555);
    Pal_LoadPalette();
    Pal_InitColours();
    return true;
  }
  ~LoadedPalette() {
    Pal_FreePalette();
    dd_SetPixel555(true);
  }
  const report_test::GameRun& run() const { return run_; }

 private:
  report_test::GameRun run_;
};

inline const char* FormatName(bool is555) { return is555 ? "555" : "565"; }

}  // namespace palette_test
