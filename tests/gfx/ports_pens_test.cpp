// The stock pens and brushes: which requests are shared and which make an object.
#include "gfx/ports_fixture.h"

#include <ostream>
#include <string>

namespace {

using ports_test::Ports;

// Two tables list colours and widths with the answer expected for each: a shared stock object or
// one made for the request. The tests ask for the object, compare the shared flag, the stock
// lookup and g_createdObjects with that answer, then delete it. Deleting must bring the count back
// to 0 for a made object and leave a stock one usable. The last test frees the whole stock and
// makes it again.
struct PenCase {
  const char* name;
  u32 colour;
  i32 width;
  bool stock;
};
void PrintTo(const PenCase& c, std::ostream* os) { *os << c.name; }
class StockPens : public Ports, public ::testing::WithParamInterface<PenCase> {
 protected:
  void SetUp() override { StartPorts(); }
};

TEST_P(StockPens, AreSharedAndOthersAreMade) {
  // 7 is neither possible answer, so the check fails if qdGetPen leaves the flag unwritten.
  u32 shared = 7;
  QdPen* pen = qdGetPen(GetParam().colour, GetParam().width, 9, &shared);
  ASSERT_NE(pen, nullptr);
  EXPECT_EQ(pen->colour, GetParam().colour);
  EXPECT_EQ(pen->width, GetParam().width);
  EXPECT_EQ(shared, GetParam().stock ? 1u : 0u);
  // A stock request must return the very object the lookup returns, not an equal copy; a made pen
  // must be a different one.
  EXPECT_EQ(pen == qdStockPen(GetParam().colour, GetParam().width), GetParam().stock);
  EXPECT_EQ(g_createdObjects, GetParam().stock ? 0 : 1);
  // Callers may delete either kind: the count falls from 1 to 0 for a made pen and stays 0 for a
  // stock pen.
  qdDeleteObject(pen);
  EXPECT_EQ(g_createdObjects, 0);
  // A stock pen survives deletion (reading it after a delete would be a use after free).
  if (GetParam().stock) {
    EXPECT_EQ(pen->width, GetParam().width);
  }
}

// Stock depends on colour and width together. Colour 236 has widths 1 and 3 but not 2, while 234
// has 2 but not 1, so neither value alone decides it.
INSTANTIATE_TEST_SUITE_P(
    Table, StockPens,
    ::testing::Values(PenCase{"White1", 0, 1, true}, PenCase{"White2", 0, 2, true},
                      PenCase{"White3", 0, 3, false}, PenCase{"C236w3", 236, 3, true},
                      PenCase{"C236w1", 236, 1, true}, PenCase{"C236w2", 236, 2, false},
                      PenCase{"C225w1", 225, 1, true}, PenCase{"C241w1", 241, 1, true},
                      PenCase{"C230w3", 230, 3, true}, PenCase{"C230w1", 230, 1, true},
                      PenCase{"C230w2", 230, 2, false}, PenCase{"Black1", 255, 1, true},
                      PenCase{"Black2", 255, 2, true}, PenCase{"C228w1", 228, 1, true},
                      PenCase{"C228w2", 228, 2, false}, PenCase{"C232w1", 232, 1, true},
                      PenCase{"C232w2", 232, 2, true}, PenCase{"C229w1", 229, 1, true},
                      PenCase{"C229w2", 229, 2, true}, PenCase{"C234w2", 234, 2, true},
                      PenCase{"C234w1", 234, 1, false}, PenCase{"C238w1", 238, 1, true},
                      PenCase{"C231w1", 231, 1, true}, PenCase{"C233w2", 233, 2, true},
                      PenCase{"C17w1", 17, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct BrushCase {
  const char* name;
  u32 colour;
  bool stock;
};
void PrintTo(const BrushCase& c, std::ostream* os) { *os << c.name; }
class StockBrushes : public Ports, public ::testing::WithParamInterface<BrushCase> {
 protected:
  void SetUp() override { StartPorts(); }
};

TEST_P(StockBrushes, AreSharedAndOthersAreMade) {
  // As with the pens, 7 shows whether the flag was written.
  u32 shared = 7;
  QdBrush* brush = qdGetBrush(GetParam().colour, &shared);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->colour, GetParam().colour);
  EXPECT_EQ(shared, GetParam().stock ? 1u : 0u);
  EXPECT_EQ(g_createdObjects, GetParam().stock ? 0 : 1);
  qdDeleteObject(brush);
  EXPECT_EQ(g_createdObjects, 0);
}

// A stock pen does not imply a stock brush: 229 has pens of widths 1 and 2, yet its brush is made.
INSTANTIATE_TEST_SUITE_P(
    Table, StockBrushes,
    ::testing::Values(BrushCase{"White", 0, true}, BrushCase{"C236", 236, true},
                      BrushCase{"C225", 225, true}, BrushCase{"C241", 241, true},
                      BrushCase{"C230", 230, true}, BrushCase{"Black", 255, true},
                      BrushCase{"C232", 232, true}, BrushCase{"C228", 228, true},
                      BrushCase{"C229", 229, false}, BrushCase{"C1", 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ports, AfterFreeingTheStockNothingIsShared) {
  StartPorts();
  qdFreePensBrushes();
  EXPECT_EQ(g_stockReady, 0u);
  // Both were in stock until the free; afterwards the lookups answer null rather than a pointer to
  // a freed object.
  EXPECT_EQ(qdStockPen(0, 1), nullptr);
  EXPECT_EQ(qdStockBrush(0), nullptr);
  qdInitPensBrushes();
  EXPECT_EQ(g_stockReady, 1u);
}

}  // namespace
