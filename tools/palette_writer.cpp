/*
 * Turns a palette written as text into 768 colour bytes, and turns bytes into hex digits. The
 * parser takes the text line by line and splits each row into words, with one digit reader serving
 * both row numbers and colour channels. It stops at the first fault, and the output may then hold
 * the entries read before it, so callers should use the bytes only on success.
 */
#include "tools/palette_writer.h"

#include <sstream>

namespace {

constexpr int kRows = 16;
constexpr int kColumns = 16;

bool Fail(std::string* error, int line, const std::string& text) {
  if (error) *error = "line " + std::to_string(line) + ": " + text;
  return false;
}

// A decimal number of 1 to 3 digits up to `high`, all of `text`.
bool ParseNumber(const std::string& text, int high, int* value) {
  // The length cap comes first, so v cannot pass 999 and the sum cannot overflow. Leading zeros
  // are accepted: "007" is 7.
  if (text.empty() || text.size() > 3) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > high) return false;
  *value = v;
  return true;
}

bool ParseEntry(const std::string& word, unsigned char rgb[3]) {
  size_t from = 0;
  for (int i = 0; i < 3; ++i) {
    size_t comma = word.find(',', from);
    // The first two parts must end in a comma and the third must not, so "1,2" fails on the second
    // pass and "1,2,3,4" on the third.
    if ((i < 2) != (comma != std::string::npos)) return false;
    std::string part = word.substr(from, i < 2 ? comma - from : std::string::npos);
    int v;
    if (!ParseNumber(part, 255, &v)) return false;
    rgb[i] = static_cast<unsigned char>(v);
    from = comma + 1;
  }
  return true;
}

}  // namespace

bool Palette_ParseSource(const std::string& text, std::vector<unsigned char>* bytes,
                         std::string* error) {
  bytes->clear();
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0, row = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    // Tested before the row number is read, so a 17th row gets this message and not "row 16
    // expected".
    if (row == kRows) return Fail(error, lineNumber, "more than 16 rows");
    std::istringstream words(line);
    std::string word;
    words >> word;
    int number;
    if (!ParseNumber(word, kRows - 1, &number) || number != row)
      return Fail(error, lineNumber, "row " + std::to_string(row) + " expected");
    int columns = 0;
    while (words >> word) {
      unsigned char rgb[3];
      if (!ParseEntry(word, rgb))
        return Fail(error, lineNumber, "\"" + word + "\" is not red,green,blue of 0 to 255");
      if (++columns > kColumns) return Fail(error, lineNumber, "more than 16 entries");
      bytes->insert(bytes->end(), rgb, rgb + 3);
    }
    if (columns < kColumns) return Fail(error, lineNumber, "fewer than 16 entries");
    ++row;
  }
  if (row < kRows) return Fail(error, lineNumber, "only " + std::to_string(row) + " of 16 rows");
  return true;
}

std::string Palette_HexBytes(const std::vector<unsigned char>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 0xF];
  }
  return hex;
}
