// Trenches and gun pits: footprints, the set's capacity, what a hidden or revealed
// fortification shows, and the scenario's placed fortifications.
#include "vehicle_fixture.h"

#include "app/errors_fixture.h"
#include "front/front.h"
#include "view/view.h"

#include <cstring>
#include <memory>

#include <ostream>
#include <utility>
#include <vector>

namespace {

using vehicle_test::VehicleWorld;

// These are indices into the element type table, so kTypes has to stay one past the last of them:
// SetUp sizes the table with it.
enum : i16 {
  kDiggable = 12,
  kTrenchShown = 13,
  kTrenchAlt = 14,
  kPitShown = 15,
  kPitAlt = 16,
  kTypes = 17,
};

using Cells = std::vector<std::pair<i32, i32>>;  // element x, y in cell order

// Every element of the map starts as kDiggable, so whatever CountOf finds of another type was put
// there by a fortification.
class Forts : public VehicleWorld {
 protected:
  void SetUp() override {
    VehicleWorld::SetUp();
    // The base SetUp must have run first, since this extends its table. Growing a vector may move
    // its storage, so g_elementTypes is pointed at the data again afterwards.
    elements_.resize(kTypes, vehicle_test::OpenGround());
    // Digging depends on this bit. The trench and pit types below do not get it here.
    elements_[kDiggable].flags2 = 64;
    g_elementTypes = elements_.data();
    g_elementTypeCount = kTypes;
    for (MapTile& t : tiles_)
      for (i16& id : t.elementIds) id = kDiggable;
    // The globals outlive the test, so their values are kept before being overwritten and put back
    // in TearDown.
    saved_[0] = g_trenchElement;
    saved_[1] = g_trenchElementAlt;
    saved_[2] = g_gunPitElement;
    saved_[3] = g_gunPitElementAlt;
    // Four different ids let a test tell a trench from a gun pit, and a player's trench from one
    // the scenario placed, by looking at the map alone.
    g_trenchElement = kTrenchShown;
    g_trenchElementAlt = kTrenchAlt;
    g_gunPitElement = kPitShown;
    g_gunPitElementAlt = kPitAlt;
  }
  void TearDown() override {
    g_trenchElement = saved_[0];
    g_trenchElementAlt = saved_[1];
    g_gunPitElement = saved_[2];
    g_gunPitElementAlt = saved_[3];
    VehicleWorld::TearDown();
  }
  // Reads the map directly, without asking a FortificationSet, so a hidden trench still appears
  // here as a trench.
  i16 At(i32 x, i32 y) const { return tiles_[TileOf(x, y)].elementIds[ElementOf(x, y)]; }
  // Counts over the whole map rather than a footprint, so a cell written in the wrong place
  // changes the result too.
  i32 CountOf(i16 id) const {
    i32 n = 0;
    for (const MapTile& t : tiles_)
      for (i16 e : t.elementIds) n += e == id;
    return n;
  }
  // Team 1 of player 0 at element (x, y).
  Team& Digger(i32 x, i32 y, u8 facing) {
    // The same team is moved on each call, so the returned reference describes only the latest
    // position. A test has to use it before calling again.
    Team& t = teams_[1];
    t.teamType = 0;
    t.teamKind = 3;
    t.tile = static_cast<u32>(TileOf(x, y));
    t.subElement = ElementOf(x, y);
    t.facing = facing;
    return t;
  }
  i16 saved_[4] = {};
};

// The order of cells matters: index i is compared with what FindCell returns and with
// savedElements[i].
struct ShapeCase {
  const char* name;
  bool gunPit;
  u8 facing;
  Cells cells;
};
// googletest finds this overload by argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class Shapes : public Forts, public ::testing::WithParamInterface<ShapeCase> {};

// Placed at element (8, 8) by the scenario (no player), so the alternate elements show.
TEST_P(Shapes, TheFootprintInCellOrder) {
  const ShapeCase& c = GetParam();
  const u32 tile = static_cast<u32>(TileOf(8, 8));
  const u8 sub = ElementOf(8, 8);
  // Asked before anything is built, because the constructor replaces the diggable elements that
  // this check looks for.
  ASSERT_TRUE(Fort_CanDigHere(tile, sub, c.facing, c.gunPit ? 1 : 0));
  std::unique_ptr<ShapedFortification> f;
  // The straight and diagonal classes are chosen by hand, following the rule AddTrench uses: even
  // facings are straight, odd ones diagonal.
  if (c.gunPit)
    f = std::make_unique<GunPit>(tile, sub, c.facing, -1);
  else if (c.facing % 2 == 0)
    f = std::make_unique<Foxhole>(tile, sub, c.facing, -1);
  else
    f = std::make_unique<DiagonalFoxhole>(tile, sub, c.facing, -1);
  const i16 shown = c.gunPit ? kPitAlt : kTrenchAlt;
  ASSERT_EQ(f->cellCount, static_cast<i32>(c.cells.size()));
  // Together with the per-cell check below, this shows that the shape wrote its listed cells and
  // nothing else.
  EXPECT_EQ(CountOf(shown), f->cellCount);
  for (i32 i = 0; i < f->cellCount; ++i) {
    const auto [x, y] = c.cells[static_cast<size_t>(i)];
    EXPECT_EQ(At(x, y), shown) << "cell " << i;
    EXPECT_EQ(f->FindCell(static_cast<u32>(TileOf(x, y)), ElementOf(x, y)), i);
    // The replaced element is kept per cell, which is what lets a hidden fortification show the
    // old ground.
    EXPECT_EQ(f->savedElements[static_cast<size_t>(i)], kDiggable);
  }
  // An element outside the footprint gives -1, since 0 is a valid cell index.
  EXPECT_EQ(f->FindCell(static_cast<u32>(TileOf(0, 0)), 0), -1);
  EXPECT_EQ(f->revealed, 1);
}

// The gun pit is not centred on its place: it runs from one element before to two after on both
// axes, 4 x 4 = 16 cells row by row, which puts (8, 8) at index 5.
INSTANTIATE_TEST_SUITE_P(
    Fortification, Shapes,
    ::testing::Values(
        // Across the facing: from 2 along the facing turned anticlockwise to 3 back.
        ShapeCase{"FoxholeFacingEast", false, 2,
                  {{8, 6}, {8, 7}, {8, 8}, {8, 9}, {8, 10}, {8, 11}}},
        ShapeCase{"FoxholeFacingNorth", false, 0,
                  {{6, 8}, {7, 8}, {8, 8}, {9, 8}, {10, 8}, {11, 8}}},
        // Arms east and south of the place, each ending in a hook turned two more ways.
        ShapeCase{"DiagonalFacingSouthEast", false, 3,
                  {{8, 8}, {9, 8}, {10, 8}, {10, 7}, {8, 9}, {8, 10}, {7, 10}}},
        ShapeCase{"GunPit", true, 0,
                  {{7, 7}, {8, 7}, {9, 7}, {10, 7}, {7, 8}, {8, 8}, {9, 8}, {10, 8},
                   {7, 9}, {8, 9}, {9, 9}, {10, 9}, {7, 10}, {8, 10}, {9, 10}, {10, 10}}}));

TEST_F(Forts, AddTrenchPicksTheShapeByFacing) {
  FortificationSet set(0);
  EXPECT_EQ(set.capacity, 24);  // six a team, four teams
  ASSERT_TRUE(set.AddTrench(&Digger(8, 8, 2)));
  ASSERT_TRUE(set.AddTrench(&Digger(4, 3, 3)));
  ASSERT_EQ(set.count, 2);
  EXPECT_NE(dynamic_cast<Foxhole*>(set.items[0]), nullptr);
  EXPECT_EQ(static_cast<ShapedFortification*>(set.items[0])->cellCount, 6);
  EXPECT_NE(dynamic_cast<DiagonalFoxhole*>(set.items[1]), nullptr);
  EXPECT_EQ(static_cast<ShapedFortification*>(set.items[1])->cellCount, 7);
  // Six straight cells and seven diagonal ones make 13, so the two footprints do not overlap.
  EXPECT_EQ(CountOf(kTrenchShown), 13);
}

TEST_F(Forts, NoTrenchWhereTheGroundCannotBeDug) {
  FortificationSet set(0);
  // The trench would cover (8, 6) to (8, 11). One cell that cannot be dug refuses the whole
  // trench, and no part of it is left on the map.
  SetElement(8, 11, vehicle_test::kOpen);  // the straight trench's last cell
  EXPECT_FALSE(Fort_CanDigHere(static_cast<u32>(TileOf(8, 8)), ElementOf(8, 8), 2, 0));
  EXPECT_FALSE(set.AddTrench(&Digger(8, 8, 2)));
  EXPECT_EQ(set.count, 0);
  EXPECT_EQ(CountOf(kTrenchShown), 0);
  SetElement(8, 11, kDiggable);
  // Cells at rows 10..15 fit, but the step after the last one leaves the 16-row map.
  EXPECT_FALSE(Fort_CanDigHere(static_cast<u32>(TileOf(8, 12)), ElementOf(8, 12), 2, 0));
  // One row higher the cells are rows 9..14, and the step after them lands on row 15, still on the
  // map.
  EXPECT_TRUE(Fort_CanDigHere(static_cast<u32>(TileOf(8, 11)), ElementOf(8, 11), 2, 0));
}

// A trench of player 0 seen by player 1: hidden, the replaced element; revealed, the
// trench element.
TEST_F(Forts, ASetOfAPlayerWithoutTeamsRefusesEveryTrench) {
  // The refusal writes a message to a file, so the test needs a started game with its folders open
  // to read it back.
  report_test::GameRun run;
  ASSERT_TRUE(run.Start({}, vehicle_test::kVehicleLibrary));
  ASSERT_TRUE(run.OpenDataFolders());
  // Capacity is six for each team the player has, so a player with none gets a set that is full
  // from the start.
  FortificationSet set(5);
  EXPECT_EQ(set.capacity, 0);
  Team& t = Digger(8, 8, 2);
  std::snprintf(t.teamName, sizeof t.teamName, "Able");
  EXPECT_FALSE(set.AddTrench(&t));
  EXPECT_EQ(set.count, 0);
  EXPECT_EQ(CountOf(kTrenchShown), 0);
  const std::string log = tqvm_test::ReadFile(run.game() / "Temp" / "GenericMessage.txt");
  EXPECT_NE(log.find("Team :Able: exceeded the maximum num of dug trenches"), std::string::npos)
      << log;
}

TEST_F(Forts, AHiddenTrenchShowsWhatItReplaced) {
  FortificationSet set(1);
  ASSERT_EQ(set.capacity, 0);
  FortificationSet own(0);
  ASSERT_TRUE(own.AddTrench(&Digger(8, 8, 2)));
  // A player's own trench starts revealed, so the hidden state is forced by hand.
  own.items[0]->revealed = 0;
  const u32 tile = static_cast<u32>(TileOf(8, 9));
  const i8 sub = static_cast<i8>(ElementOf(8, 9));
  EXPECT_EQ(own.ElementAt(tile, sub), kDiggable);
  // Hiding changes only the set's answer. The map holds the trench element throughout, so code
  // that must respect hiding has to ask ElementAt.
  EXPECT_EQ(At(8, 9), kTrenchShown);
  own.items[0]->revealed = 1;
  EXPECT_EQ(own.ElementAt(tile, sub), kTrenchShown);
  // Outside every footprint: the map's own element.
  EXPECT_EQ(own.ElementAt(static_cast<u32>(TileOf(0, 0)), 0), kDiggable);
}

// The watching team belongs to player 1 in every case; side says whom it fights for. Status 4 is a
// team that is gone and teamType -1 an empty slot.
struct RevealCase {
  const char* name;
  u8 side;
  u8 status;
  i16 teamType;
  bool revealed;
};
void PrintTo(const RevealCase& c, std::ostream* os) { *os << c.name; }

class Reveal : public Forts, public ::testing::WithParamInterface<RevealCase> {};

// Player 0's hidden trench and one team of player 1 in the open, with a clear view.
TEST_P(Reveal, OnlyAnActiveTeamOfTheOtherSideLooks) {
  const RevealCase& c = GetParam();
  FortificationSet set(0);
  ASSERT_TRUE(set.AddTrench(&Digger(8, 8, 2)));
  set.items[0]->revealed = 0;
  set.allRevealed = 0;
  // g_teams[1] will point into this vector, so it has to stay alive while RevealSeen runs.
  std::vector<Team> enemy(1, Team{});
  Team& e = enemy[0];
  e.player = 1;
  e.side = c.side;
  e.status = c.status;
  e.teamType = c.teamType;
  e.teamKind = 3;
  e.vehicle = 255;
  for (u16& m : e.members) m = 0xFFFF;
  e.tile = static_cast<u32>(TileOf(2, 8));
  e.subElement = ElementOf(2, 8);
  g_teams[1] = enemy.data();
  g_teamCount[1] = 1;
  // True comes back even in the cases where nothing is revealed, so the outcome must be read from
  // the item's revealed flag.
  EXPECT_TRUE(set.RevealSeen());
  EXPECT_EQ(set.items[0]->revealed, c.revealed ? 1 : 0);
  const u32 tile = static_cast<u32>(TileOf(8, 8));
  EXPECT_EQ(set.ElementAt(tile, static_cast<i8>(ElementOf(8, 8))),
            c.revealed ? kTrenchShown : kDiggable);
}

// Each later case differs from the first in a single field, so a failure points at the condition
// that was ignored.
INSTANTIATE_TEST_SUITE_P(
    Fortification, Reveal,
    ::testing::Values(RevealCase{"EnemyTeamSees", 1, 0, 0, true},
                      RevealCase{"FriendlyPlayerDoesNotLook", 0, 0, 0, false},
                      RevealCase{"GoneTeamDoesNotLook", 1, 4, 0, false},
                      RevealCase{"EmptySlotDoesNotLook", 1, 0, -1, false}));

TEST_F(Forts, TheTrenchTilesAreRecomputed) {
  // The trench type gets a cover value of its own, so the tile's stored cover has to change once
  // its elements do. A tile that was not recomputed would keep the old figure.
  for (i32& c : elements_[kTrenchShown].cover) c = 300;
  FortificationSet set(0);
  const i32 tile = TileOf(8, 8);
  const i32 before = tiles_[tile].cover[0];
  ASSERT_TRUE(set.AddTrench(&Digger(8, 8, 2)));
  EXPECT_NE(tiles_[tile].cover[0], before);
}

TEST_F(Forts, ACopyClonesEachItemByItsClass) {
  FortificationSet set(0);
  ASSERT_TRUE(set.AddTrench(&Digger(8, 8, 3)));
  std::unique_ptr<FortificationSet> copy(set.Copy());
  ASSERT_EQ(copy->count, 1);
  // The copy must hold items of its own, and the cast below fails if an item was cloned as its
  // base class.
  EXPECT_NE(copy->items[0], set.items[0]);
  EXPECT_NE(dynamic_cast<DiagonalFoxhole*>(copy->items[0]), nullptr);
}

TEST_F(Forts, TheScenarioFortificationsAreMadeFromTheLog) {
  Battle* saved = g_battle;
  Battle battle{};
  // 0xFFFF marks a log with no records yet; the first record brings the count to 1.
  battle.mapChangeCount = 0xFFFF;
  // The last three values before the battle are vehicle type, facing and kind. Kind 0 makes a
  // trench, 1 a gun pit, and -1 is no fortification, so the record at (12, 12) leaves the ground
  // alone.
  Battle_LogMapChange(static_cast<u32>(TileOf(8, 8)), ElementOf(8, 8), 0, 0, 0, 0, 255, 2, 0,
                      &battle);
  Battle_LogMapChange(static_cast<u32>(TileOf(2, 2)), ElementOf(2, 2), 0, 0, 0, 0, 255, 0, 1,
                      &battle);
  Battle_LogMapChange(static_cast<u32>(TileOf(12, 12)), ElementOf(12, 12), 0, 0, 0, 0, 255, 0,
                      -1, &battle);  // a plain change
  EXPECT_TRUE(INT_ApplyMapFortifications(&battle));
  EXPECT_EQ(CountOf(kTrenchAlt), 6);
  EXPECT_EQ(CountOf(kPitAlt), 16);
  EXPECT_EQ(At(12, 12), kDiggable);
  // Logging allocated this array, and the test releases it itself before the local Battle goes.
  delete[] battle.mapChangeLog;
  g_battle = saved;
}

// Decals: the local player's own trench is drawn at once (facing 2: image 168 at the
// element's centre); an enemy's hidden one only when a team of the local side sees it.
TEST_F(Forts, AVisibleTrenchIsDrawnAHiddenOneWhenSeen) {
  g_viewHooks.clear();
  FortificationSet own(0);
  ASSERT_TRUE(own.AddTrench(&Digger(8, 8, 2)));
  // Elements are ten units wide here, so element 8 has its centre at 8 * 10 + 5 = 85.
  EXPECT_EQ(g_viewHooks, "hook BView_AddDrawItem 3 168 -5 85 85\n");

  g_viewHooks.clear();
  Foxhole hidden(static_cast<u32>(TileOf(4, 4)), ElementOf(4, 4), 3, 1);
  EXPECT_EQ(hidden.revealed, 0);
  EXPECT_EQ(g_viewHooks, "");
  // Digger gives a team of player 0, the other side from the trench, standing two elements away on
  // the same row.
  Team& viewer = Digger(2, 4, 0);
  EXPECT_TRUE(hidden.TryReveal(&viewer));
  EXPECT_EQ(g_viewHooks, "hook BView_AddDrawItem 3 169 -5 45 45\n");
  // Already revealed: not drawn again.
  EXPECT_TRUE(hidden.TryReveal(&viewer));
  EXPECT_EQ(g_viewHooks, "hook BView_AddDrawItem 3 169 -5 45 45\n");
  g_viewHooks.clear();
}

TEST_F(Forts, AScenarioGunPitIsDrawnWithItsOwnImage) {
  g_viewHooks.clear();
  // Player -1 makes the pit revealed at once, so the constructor itself draws it, at 6 * 10 + 5 =
  // 65 and 9 * 10 + 5 = 95.
  GunPit pit(static_cast<u32>(TileOf(6, 9)), ElementOf(6, 9), 5, -1);
  EXPECT_EQ(pit.revealed, 1);
  EXPECT_EQ(g_viewHooks, "hook BView_AddDrawItem 3 165 -5 65 95\n");
  g_viewHooks.clear();
}

// A side that always sees the enemy sees every trench from the start.
TEST_F(Forts, ASideThatSeesTheEnemyRevealsItsTrenchesAtOnce) {
  auto state = std::make_unique<GameState>();
  std::memset(state.get(), 0, sizeof(GameState));
  state->seeEnemy[0] = 1;
  GameState* saved = g_gameState;
  g_gameState = state.get();
  // Revealing at once needs both the real-time flag and seeEnemy of the side opposing the trench's
  // owner. This trench lacks the first and the third one below lacks the second.
  Foxhole beforeRealTime(static_cast<u32>(TileOf(4, 4)), ElementOf(4, 4), 2, 1);
  state->battleRealTime = 1;
  Foxhole enemy(static_cast<u32>(TileOf(4, 4)), ElementOf(4, 4), 2, 1);
  state->seeEnemy[0] = 0;
  state->seeEnemy[1] = 1;
  Foxhole otherSide(static_cast<u32>(TileOf(4, 4)), ElementOf(4, 4), 2, 1);
  g_gameState = saved;
  // The flags are read when a trench is built: this one stays hidden although real time began
  // afterwards.
  EXPECT_EQ(beforeRealTime.revealed, 0);
  EXPECT_EQ(enemy.revealed, 1);
  EXPECT_EQ(otherSide.revealed, 0);
  g_viewHooks.clear();
}

// A dug trench logs its record on the battle's page: its position, facing and kind 0;
// the set logs every item again on demand.
TEST_F(Forts, ADugTrenchLogsItsMapChangeRecord) {
  Battle* saved = g_battle;
  Battle battle{};
  battle.mapChangeCount = 0xFFFF;
  g_battle = &battle;
  FortificationSet set(0);
  ASSERT_TRUE(set.AddTrench(&Digger(8, 8, 3)));
  // One record stands for the whole trench, not one for each of its seven cells.
  ASSERT_EQ(battle.mapChangeCount, 1);
  const MapChange& c = battle.mapChangeLog[0];
  EXPECT_EQ(c.tile, static_cast<u32>(TileOf(8, 8)));
  EXPECT_EQ(c.element, ElementOf(8, 8));
  EXPECT_EQ(c.facing, 3);
  EXPECT_EQ(c.value, 0);
  EXPECT_EQ(c.vehicleType, 255);
  ASSERT_TRUE(set.AddTrench(&Digger(2, 12, 0)));
  set.LogMapChanges();
  // LogMapChanges appends: two records from digging and two more from the set make four, with 2
  // and 3 repeating 0 and 1.
  ASSERT_EQ(battle.mapChangeCount, 4);
  EXPECT_EQ(battle.mapChangeLog[2].tile, static_cast<u32>(TileOf(8, 8)));
  EXPECT_EQ(battle.mapChangeLog[3].tile, static_cast<u32>(TileOf(2, 12)));
  EXPECT_EQ(battle.mapChangeLog[3].facing, 0);
  // The log made this way builds the same trenches again.
  for (MapTile& t : tiles_)
    for (i16& id : t.elementIds) id = kDiggable;
  // The log now names each trench twice, yet rebuilding gives only 7 + 6 elements because the
  // repeats cover the same cells. Applying the log adds no records to it, so the count stays at 4.
  EXPECT_TRUE(INT_ApplyMapFortifications(&battle));
  EXPECT_EQ(CountOf(kTrenchAlt), 7 + 6);
  EXPECT_EQ(battle.mapChangeCount, 4);
  delete[] battle.mapChangeLog;
  g_battle = saved;
  g_viewHooks.clear();
}

TEST_F(Forts, NoDecalOffTheMap) {
  g_viewHooks.clear();
  // One tile below the first and one beyond the last are tried, once for each kind; both are
  // refused before anything is drawn.
  EXPECT_FALSE(INT_DrawFortificationDecal(0, -1, 0, 0));
  EXPECT_FALSE(INT_DrawFortificationDecal(1, 16 * 16, 0, 0));
  EXPECT_EQ(g_viewHooks, "");
}

}  // namespace
