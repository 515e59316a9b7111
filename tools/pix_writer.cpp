// The image file and its sample pictures; runs on the build machine, not in the game.
#include "tools/pix_writer.h"
#include "tools/file_write.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <system_error>

#include "core/pix_layout.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Pixel offsets are stored as u32, so the file may not grow past what that type can hold.
constexpr std::uint64_t kLimit = 0xFFFFFFFFull;
constexpr int kMaxSide = 4096;
// Also bounds the file's image count: gaps below the highest id are filled with spares, so one
// picture with id 999 gives 1000 images.
constexpr int kMaxId = 999;
// The background of the marker pictures. Shade keeps drawn colours off this value so that they
// stay distinct from the background.
constexpr u16 kWhite = kPixWhite;
constexpr u16 kMagenta = 0x7C1F;  // the battle screen tints these pixels
constexpr u16 kBlack = 0x0000;

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// ---------------------------------------------------------------------------
// A 5 x 7 bitmap font: 35 cells per glyph, row by row, '#' set.

struct Glyph {
  char c;
  // The cell at a row and column is cells[row * 5 + col], so a string must have exactly 35
  // characters.
  const char* cells;
};

const Glyph kGlyphs[] = {
    {' ', "..................................."},
    {'A', ".###.#...##...#######...##...##...#"},
    {'B', "####.#...##...#####.#...##...#####."},
    {'C', ".###.#...##....#....#....#...#.###."},
    {'D', "####.#...##...##...##...##...#####."},
    {'E', "######....#....####.#....#....#####"},
    {'F', "######....#....####.#....#....#...."},
    {'G', ".###.#...##....#.####...##...#.####"},
    {'H', "#...##...##...#######...##...##...#"},
    {'I', ".###...#....#....#....#....#...###."},
    {'J', "..###...#....#....#....#.#..#..##.."},
    {'K', "#...##..#.#.#..##...#.#..#..#.#...#"},
    {'L', "#....#....#....#....#....#....#####"},
    {'M', "#...###.###.#.##.#.##...##...##...#"},
    {'N', "#...##...###..##.#.##..###...##...#"},
    {'O', ".###.#...##...##...##...##...#.###."},
    {'P', "####.#...##...#####.#....#....#...."},
    {'Q', ".###.#...##...##...##.#.##..#..##.#"},
    {'R', "####.#...##...#####.#.#..#..#.#...#"},
    {'S', ".#####....#.....###.....#....#####."},
    {'T', "#####..#....#....#....#....#....#.."},
    {'U', "#...##...##...##...##...##...#.###."},
    {'V', "#...##...##...##...##...#.#.#...#.."},
    {'W', "#...##...##...##.#.##.#.##.#.#.#.#."},
    {'X', "#...##...#.#.#...#...#.#.#...##...#"},
    {'Y', "#...##...#.#.#...#....#....#....#.."},
    {'Z', "#####....#...#...#...#...#....#####"},
    {'0', ".###.#...##..###.#.###..##...#.###."},
    {'1', "..#...##....#....#....#....#...###."},
    {'2', ".###.#...#....#...#...#...#...#####"},
    {'3', "####.....#....#.###.....#....#####."},
    {'4', "...#...##..#.#.#..#.#####...#....#."},
    {'5', "######....####.....#....##...#.###."},
    {'6', "..##..#...#....####.#...##...#.###."},
    {'7', "#####....#...#...#...#....#....#..."},
    {'8', ".###.#...##...#.###.#...##...#.###."},
    {'9', ".###.#...##...#.####....#...#..##.."},
    {'-', "...............#####..............."},
    {':', "......#....#.........#....#........"},
    {'.', "..........................##...##.."},
    {'/', "....#....#...#...#...#...#....#...."},
    {'+', "......#....#..#####..#....#........"},
    {'?', ".###.#...#....#...#...#.........#.."},
};

// Lower-case letters share the capitals' shapes. A character without a glyph is drawn as '?',
// which must stay in the table: without it this last call would recurse without end.
const char* GlyphCells(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const Glyph& glyph : kGlyphs)
    if (glyph.c == c) return glyph.cells;
  return GlyphCells('?');
}

