// Palette sources (data/resources/palettes/<id>.txt) into the bytes the resource
// library holds: 256 entries of red, green, blue.
#pragma once

#include <string>
#include <vector>

// A source is 16 rows, numbered 0 to 15 in order, of 16 "red,green,blue" entries in
// decimal (0..255), separated by blanks; blank lines and lines starting with '#' are
// skipped. False with *error naming the line when the text is not that.
bool Palette_ParseSource(const std::string& text, std::vector<unsigned char>* bytes,
                         std::string* error);

// The bytes as the library stores them: two lower-case hex digits each.
std::string Palette_HexBytes(const std::vector<unsigned char>& bytes);
