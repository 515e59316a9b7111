/*
 * Puts the bytes in a sibling file named after the target with .part added, and renames it onto
 * the target only once it is complete, so a failure leaves the old file as it was.
 */
#include "tools/file_write.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

bool Tools_WriteWholeFile(const std::string& path, const std::string& bytes, std::string* error) {
  const fs::path out(path);
  fs::path temp = out;
  temp += ".part";
  {
    // The inner block closes the stream before the rename, which Windows would refuse for an open
    // file.
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (!file) return Fail(error, temp.string() + ": cannot be written");
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings out errors still hidden in the buffer, such as a full disk.
    if (!file.flush()) {
      file.close();
      std::error_code ignored;
      fs::remove(temp, ignored);
      return Fail(error, temp.string() + ": cannot be written");
    }
  }
  std::error_code ec;
  fs::rename(temp, out, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return Fail(error, out.string() + ": " + ec.message());
  }
  return true;
}