// ---------------------------------------------------------------------------
// Drawing on 5-5-5 pixels; everything outside the canvas is dropped.

u16 Rgb(int r, int g, int b) {  // 0..31 each
  // Red takes bits 10 to 14, green 5 to 9, blue 0 to 4. Clamping keeps one channel from spilling
  // into the next. Rgb(29, 24, 8) is 29 * 1024 + 24 * 32 + 8 = 30472.
  return static_cast<u16>((std::clamp(r, 0, 31) << 10) | (std::clamp(g, 0, 31) << 5) |
                          std::clamp(b, 0, 31));
}

// Brighter or darker by `step` fifths of a channel's range, never white.
u16 Shade(u16 colour, int step) {
  // A channel of 12 becomes 18 at step 1 and, clamped, 0 at step -3.
  auto move = [step](int v) { return std::clamp(v + step * 6, 0, 31); };
  u16 out = Rgb(move(colour >> 10 & 31), move(colour >> 5 & 31), move(colour & 31));
  // Applies at step 0 too, which is how ToColour uses it.
  return out == kWhite ? Rgb(30, 30, 30) : out;
}

// A row-major pixel grid on which the pictures are composed. Every shape ends in Set, the one
// place that clips, so callers may pass coordinates outside the canvas. Later drawing covers
// earlier drawing, which makes the order of calls part of each picture.
class Canvas {
 public:
  Canvas(int width, int height, u16 fill)
      : width_(width), height_(height),
        pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}

  int width() const { return width_; }
  int height() const { return height_; }

  void Set(int x, int y, u16 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = c;
  }
  // Right and bottom are exclusive.
  void Fill(int l, int t, int r, int b, u16 c) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) Set(x, y, c);
  }
  void Frame(int l, int t, int r, int b, u16 c, int thick = 1) {
    Bevel(l, t, r, b, c, c, thick);
  }
  // Light on the top and left edges, dark on the bottom and right.
  void Bevel(int l, int t, int r, int b, u16 light, u16 dark, int thick) {
    // Each pass draws a one-pixel ring, one pixel further in than the last. The dark edges start
    // one pixel late, so the top-right and bottom-left corners stay light.
    for (int i = 0; i < thick; ++i) {
      Fill(l + i, t + i, r - i, t + i + 1, light);
      Fill(l + i, t + i, l + i + 1, b - i, light);
      Fill(l + i + 1, b - i - 1, r - i, b - i, dark);
      Fill(r - i - 1, t + i + 1, r - i, b - i, dark);
    }
  }
  // Compares squared distances, so no root is needed; radius 0 sets the centre pixel alone.
  void Disc(int cx, int cy, int radius, u16 c) {
    for (int y = -radius; y <= radius; ++y)
      for (int x = -radius; x <= radius; ++x)
        if (x * x + y * y <= radius * radius) Set(cx + x, cy + y, c);
  }
  // A line of discs of the given radius (0: one pixel wide).
  void Line(int x0, int y0, int x1, int y1, int radius, u16 c) {
    // Bresenham's line with dy held negative, so one error term serves every slope. Both steps may
    // happen in one pass, which moves diagonally. From (0,0) to (2,1) it visits (0,0), (1,1) and
    // (2,1), stamping a disc at each.
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      Disc(x0, y0, radius, c);
      // Tested after drawing, so the end point is included and a line of zero length still leaves
      // one disc.
      if (x0 == x1 && y0 == y1) return;
      const int e2 = 2 * err;
      if (e2 >= dy) { err += dy; x0 += sx; }
      if (e2 <= dx) { err += dx; y0 += sy; }
    }
  }
  void Triangle(int ax, int ay, int bx, int by, int cx, int cy, u16 c) {
    // The cross product of the edge p to q with the point: its sign tells on which side the point
    // lies, and 0 means on the line.
    auto side = [](int px, int py, int qx, int qy, int x, int y) {
      return (qx - px) * (y - py) - (qy - py) * (x - px);
    };
    const int l = std::min({ax, bx, cx}), r = std::max({ax, bx, cx});
    const int t = std::min({ay, by, cy}), b = std::max({ay, by, cy});
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x) {
        const int s1 = side(ax, ay, bx, by, x, y), s2 = side(bx, by, cx, cy, x, y),
                  s3 = side(cx, cy, ax, ay, x, y);
        // Accepting three signs of either kind lets the corners come in clockwise or anticlockwise
        // order; the zeros include the edges. For (0,0), (4,0), (0,4) the point (1,1) gives 4, 8
        // and 4, so it is inside.
        if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) Set(x, y, c);
      }
  }

  static int TextWidth(const std::string& text, int scale) {
    // A letter advances 6 cells, 5 of glyph and 1 of gap, and the gap after the last letter is
    // taken off. Two letters at scale 2 measure 2 * 6 * 2 - 2 = 22 pixels.
    return text.empty() ? 0 : static_cast<int>(text.size()) * 6 * scale - scale;
  }
  void Text(int x, int y, const std::string& text, int scale, u16 c) {
    for (char ch : text) {
      const char* cells = GlyphCells(ch);
      // A set cell becomes a square of scale by scale pixels; clear cells are left alone, so the
      // ground shows through the text.
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
          if (cells[row * 5 + col] == '#')
            Fill(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, c);
      x += 6 * scale;
    }
  }
  // Centred on cx, cy (the middle of the text's 7-row height).
  void TextCentred(int cx, int cy, const std::string& text, int scale, u16 c) {
    Text(cx - TextWidth(text, scale) / 2, cy - 7 * scale / 2, text, scale, c);
  }

  // Must be the last call on a canvas: the pixels are moved out while width_ and height_ keep
  // their values, so Set would index a vector that no longer holds them.
  PixImage Take() {
    PixImage image;
    image.width = static_cast<u32>(width_);
    image.height = height_;
    image.pixels = std::move(pixels_);
    return image;
  }

 private:
  int width_;
  int height_;
  std::vector<u16> pixels_;
};

