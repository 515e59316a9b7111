// The settings file a first run leaves behind.
#pragma once

#include <string>
#include <vector>

namespace tqvm_test {

// Every key at its default, in id order: what a first run leaves in the file.
inline const std::vector<std::string> kDefaultFile = {
    "[TQVM]",        "ShowDSAlert=1", "ShowQHelp=1",   "PlaySounds=1",  "PlayMusic=1",
    "PlayVideos=0",  "GameSpeed=0",   "Scroll=1",      "OutlineType=0", "BarType=0",
    "ScreenX=1024",  "ScreenY=768",   "Save=0",        "ShowTrees=1",   "DrawKIA=1",
    "Expanded=1",    "StaticFPS=10",  "RussVox=1",     "GerVox=1",      "InsetMap=1",
    "InsetX=2000",   "InsetY=2000",   "IType=2",       "PlayerName=Commander",
    "PlayerSide=0",  "EndDeath=0",    "EndTimer=1",    "TimerVal=24000", "EndSDeath=1",
    "EndSDWarn=1",   "DiffLevel=3",   "StrengthP=2",   "StrengthO=2",   "ObeyP=0",
    "ObeyO=0",       "FearP=0",       "FearO=0",       "SeeEnemyP=2",   "SeeEnemyO=2",
    "FullInfoP=2",   "FullInfoO=2",   "InitiativeP=1", "InitiativeO=1", "SoldierMon=0",
    "EndBatMor=0",   "EndCampMor=1",  "NetLobbyConnectType=0",           "Volume=0",
    "VoiceCues=1",   "ShowVLs=1",
};

}  // namespace tqvm_test
