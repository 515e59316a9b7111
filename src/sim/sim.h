// The tactical battle simulation: what other subsystems call. The rest of src/sim/
// shares sim/sim_local.h.
#pragma once

#include "core/types.h"
#include "data/data_types.h"

// ===========================================================================
// Map effects: fire and smoke spots, and the terrain changes the view shows in time

// One fire or smoke spot on the map; 500 of them, allocated with the element table.
struct EffectSlot {
  u32 tile;        // 0xFFFFFFFF when free
  u8 subElement;   // 255 when free
  u8 level;        // present strength 1..7; 0 when free
  u8 startLevel;
  u32 spread;      // 0 the tile alone, 1 and 2 that many neighbours, 3 and more all eight
  u8 extra;
  u8 kind;         // 1 burning, else smoke
  i32 timeLeft;    // clock units, counted down in hundreds
  i32 lifetime;
};

// A terrain change the view shows when the battle clock reaches its time; 300 of them.
struct TimedTerrainEvent {
  u32 tile;  // 0xFFFFFFFF when free
  u8 subElement;
  i32 level;  // -1 none
  u8 explodeKind;
  u8 crater;
  u8 rubble;
  u8 crush;
  i32 time;
  u8 extra;
};

constexpr i32 kEffectSlotCount = 500;
constexpr i32 kTimedTerrainEventCount = 300;

extern EffectSlot* g_effectSlots;
extern TimedTerrainEvent* g_timedTerrainEvents;
// Timed terrain events in use: the highest used index + 1.
extern i32 g_timedTerrainEventCount;
// Frees every timed terrain event (a new battle's first step).
void INT_ResetTimedTerrainEvents();

// Replaces both tables with new zero-filled ones; false when memory ran out.
bool Weap_AllocEffectTables();
// Frees effect spot index (0..499) of g_effectSlots; other indices are ignored.
void Weap_ResetEffectSlot(i32 index);
// Entries in use: the highest used index + 1.
extern i32 g_effectSlotCount;
// Changes the tile's fire level by amount and starts a spot there (kind 1 burning, other
// smoke); smoke also reaches neighbouring tiles by spread. An amount of -1 only lowers
// the levels.
void Weap_AddEffectSpot(u32 tile, u8 subElement, u32 spread, i8 amount, u8 extra, u8 kind);

// ===========================================================================
// Weapon performance: pure queries over a weapon type, ammunition a 0..4 (AP, HE, HT,
// SM, SP). A range is in the first bracket whose far limit it does not exceed; beyond
// the fourth it is out of range.

struct WeaponType;

i32 Weap_RangeBand(i32 distance);
// mode 0 direct, 1 indirect, -1 or 2 either.
bool Weap_CanReach(const WeaponType& type, i32 mode, i32 a, i32 range);
i32 Weap_ValueAtRange(const WeaponType& type, i32 a, i32 range);
i32 Weap_BracketValueAtRange(const WeaponType& type, i32 a, i32 range);
i32 Weap_BlastValueAtDistance(const WeaponType& type, i32 a, i32 distance);
i16 Weap_BlastSpread(const WeaponType& type, i32 a);
// targetKind 0 soft, 1 armoured, 2 ground.
i32 Weap_EffectAtRange(const WeaponType& type, i32 range, i32 targetKind, i32 a);
i32 Weap_CappedEffect(const WeaponType& type, i32 a, i32 mode, i32 range);
// 5 when the type has no ammunition.
i32 Weap_FirstAmmoType(const WeaponType& type);
// Bursts a minute, at least 1.
i16 Weap_FireRate(const WeaponType& type);
float Weap_HitProbability(const WeaponType& type, i32 a, i32 range, i32 armour);
float Weap_WeaponValue(const WeaponType& type, i32 a, bool area);

// ===========================================================================
// Battle trace log ("Combat.dbg"): one line per traced point, or the comparison of a
// replay with the recorded lines

enum : u16 {
  COMBAT_LOG_BEGIN = 0,
  COMBAT_LOG_MESSAGE = 1,  // carries the text left in g_combatLogLine
  COMBAT_LOG_END = 2,
  COMBAT_LOG_SHUT = 3,
};

void COM_CombatLog(const char* sourcePath, i16 line, i32 category, u16 kind);
// The simulation's trace points (each battle step begins and ends, each action performed,
// each shot, each goal handed over as a team order) reach COM_CombatLog only while this
// is 1; 0 at start, so that a battle without the trace pays one test per point.
extern u8 g_combatLogTracing;
// One message line into the trace, while g_combatLogTracing is 1 (the strategic layer's
// events).
void COM_TraceText(const char* sourcePath, i16 line, const char* text);