// ---------------------------------------------------------------------------
// The kinds of pictures.

// A page background: a hatched ground, a bevelled border with a gold rule inside it, a
// title band with the page's name, and the picture's number in the bottom corner.
PixImage DrawPage(int id, int width, int height, const std::string& title, u16 ground) {
  Canvas canvas(width, height, ground);
  const u16 hatch = Shade(ground, 1);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((x + y) % 16 == 0) canvas.Set(x, y, hatch);
  const u16 gold = Rgb(29, 24, 8);
  canvas.Bevel(0, 0, width, height, Shade(ground, 3), Shade(ground, -3), 6);
  canvas.Frame(10, 10, width - 10, height - 10, gold);

  const int bandTop = 20, bandHeight = 64;
  canvas.Fill(20, bandTop, width - 20, bandTop + bandHeight, Shade(ground, -2));
  canvas.Frame(20, bandTop, width - 20, bandTop + bandHeight, gold, 2);
  // Takes the largest scale from 5 down that leaves 60 pixels of the width free. Nine letters on a
  // 300-pixel page need 265 pixels at scale 5, over the 240 allowed, and 212 at scale 4, which
  // fits. Scale 1 is used even when the title is still too wide.
  int scale = 5;
  while (scale > 1 && Canvas::TextWidth(title, scale) > width - 60) --scale;
  // A shadow, shifted right by scale / 2 + 1 and down by 1. It has to be drawn before the gold
  // text, which then covers all but its edge.
  canvas.TextCentred(width / 2 + scale / 2 + 1, bandTop + bandHeight / 2 + 1, title, scale, kBlack);
  canvas.TextCentred(width / 2, bandTop + bandHeight / 2, title, scale, gold);

  const std::string number = "PICTURE " + std::to_string(id);
  // The text is 7 rows high, so this puts its lower edge 22 pixels above the bottom, matching the
  // left margin.
  canvas.Text(22, height - 22 - 7, number, 1, Shade(ground, 3));
  return canvas.Take();
}

