// The ".ozp" pack archive writer: a u32 member count, one 264-byte directory entry per
// member (a 256-byte NUL-terminated name, the u32 offset of its bytes from the start of
// the file, the u32 size), then the members' bytes in directory order, all little-endian.
#pragma once

#include <string>
#include <vector>

struct OzpMember {
  std::string name;   // in the game's code page; 1 to 255 bytes, no NUL
  std::string bytes;
};

// The whole archive. False with *error set for a bad name or an archive of 4 GiB or more.
bool Ozp_Build(const std::vector<OzpMember>& members, std::string* archive, std::string* error);

// Builds the archive and writes it aside and renames it over `path`, so a running game
// never reads half an archive.
bool Ozp_Write(const std::string& path, const std::vector<OzpMember>& members,
               std::string* error);

// The members of an archive source folder: each regular file directly in it, named as on
// disk, in byte order of the names. A sub-folder or a name outside printable ASCII is an
// error (the archive would not hold what the folder shows).
bool Ozp_ReadFolder(const std::string& folder, std::vector<OzpMember>* members,
                    std::string* error);

// The six archives the game reads its battle art from, written into an installation:
// LocalFX/FT.ozp and LocalFX/Effects.ozp; Graphics/Guns.ozp, Tanks.ozp, Shadows.ozp and
// Wrecks.ozp. The members of <Name>.ozp come from the source folder
// <dataDir>/archives/<Name>/ (for example data/archives/Tanks/t34.spr); a missing source
// folder gives an archive with no members.
bool Ozp_WriteInstallationArchives(const std::string& dataDir, const std::string& gameDir,
                                   std::string* error);
