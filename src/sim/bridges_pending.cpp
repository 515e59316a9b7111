// Placeholders for the later simulation modules. Each adds one line "hook <name>
// <operands>" to g_simHooks and to the trace, and does the least its callers need. A unit record is written as
// player:index, a missing one as "-".
#include "sim/sim_local.h"

#include "platform/platform.h"

#include <cstdarg>
#include <cstdio>

u16 g_placementPass = 0;
u16 g_placementTrial = 0;

namespace {

void Hook(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Hook(const char* format, ...) {
  char text[320];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  INT_RecordBridge("%s", text);
}

// "player:index" of a record, "-" for none.
struct Ref {
  char text[16];
};

template <class Record>
Ref RefOf(const Record* record) {
  Ref r{};
  if (!record)
    std::snprintf(r.text, sizeof r.text, "-");
  else
    std::snprintf(r.text, sizeof r.text, "%d:%d", record->player, record->index);
  return r;
}

}  // namespace

// Of the later simulation modules
void SOL_CrewAfterThink(Soldier* soldier) {
  Hook("hook SOL_CrewAfterThink %s", RefOf(soldier).text);
}

// ---------------------------------------------------------------------------
// Stand-ins for the modules being built at the same time; each goes when its module
// lands.


// Movement (sim/movement.h)
i32 COM_StepDuration(Soldier*, u32, u32, i8, u8* outPosture, u32*, u8*) {
  if (outPosture) *outPosture = 255;
  return 0;
}
i32 COM_BaseStepTime(Soldier*) { return 5; }
i32 COM_VehicleStepDuration(Vehicle*, u32, i8, u8, u8*) { return 0; }
void COM_SoldierMoveStep(Battle*, Soldier* soldier) {
  Hook("hook COM_SoldierMoveStep %s", RefOf(soldier).text);
}
void COM_VehicleDriveStep(Battle*, Soldier* driver, Vehicle* vehicle) {
  Hook("hook COM_VehicleDriveStep %s %s", RefOf(driver).text, RefOf(vehicle).text);
}
void COM_TurnVehicle(Vehicle* vehicle, Soldier* crewman) {
  Hook("hook COM_TurnVehicle %s %s", RefOf(vehicle).text, RefOf(crewman).text);
}
i16 COM_VehicleRunsOver(Vehicle*, u32, u8) { return 0; }
void COM_VehicleOnElement(Team*, u8, u8, u32, u8) {}
void COM_CrossElement(Team*, u8, u8, u32, u8) {}
void COM_CheckVictoryLocation(Battle*, Team* team) {
  Hook("hook COM_CheckVictoryLocation %s", RefOf(team).text);
}
i32 COM_PixelToElement(i32 x, i32 y) { return (x % 40) / 10 + 4 * ((y % 40) / 10); }

// Of Sims C and D, which the step and fire already call (sim/step.h)
void COM_UpdateSuppression(Soldier* soldier, u8 takeTeamStress) {
  Hook("hook COM_UpdateSuppression %s %u", RefOf(soldier).text, takeTeamStress);
}

// Of the bridges (B): the time limit the step driver keeps, defined weakly until the
// step driver's own definition lands.
__attribute__((weak)) i32 g_timeLimit = 0;
