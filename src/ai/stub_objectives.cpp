// Stand-ins until objectives.cpp exists: every answer is zero.
#include "ai/ai_local.h"

#include <string>

// Presents an empty objective list: the head starts null, lookups return null, adding an objective
// stores nothing, and setting an owner reports false.
AiObjective* g_aiObjectives{};
AiObjective* Ai_NextObjective(const AiObjective*) { return {}; }
AiObjective* Ai_FindObjectiveAt(const AiLocation*) { return {}; }
AiObjective* SAI_ObjectiveNear(const AiLocation*, i32, i32, i32) { return {}; }
void Ai_FreeObjectives() {}
void SAI_AddObjective(u8, i32, i32, i32) {}
bool SAI_SetObjectiveOwner(i32, i32, i8) { return {}; }
