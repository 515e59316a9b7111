// Texts of an installation's resource library, escaped as the trace shows them.
#pragma once

#include "support/install_fixture.h"

#include <nlohmann/json.hpp>

#include <string>

namespace tqvm_test {

inline std::string TraceEscaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '\n')
      escaped += "\\n";
    else if (c == '\r')
      escaped += "\\r";
    else if (c == '"')
      escaped += "\\\"";
    else if (c == '\\')
      escaped += "\\\\";
    else
      escaped += c;
  }
  return escaped;
}

// The text of `id` in the installation's resource library, as the library holds it.
inline std::string RawLibraryText(const Installation& inst, int id) {
  nlohmann::json library = nlohmann::json::parse(ReadFile(inst.library()));
  return library.at("strings").at(std::to_string(id)).get<std::string>();
}

// The same text as the trace shows it.
inline std::string LibraryText(const Installation& inst, int id) {
  return TraceEscaped(RawLibraryText(inst, id));
}

}  // namespace tqvm_test
