// Morale, suppression, fatigue and team stress: how fire, losses, numbers and leadership
// wear soldiers and teams down, how they recover, and the team's morale reaction.
// COM_UpdateSuppression is declared with the battle step (sim/step.h).
#pragma once

#include "data/data_types.h"

// Clock of the last pinned or cowering team message, and of the last breaking or routing
// one: each kind comes at most once per 100 clock units over the whole battle.
extern i32 g_lastSuppressionMessageTime;
extern i32 g_lastMoraleMessageTime;

// Recomputes the soldier's stress terms, moraleBase and moraleValue; answers the value.
i32 COM_UpdateMoraleValue(Soldier* soldier);
// The soldier's moraleState (1 Routed .. 7 Berserk) by his morale against his stress.
void COM_UpdateMoraleState(Soldier* soldier);
// Adds the exertion since the last call, then the rest recovery; answers the fatigue.
i32 COM_UpdateFatigue(Soldier* soldier);
// The force-ratio and encirclement causes, the countdown of every cause and the team's
// stress from them; answers the new stress.
i32 COM_AssessThreats(Team* team);
// The other team's strength as the seer makes it out, less with distance.
i16 COM_TeamStrengthSeen(Team* seer, Team* other);
// The team's morale reaction: halting an assault, taking cover, falling back, breaking.
void COM_UpdateTeamState(Team* team);
// The team's morale with its player's force morale as a band: 0, 3, 4, 5 or 6, the worst
// outcome its morale reaction may take when the dice favour it.
i32 COM_TeamMoraleBand(Team* team);

// Exposure levels: 0 Hidden, 1 Concealed (never kept), 2 Covered, 3 Seen, 4 Exposed.
// The team's exposure and its members' from their visibility and the enemy that sees
// them; run for each team of the periodic update's quarter.
void COM_UpdateTeamExposure(Team* team);
// Raises every able member below the team's exposure to it.
void COM_SpreadTeamExposure(Team* team);
// The team's exposure becomes the highest of its able members (0 without one).
void COM_CollectTeamExposure(Team* team);
// The word with its low byte replaced by level + delta within 0..4; a landing on 1 goes
// on to 2 when delta is at least 1, else to 0 (a fall steps from the level below).
u32 COM_ExposureStep(u32 word, u8 delta, i32 level);