// A strip of square-ish marker frames, each a bevelled box with its label.
PixImage DrawStrip(int frameWidth, int height, const std::vector<std::string>& labels,
                   u16 colour) {
  Canvas canvas(frameWidth * static_cast<int>(labels.size()), height, kWhite);
  for (size_t k = 0; k < labels.size(); ++k) {
    const int l = frameWidth * static_cast<int>(k);
    // Leaves a one-pixel kWhite margin round each frame, so neighbouring frames are two pixels
    // apart.
    canvas.Fill(l + 1, 1, l + frameWidth - 1, height - 1, colour);
    canvas.Bevel(l + 1, 1, l + frameWidth - 1, height - 1, Shade(colour, 2), kBlack, 1);
    const u16 ink = Rgb(31, 31, 26);
    const std::string& label = labels[k];
    // The limit leaves the one-pixel margins free. An empty label measures 0 and takes this
    // branch, drawing nothing.
    if (Canvas::TextWidth(label, 1) <= frameWidth - 2) {
      canvas.TextCentred(l + frameWidth / 2, height / 2, label, 1, ink);
      continue;
    }
    // Too wide with the gap between letters: set them edge to edge.
    const int left = l + (frameWidth - 5 * static_cast<int>(label.size())) / 2;
    // Letters are drawn singly at 5 pixels each, because Text would add the gap. Three letters in
    // a 16-pixel frame measure 17 with gaps, over the limit of 14, but 15 without.
    for (size_t i = 0; i < label.size(); ++i)
      canvas.Text(left + 5 * static_cast<int>(i), height / 2 - 3, label.substr(i, 1), 1, ink);
  }
  return canvas.Take();
}

