// Writing a whole file of the installation: written aside and renamed over the old one,
// so a running game never reads half a file.
#pragma once

#include <string>

// False with `error` set (when given) naming the file; a failed write leaves no part file.
bool Tools_WriteWholeFile(const std::string& path, const std::string& bytes, std::string* error);