// Battle time in clock units (one unit = 0.1 s); 0 at the start of a battle. The replay
// of support calls reads it.
extern i32 g_battleClock;

// ===========================================================================
// Players and sides

// The side a player's units belong to: -1 for a negative player; outside network games
// the number itself; in a network game the player's side byte of the GameState.
i8 INT_PlayerToSide(i8 player);
// The side of a player slot: outside network games, or for a slot at or beyond the number
// of players, the slot itself; with fewer than three players the side byte; with three
// or more the slot's side word.
i8 INT_PlayerSlotToSide(i8 slot);
// In network games of three or more players the last slot below the number of players
// whose side word is the value (the value itself when none has it); otherwise the value.
i8 INT_SideToPlayerSlot(i8 value);
// Shows the fatal-error box with the formatted text and shuts the program down.
[[noreturn]] void INT_FatalError(const char* text);

// ===========================================================================
// A battle's units: what the battle set-up, the rosters and the debriefing call

// The weapon-item table: g_weaponItemCount entries, items 0..5 the standard ones.
extern WeaponItem* g_weaponItems;
extern i32 g_weaponItemCount;
// Makes the table and the standard items: 1, or -1 when memory ran out (after the fatal
// report).
i32 SOL_AllocWeaponItems(i16 count);
// Frees the table (may run twice).
void SOL_FreeWeaponItems();

// Resets of the set-up parts to their empty form ("Unknown", no type); reserved bytes
// keep their value.
void SOL_ResetSoldierSetup(SoldierSetup* part);
void TAI_ResetTeamSetup(TeamSetup* part);
void Veh_ResetVehicleSetup(VehicleSetup* part);
// Resets record index of the player's array to an empty one.
void SOL_InitSoldierRecord(i16 index, u8 side, i8 player);
void TAI_InitTeamRecord(i16 index, u8 side, i8 player);
void Veh_InitVehicleRecord(i8 index, u8 side, i8 player);

// The best effect of a set-up soldier's or vehicle's weapons at a range (target kind 0
// soft, 1 armoured, 2 ground).
i32 SOL_SetupFirepowerAt(const SoldierSetup& soldier, i32 range, i32 targetKind);
i32 Veh_SetupWeaponValue(const VehicleSetup& vehicle, i32 range, i32 mode);

// A random vehicle type of class 6 (7) for the battle group; -1 none.
i8 Veh_PickRandomType(i8 group);
i8 Veh_PickRandomType7(i8 group);
bool Veh_MayEnter(Vehicle* vehicle, i32 tile, u8 sub, u32 hullDirection, u8* blocked,
                  u16* score);

void TAI_AddMemberToTeam(Team* team, Soldier* soldier, u8* leaderChanged);
void TAI_RedistributeWeapons(Team* team);
void TAI_ReseatVehicleCrew(Team* team);
void TAI_UpdateTeamTotals(Team* team);
void TAI_UpdateTeamMorale(Team* team);

// A digest of every field of every soldier, team, vehicle and weapon item, and of the
// generator's seed: equal for two runs of the same battle.
u64 COM_UnitDigest();
// The unit digest with the battle clock, the effect spots, the timed terrain events, the
// pending blasts and the live entries of both timed queues.
u64 COM_BattleDigest();

// Force morale per player and cohesion per side.
extern i32 g_forceMorale[kMaxPlayers];
extern i32 g_cohesion[2];

// ===========================================================================
// Team contact tables: per player, one record per team slot; each record has, per enemy
// player, one entry per team slot of the largest team capacity.

struct TeamContactEntry {
  i16 distance;
  u8 direction;  // 0..7 toward the enemy; 255 an inactive enemy
  i32 value;     // the sight line's hindrance 0..511
  u8 inSight;
  u8 known;  // in sight and exposed above Hidden
};

struct TeamContactRecord {
  i16 nearestTeam;  // -1 none
  i16 nearestInSightTeam;
  i16 nearestKnownTeam;
  u8 nearestPlayer;  // 255 none
  u8 nearestInSightPlayer;
  u8 nearestKnownPlayer;
  TeamContactEntry* entries[kMaxPlayers];
};