// Eight frames, one per compass direction from north clockwise: an arrow from the
// frame's centre with a disc holding the symbol. The mask is the same shape in black
// (the hit test); the drawn image fills it with the tint colour inside a dark outline.
PixImage DrawFacing(int frameWidth, int height, bool tinted, const std::string& symbol) {
  // Steps in x and y, with y growing downward, so north is {0, -1}. The index is the frame number
  // in the strip.
  static const int kDirections[8][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                        {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};
  Canvas canvas(frameWidth * 8, height, kWhite);
  for (int k = 0; k < 8; ++k) {
    const int cx = frameWidth * k + frameWidth / 2, cy = height / 2;
    const int dx = kDirections[k][0], dy = kDirections[k][1];
    // A diagonal step covers about 1.414 pixels, so 17 of them reach about 24.
    const int reach = dx != 0 && dy != 0 ? 17 : 24;  // diagonals about as long
    const int tx = cx + dx * reach, ty = cy + dy * reach;
    // The head: back from the tip along the direction, out to both sides.
    const int back = dx != 0 && dy != 0 ? 7 : 10, out = dx != 0 && dy != 0 ? 6 : 8;
    const int bx = tx - dx * back, by = ty - dy * back;
    // The direction turned by a quarter, used to spread the base of the head to both sides; east
    // (1, 0) gives (0, 1).
    const int px = -dy, py = dx;
    // Draws shaft, head and disc with every edge pushed out by about `grow` pixels. For north in a
    // 64 by 64 frame, grow 0 puts the head at (32,8), (40,18) and (24,18); grow 1 moves it to
    // (32,7), (41,19) and (23,19).
    auto arrow = [&](int grow, u16 c) {
      canvas.Line(cx, cy, bx, by, 2 + grow, c);
      canvas.Triangle(tx + dx * grow, ty + dy * grow, bx + px * (out + grow) - dx * grow,
                      by + py * (out + grow) - dy * grow, bx - px * (out + grow) - dx * grow,
                      by - py * (out + grow) - dy * grow, c);
      canvas.Disc(cx, cy, 8 + grow, c);
    };
    // The mask uses the grown shape, so it covers the tinted picture's outline as well as its
    // filling.
    if (!tinted) {
      arrow(1, kBlack);
      continue;
    }
    // The larger dark shape goes first and the normal one on top of it, which leaves a rim of
    // about one pixel as the outline. The symbol comes last, over the disc.
    arrow(1, Rgb(2, 2, 4));
    arrow(0, kMagenta);
    canvas.TextCentred(cx + 1, cy, symbol, 1, Rgb(2, 2, 4));
  }
  return canvas.Take();
}

// The overlay's unit markers: a column per symbol code (0..5 in the even row of a
// player, 6..8 in the odd row), a row pair per player colour.
PixImage DrawUnits(int cellWidth, int cellHeight, const std::vector<u16>& colours) {
  constexpr int kColumns = 6;
  // Two rows of cells per colour, so the height follows the length of the list.
  Canvas canvas(cellWidth * kColumns, cellHeight * 2 * static_cast<int>(colours.size()), kWhite);
  for (size_t player = 0; player < colours.size(); ++player)
    for (int half = 0; half < 2; ++half)
      for (int col = 0; col < kColumns; ++col) {
        // The odd row continues the numbering at 6. Its last three columns would be codes 9 to 11,
        // which are skipped and stay kWhite.
        const int code = half == 0 ? col : 6 + col;
        if (code > 8) continue;
        const int l = col * cellWidth;
        // The cell row is 2 * player + half: player 2's odd row is row 5, which starts at y = 70
        // when cells are 14 high.
        const int t = (2 * static_cast<int>(player) + half) * cellHeight;
        // The colour starts two pixels in and the black frame one pixel in, so a one-pixel kWhite
        // margin remains round the cell.
        canvas.Fill(l + 2, t + 2, l + cellWidth - 2, t + cellHeight - 2, colours[player]);
        canvas.Frame(l + 1, t + 1, l + cellWidth - 1, t + cellHeight - 1, kBlack);
        canvas.TextCentred(l + cellWidth / 2, t + cellHeight / 2, std::to_string(code), 1,
                           Rgb(30, 30, 30));
      }
  return canvas.Take();
}

// The unit markers' highlight: frame 0 for the selected team (a thick yellow border),
// frame 1 for a team in the selection (a thin blue border with corner ticks).
PixImage DrawHighlight(int cellWidth, int cellHeight) {
  Canvas canvas(cellWidth * 2, cellHeight, kWhite);
  canvas.Frame(0, 0, cellWidth, cellHeight, Rgb(31, 29, 0), 2);
  // Frame 1 starts here; the x coordinates below are offset by one cell width.
  const int l = cellWidth;
  const u16 blue = Rgb(8, 20, 31);
  canvas.Frame(l, 0, l + cellWidth, cellHeight, blue);
  // Ticks of 4 pixels run both ways from the top-left and bottom-right corners, one pixel inside
  // the border. The other two corners get none.
  for (int i = 0; i < 4; ++i) {
    canvas.Set(l + 1 + i, 1, blue);
    canvas.Set(l + 1, 1 + i, blue);
    canvas.Set(l + cellWidth - 2 - i, cellHeight - 2, blue);
    canvas.Set(l + cellWidth - 2, cellHeight - 2 - i, blue);
  }
  return canvas.Take();
}

// Tile marks: frame 0 a filled red diamond (the tile's mark set), frame 1 a grey ring.
PixImage DrawTileMarks(int frameWidth, int height) {
  Canvas canvas(frameWidth * 2, height, kWhite);
  // The largest radius that keeps a one-pixel margin on the shorter side: a 64 by 32 frame gives
  // 32 / 2 - 1 = 15.
  const int cx = frameWidth / 2, cy = height / 2, r = std::min(frameWidth, height) / 2 - 1;
  for (int y = -r; y <= r; ++y)
    for (int x = -r; x <= r; ++x) {
      // The sum of the two distances is constant along a diamond's edge, so d == r is the black
      // outline and smaller values are the filling.
      const int d = std::abs(x) + std::abs(y);
      if (d <= r) canvas.Set(cx + x, cy + y, d == r ? kBlack : Rgb(28, 4, 4));
      // A squared distance between (r - 1) squared and r squared gives a ring about one pixel
      // wide; for r = 15 that is 196 to 225.
      const int ring = x * x + y * y;
      if (ring <= r * r && ring >= (r - 1) * (r - 1)) canvas.Set(frameWidth + cx + x, cy + y, Rgb(16, 16, 16));
    }
  return canvas.Take();
}

// An id that no picture names: a small numbered tile, so image n is still entry n.
PixImage DrawSpare(int id) {
  const std::string text = std::to_string(id);
  // Three pixels of room on either side of the number, but at least 16 in all: id 7 gives 16, id
  // 123 gives 17 + 6 = 23.
  const int width = std::max(16, Canvas::TextWidth(text, 1) + 6);
  Canvas canvas(width, 16, Rgb(12, 12, 12));
  canvas.Frame(0, 0, width, 16, Rgb(20, 20, 20));
  canvas.TextCentred(width / 2, 8, text, 1, Rgb(24, 24, 24));
  return canvas.Take();
}

// ---------------------------------------------------------------------------
// The description.

struct Reader {
  // Held by reference, so the parsed description must outlive the Reader.
  const Json& entry;
  // Put in front of every message, so that an error names the file and the picture.
  std::string where;
  std::string* error;

  // Like the other readers, writes *out only when the value passes. A number written as 3.0 is
  // refused, since the JSON library keeps it as floating point.
  bool Int(const char* name, int low, int high, int* out) const {
    auto it = entry.find(name);
    if (it == entry.end() || !it->is_number_integer())
      return Fail(error, where + ": \"" + name + "\" must be an integer");
    // Fetched as 64 bits and compared with the range before it is narrowed, so a huge number
    // cannot wrap into an allowed one.
    const long long value = it->get<long long>();
    if (value < low || value > high)
      return Fail(error, where + ": \"" + name + "\" must lie in " + std::to_string(low) +
                             ".." + std::to_string(high));
    *out = static_cast<int>(value);
    return true;
  }
  bool Text(const char* name, std::string* out) const {
    auto it = entry.find(name);
    if (it == entry.end() || !it->is_string())
      return Fail(error, where + ": \"" + name + "\" must be a text");
    *out = it->get<std::string>();
    return true;
  }
  static bool IsColour(const Json& c) {
    return c.is_array() && c.size() == 3 &&
           std::all_of(c.begin(), c.end(), [](const Json& v) {
             // The type test must come first, because get would throw on a text or a list.
             return v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= 255;
           });
  }
  static u16 ToColour(const Json& c) {
    // Dropping the low 3 bits maps 0..255 onto 0..31, so 200 becomes 25. Shade with step 0 changes
    // nothing but kWhite, which a described colour therefore cannot be.
    return Shade(Rgb(c[0].get<int>() >> 3, c[1].get<int>() >> 3, c[2].get<int>() >> 3), 0);
  }
  bool Colour(const char* name, u16* out) const {
    auto it = entry.find(name);
    if (it == entry.end() || !IsColour(*it))
      return Fail(error, where + ": \"" + name + "\" must be [red, green, blue] of 0..255");
    *out = ToColour(*it);
    return true;
  }
  bool Colours(const char* name, std::vector<u16>* out) const {
    auto it = entry.find(name);
    // An empty list is refused because DrawUnits would make a picture of height 0 from it, and
    // Pix_Build rejects that. The colours are appended to *out, so the caller passes an empty
    // vector.
    if (it == entry.end() || !it->is_array() || it->empty() ||
        !std::all_of(it->begin(), it->end(), IsColour))
      return Fail(error, where + ": \"" + name + "\" must be a list of [red, green, blue]");
    for (const Json& c : *it) out->push_back(ToColour(c));
    return true;
  }
  bool Texts(const char* name, std::vector<std::string>* out) const {
    auto it = entry.find(name);
    // An empty list would give DrawStrip a canvas of width 0.
    if (it == entry.end() || !it->is_array() || it->empty() ||
        !std::all_of(it->begin(), it->end(), [](const Json& v) { return v.is_string(); }))
      return Fail(error, where + ": \"" + name + "\" must be a list of texts");
    for (const Json& t : *it) out->push_back(t.get<std::string>());
    return true;
  }
};

// Picks the drawing routine by "kind". Every field is read and checked before anything is drawn,
// and the reads stop at the first bad one, so *error holds that field's message and *image is
// untouched.
bool DrawEntry(const Reader& in, int id, PixImage* image) {
  std::string kind;
  if (!in.Text("kind", &kind)) return false;
  int width = 0, height = 0;
  u16 colour = 0;
  if (kind == "page") {
    std::string title;
    // The minimum height of 120 leaves room for the title band, which ends at 84, and the minimum
    // width keeps the title's limit of width - 60 above zero.
    if (!in.Int("width", 64, kMaxSide, &width) || !in.Int("height", 120, kMaxSide, &height) ||
        !in.Text("title", &title) || !in.Colour("colour", &colour))
      return false;
    *image = DrawPage(id, width, height, title, colour);
    return true;
  }
  if (kind == "strip") {
    std::vector<std::string> labels;
    if (!in.Int("frameWidth", 4, 256, &width) || !in.Int("height", 4, 256, &height) ||
        !in.Texts("labels", &labels) || !in.Colour("colour", &colour))
      return false;
    // Frame width alone does not bound the strip: 64-pixel frames allow 64 labels, and a 65th is
    // refused.
    if (static_cast<size_t>(width) * labels.size() > kMaxSide)
      return Fail(in.error, in.where + ": the strip is wider than " + std::to_string(kMaxSide));
    *image = DrawStrip(width, height, labels, colour);
    return true;
  }
  if (kind == "facing") {
    std::string style, symbol;
    // "symbol" is required for a mask as well, though DrawFacing draws it only when tinted.
    if (!in.Int("frameWidth", 40, 256, &width) || !in.Int("height", 40, 256, &height) ||
        !in.Text("style", &style) || !in.Text("symbol", &symbol))
      return false;
    if (style != "mask" && style != "tinted")
      return Fail(in.error, in.where + ": \"style\" must be \"mask\" or \"tinted\"");
    *image = DrawFacing(width, height, style == "tinted", symbol);
    return true;
  }
  if (kind == "units") {
    std::vector<u16> colours;
    if (!in.Int("cellWidth", 12, 64, &width) || !in.Int("cellHeight", 10, 64, &height) ||
        !in.Colours("colours", &colours))
      return false;
    // With the tallest cell this gives 2 * 32 * 64 = 4096 pixels, exactly kMaxSide.
    if (colours.size() > 32) return Fail(in.error, in.where + ": at most 32 colours");
    *image = DrawUnits(width, height, colours);
    return true;
  }
  if (kind == "highlight") {
    if (!in.Int("cellWidth", 8, 64, &width) || !in.Int("cellHeight", 8, 64, &height)) return false;
    *image = DrawHighlight(width, height);
    return true;
  }
  if (kind == "tilemarks") {
    if (!in.Int("frameWidth", 6, 64, &width) || !in.Int("height", 6, 64, &height)) return false;
    *image = DrawTileMarks(width, height);
    return true;
  }
  return Fail(in.error, in.where + ": unknown kind \"" + kind + "\"");
}

}  // namespace

