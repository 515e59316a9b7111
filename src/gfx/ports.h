// Drawing ports and their pens and brushes: the stock tables behind the shared pens and
// brushes, and the count of the objects made on demand.
#pragma once

#include "gfx/gfx.h"

struct StockPenRow {
  u32 colour;  // palette index
  i32 width;
};
extern const StockPenRow kStockPenRows[kStockPenCount];
extern const u32 kStockBrushColours[kStockBrushCount];
extern QdPen* g_stockPens[kStockPenCount];
extern QdBrush* g_stockBrushes[kStockBrushCount];
// Pens and brushes made on demand and not yet deleted.
extern i32 g_createdObjects;
