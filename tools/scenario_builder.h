// The scenario builder: turns a readable scenario source (data/battles/<Name>.txt) into a
// scenario file through the game's own scenario and set-up code. It needs the game data
// of the process loaded first (the type tables, their name files and the default battle
// groups, as Battle_InitGameData loads them).
#pragma once

#include <string>
#include <vector>

class BattleScenario;

// Fills `scenario` from the source text; false with *error naming the line and its fault.
bool ScenarioBuilder_Build(const std::string& source, BattleScenario* scenario,
                           std::string* error);
// The scenario file's bytes for the source text (empty with *error set on a fault).
std::vector<unsigned char> ScenarioBuilder_FileBytes(const std::string& source,
                                                     std::string* error);
// Builds <dataDir>/battles/<Name>.txt into <outDir>/<Name> for every source.
bool ScenarioBuilder_WriteAll(const std::string& dataDir, const std::string& outDir,
                              std::string* error);