bool Pix_Build(const std::vector<PixImage>& images, std::string* file, std::string* error) {
  // Where the next image's pixels start, counted from the start of the file; the first follow the
  // last entry.
  std::uint64_t offset = kPixHeaderBytes + kPixEntryBytes * images.size();
  if (offset > kLimit) return Fail(error, "the image file would pass 4 GiB");
  // Sized for the header and every entry, so none of the writes below can fail.
  std::string head(static_cast<size_t>(offset), '\0');
  const std::span<u8> out(reinterpret_cast<u8*>(head.data()), head.size());
  PixHeader header{};
  header.count = static_cast<u32>(images.size());
  Bytes_Write<PixHeaderLayout>(header, out, 0);
  size_t at = kPixHeaderBytes;
  for (size_t n = 0; n < images.size(); ++n) {
    const PixImage& image = images[n];
    const std::string name = "image " + std::to_string(n);
    // Has to precede the cast below, which would turn a negative height into a huge count. A width
    // of 0 is accepted if the image has no pixels.
    if (image.height < 1) return Fail(error, name + ": the height must be 1 or more");
    // Multiplied in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and match an empty pixel
    // list.
    const std::uint64_t count = static_cast<std::uint64_t>(image.width) *
                                static_cast<std::uint64_t>(image.height);
    if (image.pixels.size() != count)
      return Fail(error, name + ": the pixels must be width x height");
    // A pixel takes two bytes. Passing this test means the offset stored below fits its u32 field.
    if (offset + 2 * count > kLimit) return Fail(error, name + ": the file would pass 4 GiB");
    PixEntry entry{};
    entry.width = image.width;
    entry.height = image.height;
    entry.offset = static_cast<u32>(offset);
    Bytes_Write<PixEntryLayout>(entry, out, at);
    at += kPixEntryBytes;
    offset += 2 * count;
  }
  // The output is replaced only after every image has passed, so a failure leaves the caller's
  // string unchanged.
  file->clear();
  file->reserve(static_cast<size_t>(offset));
  *file += head;
  for (const PixImage& image : images)
    for (u16 pixel : image.pixels) {
      // Low byte first, written by shifts so that the result does not depend on the build
      // machine's byte order.
      file->push_back(static_cast<char>(pixel & 0xFF));
      file->push_back(static_cast<char>(pixel >> 8));
    }
  return true;
}