extern TeamContactRecord* g_teamContacts[kMaxPlayers];
// The armour stress term per player.
extern i32 g_armourEdge[kMaxPlayers];
// 1; a failed allocation is fatal.
i32 COM_AllocTeamContactTables();
// Frees every player's tables (may run twice).
void COM_FreeTeamContactTables();

// ===========================================================================
// Bridges to the layers that keep their own copy of the battle

// Lets the frame tick pump messages and draw during a long step, while a battle (or a
// trial placement) runs and a main window exists.
void INT_PumpDuringStep();
// A map tile's terrain changed: the overlay's mark is redrawn (when redrawMark and the
// overlay exists) and the opponent works out the cell's movement costs again.
void INT_TileChanged(i32 tile, bool redrawMark, u8 mode);

// ===========================================================================
// Terrain queries and path costs (paths.cpp): answers from the map's derived tile values
// at the moment of the call. Classes are team classes (TeamType `teamClass`); a tile off
// the current map gives 0, -1 or false.

// Cost of a straight step between two positions (element 255 is the centre); 0 when the
// step is barred.
i32 INT_PathStepCost(u8 teamClass, i32 tileA, i32 tileB, u8 elementA, u8 elementB);
// The same for vehicle classes, with other vehicles near either end barring the step.
u32 INT_PathStepCostFine(u8 teamClass, i32 tileA, i32 tileB, u8 elementA, u8 elementB);
// Levels 0..127 of the tile, or of its neighbour toward direction 0..7 when better.
u32 INT_TileCoverLevel(u8 teamClass, i32 tile, i8 direction);
u32 INT_TileDefenceLevel(u8 teamClass, i32 tile, i8 direction);
// The tile's `buildingLevel` when it belongs to a building, else -1.
i32 INT_TileBuilding(i32 tile);
bool INT_IsBridgeTile(i32 tile);
// Level 0..127 of the firer's fire on the target; either team may be null.
u32 INT_FirepowerLevelAt(Team* firer, u8 firerClass, i32 firerTile, Team* target,
                         u8 targetClass, i32 targetTile);
// The same with no target team, at each of `count` target tiles at once: the firer's
// soldiers and weapons are read once for them all.
void INT_FirepowerLevelsAt(Team* firer, u8 firerClass, i32 firerTile, u8 targetClass,
                           const i32* targetTiles, i32 count, u32* levels);

// ===========================================================================
// What the battle start runs of the simulation (battle_start.cpp in src/data/)

struct Battle;
// 1 while the battle start runs its preparatory step.
extern u8 g_firstStepPending;
// Per player: whether the first enemy contact was reported.
extern u8 g_firstContact[kMaxPlayers];
u8 COM_UpdateTeamsAndSoldiers(Battle* battle);
void COM_RunBattleStep(Battle* battle, u16 n);

// ===========================================================================
// Start placement

struct Battle;
// Starts the battle clock at 0 and puts every team on the map; -1 when no strategic grid
// could be had for the map (then no team is placed), else 1.
i32 INT_StartBattleClock(Battle* battle, char* mapName);
// playerActive of the player in the current battle (0 for a player outside the table).
i8 INT_PlayerFlag(i8 player);

// ===========================================================================
// Placing teams: for the battle screen's deployment and the computer opponent's trials

// Puts the team near the place with its standing order to hold there (flags go to its
// newOrder byte); 1 when placed. During a trial (g_placementTrial) no order, total or
// morale changes.
i32 TAI_PlaceTeam(Team* team, u32 tile, u8 subElement, u8 flags);
// Set while teams are placed only to try places (the visibility cache's build).
extern u16 g_placementTrial;
// Takes the team's occupancy marks off the map.
void TAI_LiftTeam(Team* team);

// ===========================================================================
// End of battle

struct Battle;

