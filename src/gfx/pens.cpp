// The stock pens and brushes shared by every port, pens and brushes made on demand, and
// lines on the current port.
#include "gfx/ports.h"

#include "gfx/shapes.h"

// Keeps one table of pens and brushes that ports share and makes others on request. The get calls
// look in the stock first and report through `shared` whether the result belongs to the tables or
// to the caller, who must then hand it to qdDeleteObject. Line calls act on the current port's
// context and do nothing while it has none.
const StockPenRow kStockPenRows[kStockPenCount] = {
    {0, 1},   {236, 3}, {225, 1}, {241, 1}, {0, 2},   {230, 3}, {236, 1},
    {255, 1}, {228, 1}, {232, 1}, {230, 1}, {229, 2}, {234, 2}, {255, 2},
    {232, 2}, {238, 1}, {231, 1}, {233, 2}, {229, 1}};
const u32 kStockBrushColours[kStockBrushCount] = {0, 236, 225, 241, 230, 255, 232, 228};
QdPen* g_stockPens[kStockPenCount] = {};
QdBrush* g_stockBrushes[kStockBrushCount] = {};
u32 g_stockReady = 0;
i32 g_createdObjects = 0;

namespace {

bool IsStock(const QdPen* pen) {
  for (const QdPen* stock : g_stockPens)
    if (stock && stock == pen) return true;
  return false;
}

bool IsStock(const QdBrush* brush) {
  for (const QdBrush* stock : g_stockBrushes)
    if (stock && stock == brush) return true;
  return false;
}

}  // namespace

void qdInitPensBrushes() {
  for (i32 i = 0; i < kStockPenCount; ++i)
    g_stockPens[i] = new QdPen{kStockPenRows[i].colour, kStockPenRows[i].width};
  for (i32 i = 0; i < kStockBrushCount; ++i) g_stockBrushes[i] = new QdBrush{kStockBrushColours[i]};
  g_stockReady = 1;
}

// Stock objects were not counted in g_createdObjects, so freeing them leaves that count alone.
void qdFreePensBrushes() {
  g_stockReady = 0;
  for (QdPen*& pen : g_stockPens) {
    delete pen;
    pen = nullptr;
  }
  for (QdBrush*& brush : g_stockBrushes) {
    delete brush;
    brush = nullptr;
  }
}

// Colour and width must both match: 236 with width 3 or 1 is in stock, 236 with width 2 gives null
// and qdGetPen creates it.
QdPen* qdStockPen(u32 colour, i32 width) {
  for (i32 i = 0; i < kStockPenCount; ++i)
    if (g_stockPens[i] && kStockPenRows[i].colour == colour && kStockPenRows[i].width == width)
      return g_stockPens[i];
  return nullptr;
}

QdBrush* qdStockBrush(u32 colour) {
  for (i32 i = 0; i < kStockBrushCount; ++i)
    if (g_stockBrushes[i] && kStockBrushColours[i] == colour) return g_stockBrushes[i];
  return nullptr;
}

QdPen* qdCreatePen(u32 colour, i32 width) {
  ++g_createdObjects;
  return new QdPen{colour, width};
}

// The unnamed parameter is the height qdApplyPen passes; it plays no part in the choice.
QdPen* qdGetPen(u32 colour, i32 width, i32, u32* shared) {
  if (QdPen* stock = qdStockPen(colour, width)) {
    *shared = 1;
    return stock;
  }
  *shared = 0;
  return qdCreatePen(colour, width);
}

QdBrush* qdGetBrush(u32 colour, u32* shared) {
  if (QdBrush* stock = qdStockBrush(colour)) {
    *shared = 1;
    return stock;
  }
  *shared = 0;
  ++g_createdObjects;
  return new QdBrush{colour};
}

// While the stock is ready its pens are passed over, so the count falls only for pens made on
// demand.
void qdDeleteObject(QdPen* pen) {
  if (!pen || (g_stockReady && IsStock(pen))) return;
  --g_createdObjects;
  delete pen;
}

void qdDeleteObject(QdBrush* brush) {
  if (!brush || (g_stockReady && IsStock(brush))) return;
  --g_createdObjects;
  delete brush;
}

void qdMoveTo(i32 x, i32 y) {
  if (sys::DrawContext* dc = qdGetPortDC()) sys::draw_move_to(dc, x, y);
}

void qdLineTo(i32 x, i32 y) {
  sys::DrawContext* dc = qdGetPortDC();
  if (!dc) return;
  qdApplyPen();
  sys::draw_line_to(dc, x, y);
}

// Relative to the current position: from 10, 20 an offset of 5, -3 draws to 15, 17.
void qdLine(i32 dx, i32 dy) {
  sys::DrawContext* dc = qdGetPortDC();
  if (!dc) return;
  qdLineTo(dc->position.x + dx, dc->position.y + dy);
}
