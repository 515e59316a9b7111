// Text on a port of its own: a library whose ellipsis the test chooses, a face the test
// names, distinct pixels for the colours the text code uses, and pixel snapshots.
#pragma once

#include "gfx/fonts.h"
#include "gfx/palette.h"
#include "gfx/ports_fixture.h"
#include "gfx/text.h"

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace text_test {

constexpr u16 kWhite = 0xFFFF;  // index 0
constexpr u16 kBlack = 0x0000;  // index 255
constexpr u16 kBack = 0x1111;   // what the tests paint a port with first
constexpr u16 kColour17 = 0x0421;
constexpr u16 kLight11 = 0x2222;
constexpr u16 kDark6 = 0x3333;
constexpr u16 kFill244 = 0x4444;

using Pixel = std::pair<i32, i32>;
using Image = std::vector<std::vector<u16>>;

class Text : public ports_test::Ports {
 protected:
  void StartText(const std::string& ellipsis = "...", const char* face = "DejaVu Sans Mono") {
    library_ = ddraw_test::kLibrary;
    const std::string key = "\"strings\": {";
    library_.insert(library_.find(key) + key.size(), "\n    \"31360\": \"" + ellipsis + "\",");
    StartPorts(nullptr, library_.c_str());
    std::memcpy(savedFace_, g_defaultFaceName, sizeof savedFace_);
    std::strncpy(g_defaultFaceName, face, kFaceNameLength);
    for (auto [index, pixel] : kPixels) {
      saved_.push_back(g_paletteToPixel[index]);
      g_paletteToPixel[index] = pixel;
    }
  }
  void TearDown() override {
    for (size_t i = 0; i < saved_.size(); ++i) g_paletteToPixel[kPixels[i].first] = saved_[i];
    if (!saved_.empty()) std::memcpy(g_defaultFaceName, savedFace_, sizeof savedFace_);
    Ports::TearDown();
  }
  // A current port, begun drawing, painted kBack, in the chosen face at `size`.
  DrawPort* Begin(i32 w, i32 h, u16 size = 12) {
    DrawPort* port = Open(w, h);
    qdSetPort(port);
    EXPECT_TRUE(qdBeginDraw());
    sys::draw_fill_rect(port->dc, sys::Rect{0, 0, w, h}, kBack);
    qdTextFont(1000);
    qdTextSize(size);
    return port;
  }
  static Image Snapshot(DrawPort* port) {
    qdEndDraw();
    Image image;
    for (u32 y = 0; y < port->surface.height; ++y) image.push_back(Row(port, static_cast<i32>(y)));
    return image;
  }
  // The pixels `text` sets, relative to its pen position on the baseline.
  std::set<Pixel> Mask(const char* text, u16 size = 12) {
    DrawPort* port = Begin(200, 80, size);
    Text_Draw(text, 20, 40, 0);
    const Image image = Snapshot(port);
    qdClosePort(port);
    std::set<Pixel> mask;
    for (size_t y = 0; y < image.size(); ++y)
      for (size_t x = 0; x < image[y].size(); ++x)
        if (image[y][x] == kWhite) mask.insert({static_cast<i32>(x) - 20, static_cast<i32>(y) - 40});
    EXPECT_FALSE(mask.empty()) << "no glyph pixels for " << text;
    return mask;
  }
  static void Paint(Image* image, const std::set<Pixel>& mask, i32 x, i32 y, u16 pixel) {
    for (auto [dx, dy] : mask) {
      const i32 px = x + dx, py = y + dy;
      if (py >= 0 && py < static_cast<i32>(image->size()) && px >= 0 &&
          px < static_cast<i32>((*image)[0].size()))
        (*image)[static_cast<size_t>(py)][static_cast<size_t>(px)] = pixel;
    }
  }
  static Image Blank(i32 w, i32 h) {
    return Image(static_cast<size_t>(h), std::vector<u16>(static_cast<size_t>(w), kBack));
  }

 private:
  static constexpr std::pair<u8, u16> kPixels[] = {
      {0, kWhite}, {255, kBlack}, {17, kColour17}, {11, kLight11}, {6, kDark6}, {244, kFill244}};
  std::string library_;
  std::vector<u16> saved_;
  char savedFace_[kFaceNameLength + 1] = {};
};

}  // namespace text_test
