// Drawing ports over the display layer in this process: the display started, the stock
// pens and brushes made, and every port closed again after each test.
#pragma once

#include "gfx/ddraw_fixture.h"
#include "gfx/palette.h"
#include "gfx/ports.h"

#include <vector>

namespace ports_test {

class Ports : public ddraw_test::Display {
 protected:
  void StartPorts(const char* pixels = nullptr, const char* library = ddraw_test::kLibrary) {
    Start(nullptr, pixels, "[TQVM]\nScreenX=800\nScreenY=600\n", library);
    ASSERT_TRUE(dd_Init());
    qdInitPensBrushes();
  }
  void TearDown() override {
    qdCloseAllPorts();
    qdFreePensBrushes();
    Display::TearDown();
  }
  // An off-screen port on (0, 0, w, h): all black.
  DrawPort* Open(i32 w, i32 h) {
    DrawPort* port = nullptr;
    const sys::Rect r{0, 0, w, h};
    EXPECT_EQ(qdCreatePort(&port, 0, &r), 0u);
    return port;
  }
  static std::vector<u16> Row(DrawPort* port, i32 y) {
    std::vector<u16> row;
    EXPECT_TRUE(qdLockPort(port));
    const u16* first = reinterpret_cast<const u16*>(
        reinterpret_cast<const u8*>(port->surface.pixels) + y * port->surface.pitch);
    row.assign(first, first + port->surface.width);
    qdUnlockPort(port);
    return row;
  }
  static void SetRow(DrawPort* port, i32 y, const std::vector<u16>& values) {
    ASSERT_TRUE(qdLockPort(port));
    u16* first = reinterpret_cast<u16*>(reinterpret_cast<u8*>(port->surface.pixels) +
                                        y * port->surface.pitch);
    for (size_t i = 0; i < values.size(); ++i) first[i] = values[i];
    qdUnlockPort(port);
  }
};

}  // namespace ports_test