// True when the battle's status is a loss of the side (2, 4, 14 side 0; 3, 5, 15 side
// 1), or, unless ignoreScore, when its victory-location score now is 0 and the status
// is no loss of the other side.
bool INT_SideHasLost(const Battle* battle, u8 side, u8 ignoreScore);
// True when both players asked to end; otherwise outWaiting is the player still to ask
// (1 while player 0 has not, else 2).
bool INT_BothSidesEndRequested(const Battle* battle, u32* outWaiting);
// Player `player`'s end request (the battle screen and the network); a player at or
// above g_numSides is refused.
void INT_PlayerEndRequested(Battle* battle, u8 value, i8 player);
// Side 0..1's victory-location score now less its score at the start (0 for others).
i32 INT_SideScoreChange(const Battle* battle, i8 side);
// Each of the three texts holds kBattleEndTextSize characters with its terminator: the
// reason with both sides' cohesion, the result, the score line.
constexpr i32 kBattleEndTextSize = 256;
void INT_BuildBattleEndText(const Battle* battle, char* reason, char* result, char* score);
// The run-time state reset before a new battle is set up: status, replay times, the
// support state of both sides (windows and calls kept), the fortification sets and the
// recording streams (freed and closed), the seed.
void INT_ResetBattleState(Battle** holder);
void INT_SetFirstReplayTime(Battle** holder, i32 time);
void INT_SetNextBarrageTime(Battle** holder, i32 time);
void INT_SetSupportMarkTime(Battle** holder, i32 time);
void INT_SetBattleStatus(Battle** holder, u8 status);
// Values from client packets: an index outside 0..15 or a slot other than 0 is refused.
void INT_SetVictoryOwnerEntry(Battle** holder, i8 index, u8 code, i8 slot);
// Copies the 11 words of a result record into record `index` (0..3; others refused).
void INT_SetResultRecord(Battle** holder, i8 index, const i32* record);
// The force ratio of the two sides' roster values as a code 0..19: 10 and above an Army
// lead, 9 and below an OPFOR one; 7 for equal forces.
i32 INT_ForceRatioCode(Battle* const* holder);
i32 INT_ForceRatioCodeOfValues(i32 armyValue, i32 opforValue);
// The scenario path moved into the operations folder: its file name, without folder
// and extension, after that folder's path.
void INT_RebaseScenarioPath(Battle** holder);

// A text sheet: a file whose first line is the number 11, then a title, a subtitle and
// the non-empty lines after them, each cut to its field. The caller gives `lines` room
// for `lineCapacity` entries.
constexpr i32 kTextSheetLineSize = 120;
struct TextSheet {
  char path[260];
  char title[50];
  char subtitle[50];
  u8 lineCount;
  char (*lines)[kTextSheetLineSize];
  u8 lineCapacity;
};
// 1, or -1 when its first line is not 11. A missing sheet is reported and shuts the
// program down.
i32 INT_ReadTextSheet(const char* path, TextSheet* sheet);

// ===========================================================================
// Map regions open to a side (target_queries.cpp)

// 1: every region counts as open (the game's option, taken when the options apply).
extern u8 g_regionsAllOpen;
// The MTile region (x, y) is the player slot's alone: its presence byte is 1 and no
// slot of the side is present; always true while g_regionsAllOpen is 1.
bool COM_IsRegionOpenToSide(i32 x, i32 y, i8 player, u8 side);

// ===========================================================================
// Status icons of the battle screen's panels (status_codes.cpp): frame numbers 0..66 of
// the status icon strip, read from the simulation state only.

// The soldier as shown in panelTeam's panel (his own team, or the one he rides with).
i32 COM_SoldierStatusIcon(const Soldier* soldier, const Team* panelTeam);
u32 COM_TeamStatusIcon(const Team* team);

// ===========================================================================
// Off-map support calls (support.cpp), from the battle screen's marks, the computer
// opponent and the host's handlers of client packets: a side outside 0..1 or a point off
// the map is refused.

// A call at map pixel (x, y) (negative values count as 0): 1, or 0 when refused.
i32 COM_CallOnCallStrike(i8 side, i32 x, i32 y);
i32 COM_CallMortarStrike(i8 side, i32 x, i32 y);
// The point is snapped to the centre of its element; the pass direction (0..127), or -1
// when refused (then nothing changes).
i32 COM_CallCasStrike(i8 side, i32* x, i32* y);
i32 COM_CallPlaneStrike(i8 side, i32* x, i32* y);
// The support made available now, for a window of 18000 units.
void COM_GiveOnCallSupport(i8 side);
void COM_GivePlaneSupport(i8 side);
// Kind 0 the Plane's target and pass direction, any other the CAS's.
void COM_ClearAirTarget(i8 side, u8 kind);
// A player 0..9 asks for resupply; others are refused.
void COM_RequestResupply(i8 player);
// Scatter of support rounds: a random offset of scale r, and the pattern point of round
// `index` of `rounds` moved by it.
i32 COM_RandomScatter(u32 r);
void COM_ScatterPoint(i32* column, i32* row, i8 side, u32 weaponType, i32 rounds, u32 index);

// ===========================================================================
// Digest lines (digest.cpp): what shows that two runs are the same battle, written by the
// battle runner and the battle session alike. Every `interval` clock units a line
// "<clock> <battle digest as 16 hex digits>", the first at clock 0; at the end
// "end <clock> <hash of every line before it, newlines included, as 16 hex digits>".

