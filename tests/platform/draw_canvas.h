// A pixel view for drawing tests: rows with a pitch well above twice the width and a
// guard row above and below, all filled with a mark that drawing must leave alone
// outside the view. Pictures are rows of '.' (untouched) and another character per
// colour, top row first.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace draw_test {

constexpr u16 kMark = 0x5A5A;

class Canvas {
 public:
  Canvas(int width, int height)
      : width_(width), height_(height), stride_(2 * width + 3),
        cells_(static_cast<size_t>(stride_) * (height + 2), kMark) {
    dc_.pixels = view();
  }

  sys::Pixels view() {
    return sys::Pixels{cells_.data() + stride_, stride_ * 2, width_, height_};
  }
  sys::DrawContext* dc() { return &dc_; }
  u16 at(int x, int y) const { return cells_[static_cast<size_t>(stride_) * (y + 1) + x]; }
  void set(int x, int y, u16 v) { cells_[static_cast<size_t>(stride_) * (y + 1) + x] = v; }

  // The view as a picture; `names` gives the character of each colour ('?' for others).
  std::string picture(const std::map<u16, char>& names) const {
    std::string out;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        u16 v = at(x, y);
        if (v == kMark) {
          out += '.';
        } else {
          auto it = names.find(v);
          out += it == names.end() ? '?' : it->second;
        }
      }
      out += '\n';
    }
    return out;
  }
  std::string picture(u16 colour) const { return picture({{colour, '#'}}); }

  // Every cell outside the view (past the width, and the guard rows) still holds the mark.
  ::testing::AssertionResult guards_intact() const {
    for (int row = 0; row < height_ + 2; ++row)
      for (int x = 0; x < stride_; ++x) {
        bool in_view = row >= 1 && row <= height_ && x < width_;
        if (!in_view && cells_[static_cast<size_t>(stride_) * row + x] != kMark)
          return ::testing::AssertionFailure()
                 << "guard written at row " << row - 1 << " column " << x;
      }
    return ::testing::AssertionSuccess();
  }

 private:
  int width_, height_, stride_;
  std::vector<u16> cells_;
  sys::DrawContext dc_;
};

// Joins picture rows given one string per row.
inline std::string rows(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* l : lines) (out += l) += '\n';
  return out;
}

}  // namespace draw_test
