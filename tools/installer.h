// The installation builder: lays out a game folder the program can run from and
// assembles its resource library from the sources under data/resources/.
#pragma once

#include <string>

// Merges <resourcesDir>/strings/*.json, dialogs.json, accelerators.json,
// library.json and the palettes (palettes/<id>.txt, when the folder exists) into the
// one resource library file. False with *error set when a source is missing or
// malformed or an id is given twice.
bool Install_BuildResourceFile(const std::string& resourcesDir, const std::string& outFile,
                               std::string* error);

// Turns the cursor sources <cursorsDir>/<id>-<name>.txt into the program's cursor file
// (a missing folder gives a file without cursors). False with *error naming the source
// and its fault: a bad image size, a hot spot outside the image, an unknown pixel code.
bool Install_BuildCursorFile(const std::string& cursorsDir, const std::string& outFile,
                             std::string* error);

// Makes the folders of an installation under gameDir (existing ones are kept).
bool Install_MakeFolders(const std::string& gameDir, std::string* error);

// The folders, the resource library from <dataDir>/resources, the cursor file from
// <dataDir>/cursors, the six pack archives from <dataDir>/archives, the image file from
// <dataDir>/pictures, the sample clips of <dataDir>/videos into Videos, the sound banks
// from <dataDir>/sounds and, unless programPath is empty, a copy of the program that keeps
// its permissions.
bool Install_Assemble(const std::string& dataDir, const std::string& gameDir,
                      const std::string& programPath, std::string* error);