constexpr u32 kDigestLineSize = 48;

struct DigestLines {
  i32 interval;   // clock units between lines; 0 or less writes none
  i32 nextClock;  // no line before this clock
  u64 hash;       // of the lines written so far
  u32 count;
};

void COM_StartDigestLines(DigestLines* lines, i32 interval);
// The line due at g_battleClock into out (kDigestLineSize bytes); false when none is due.
// A clock that jumps past a multiple of the interval gives its line at the clock reached.
bool COM_DigestLineIfDue(DigestLines* lines, char* out);
void COM_DigestEndLine(const DigestLines* lines, char* out);

// ===========================================================================
// The battle step as the run driver calls it (battle_step.cpp, fortifications.cpp,
// trace_mode.cpp)

// The clock advances by this at each full pass of the step (1 in a battle session).
extern i32 g_clockStep;
// The map's preset fortifications applied to the terrain at load.
bool INT_ApplyMapFortifications(Battle* battle);
// Combat.dbg for the next battle: 1 records the trace, 0 compares it with the recorded one.
void COM_SetCombatLogRecord(u8 record);
// The first traced line that differed from the recorded trace in this comparison, and the
// clock then; false when none did.
bool COM_CombatLogMismatch(i32* line, i32* clock);

// ===========================================================================
// What the strategic layer, the screens and the network session call of the simulation

// The team order kind the goal becomes (0 for no goal).
i32 COM_GoalTypeToOrder(AiGoal* goal);
void COM_RunSlice(Battle* battle, i32 clockStep, u16 n);
void INT_ChangeTeamKind(Team* team, i32 kind);
// The firing team, the team fired at (may be null) and the tile fired at.
void INT_ReportFireOnTeam(Team* team, Team* target, u32 tile);
// result 0..17.
void INT_ReportOrderResult(Team* team, u32 result);
// The exposure code of the unit's team (0 Hidden .. 4 Exposed); 4 whenever the opposing
// side is played by the computer; -1 without a team.
i8 INT_TeamExposure(const AiUnit* unit);
void INT_TeamMessage(Team* team, const char* text, u32 level, u32 cue);
i32 SOL_AverageCover(Soldier* soldier);
// 1..17.
i32 SOL_ConditionCode(Soldier* soldier);
u32 SOL_HealthWeight(Soldier* soldier);
i32 TAI_AverageCover(Team* team);
bool TAI_CanDigIn(Team* team, u32 tile);
// The armour mode.
u32 TAI_CanHurtVehicle(Team* team, Team* target);
// sightTiles (127 tiles, or null) and hindrance go to every terrain trace it makes.
bool TAI_CheckLineOfSight(Team* team, Team* target, Soldier* targetSoldier, u8 useMembers,
                          u8 keyMembersOnly, u32 tile, u8 subElement, u32* reachTile,
                          u8* reachSub, u32* farTile, u8* farSub, u32* sightTiles,
                          u32* hindrance);
u32 TAI_ComputeForceMorale(i8 player);
u32 TAI_ComputeSideCohesion(i8 side);
// 0..512.
i32 TAI_FireEffectAt(Team* team, u32 fromTile, Team* target, u32 targetTile);
i32 TAI_FireEffectOn(Team* team, Soldier* soldier, Team* target, i32 range, u8 weighArmour,
                     u8 slot, u8 facingArmour, i32* outChance, i8 ammunition);
bool TAI_HasMountedPassengers(Team* team);
bool TAI_OrderWeaponRange(Team* team, u32 button, u16* outRange, u8 teamKind);
bool TAI_TeamCanFireAt(Team* team, u32 tile);
bool TAI_TeamCanLeaveMap(Team* team, u32 tile);
// 0..4.
u32 TAI_TeamExposureCode(Team* team);
// 0..10.
u32 TAI_TeamFirepowerGrade(Team* team, i32 range, u32 mode);
bool TAI_TeamHasAmmo(Team* team);
u32 TAI_TeamStrengthLevel(Team* team);
// 0..8.
i32 TAI_TeamSymbolCode(Team* team);
bool TAI_UnloadPassengers(Team* carrier, u8 placeBeside);
// The seat whose duty the soldier performs.
u32 Veh_CrewSeatOf(Soldier* soldier, Vehicle* vehicle);
// The battle's time limit in clock units, 0 none.
extern i32 g_timeLimit;