bool Pix_Write(const std::string& path, const std::vector<PixImage>& images, std::string* error) {
  std::string bytes;
  if (!Pix_Build(images, &bytes, error)) {
    if (error) *error = path + ": " + *error;
    return false;
  }
  return Tools_WriteWholeFile(path, bytes, error);
}

bool Pix_DrawPictures(const std::string& descriptionFile, std::vector<PixImage>* images,
                      std::string* error) {
  images->clear();
  std::ifstream in(descriptionFile, std::ios::binary);
  if (!in) return Fail(error, descriptionFile + ": cannot be read");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The last argument turns exceptions off: bad JSON comes back as a discarded value, which the
  // next line tests.
  const Json description = Json::parse(text, nullptr, false);
  if (description.is_discarded() || !description.is_object())
    return Fail(error, descriptionFile + ": not a JSON object");
  auto list = description.find("pictures");
  if (list == description.end() || !list->is_array())
    return Fail(error, descriptionFile + ": \"pictures\" must be a list");

  // Sorted by id, so the description may list pictures in any order and the highest id is the last
  // key.
  std::map<int, PixImage> drawn;
  for (size_t i = 0; i < list->size(); ++i) {
    const Json& entry = (*list)[i];
    const std::string where = descriptionFile + ": picture " + std::to_string(i);
    if (!entry.is_object()) return Fail(error, where + ": not an object");
    // The id is not known yet, so errors up to here name the picture by its place in the list;
    // `named` then uses the id.
    Reader reader{entry, where, error};
    int id = 0;
    if (!reader.Int("id", 0, kMaxId, &id)) return false;
    Reader named{entry, descriptionFile + ": picture id " + std::to_string(id), error};
    // Must come before drawn[id] below, which inserts the key itself.
    if (drawn.count(id)) return Fail(error, named.where + ": given twice");
    if (!DrawEntry(named, id, &drawn[id])) return false;
  }
  // Ids 0, 1 and 4 give a count of 5, with spares drawn for 2 and 3. An empty list gives no
  // images.
  const int count = drawn.empty() ? 0 : drawn.rbegin()->first + 1;
  for (int id = 0; id < count; ++id) {
    auto it = drawn.find(id);
    images->push_back(it != drawn.end() ? std::move(it->second) : DrawSpare(id));
  }
  return true;
}

bool Pix_WriteInstallationImages(const std::string& dataDir, const std::string& gameDir,
                                 std::string* error) {
  const fs::path description = fs::path(dataDir) / "pictures" / "pictures.json";
  std::vector<PixImage> images;
  std::error_code ec;
  // A missing description is no error: the image file is then written with a count of 0. One that
  // exists but is faulty stops here, before anything is written.
  if (fs::exists(description, ec) && !Pix_DrawPictures(description.string(), &images, error))
    return false;
  const fs::path folder = fs::path(gameDir) / "Graphics";
  fs::create_directories(folder, ec);
  if (ec) return Fail(error, folder.string() + ": " + ec.message());
  return Pix_Write((folder / "TQImages.pix").string(), images, error);
}
