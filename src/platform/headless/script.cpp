/*
 * Turns the text of a script into timed events, box answers and dialog rules. parse_script trims
 * the lines, drops blanks and comments and hands the rest to parse_line, which splits each into
 * tokens and checks it. The two share a running time that only `wait` advances, and each event is
 * stamped with its current value, so events come out in order of time. Box answers and dialog
 * rules carry no time and keep the order of the script. The first malformed line stops the parse
 * and leaves the output partly filled, so it is complete only when the result is true.
 */
#include "platform/headless/script.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace sys::headless {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Runs of blanks count as one separator, so no token is empty; a line of blanks gives no tokens.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !is_blank(line[i])) ++i;
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

// What follows the first `skip` tokens and the single blank after them.
std::string rest_after(const std::string& line, size_t skip) {
  // Further blanks are kept: "text  a b", with two blanks after the command, gives " a b" for a
  // skip of 1.
  size_t i = 0;
  for (size_t t = 0; t < skip; ++t) {
    while (i < line.size() && is_blank(line[i])) ++i;
    while (i < line.size() && !is_blank(line[i])) ++i;
  }
  if (i < line.size()) ++i;
  return i < line.size() ? line.substr(i) : std::string();
}

// Decimal, or hexadecimal with 0x; the whole token must be the number.
bool parse_number(const std::string& token, long long* value, bool allow_negative = false) {
  if (token.empty()) return false;
  const char* s = token.c_str();
  bool negative = false;
  // Where a sign is not allowed, the minus falls through to the digit check and fails there.
  if (*s == '-' && allow_negative) {
    negative = true;
    ++s;
  }
  int base = 10;
  if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s += 2;
  }
  // Rejects a bare "0x" or "-".
  if (!*s) return false;
  for (const char* p = s; *p; ++p)
    if (base == 10 ? !std::isdigit(static_cast<unsigned char>(*p))
                   : !std::isxdigit(static_cast<unsigned char>(*p)))
      return false;
  // Fifteen digits, even hexadecimal ones at 60 bits, fit in a long long, so the conversion below
  // cannot overflow.
  if (std::strlen(s) > 15) return false;
  long long v = std::strtoll(s, nullptr, base);
  *value = negative ? -v : v;
  return true;
}

// Accepts the lower-case names or a number from 0 to 0xFFFF; a negative one already fails in
// parse_number.
bool parse_button_id(const std::string& token, int* id) {
  static const struct {
    const char* name;
    int id;
  } kNames[] = {{"ok", id::Ok},       {"cancel", id::Cancel}, {"abort", id::Abort},
                {"retry", id::Retry}, {"ignore", id::Ignore}, {"yes", id::Yes},
                {"no", id::No}};
  for (const auto& n : kNames)
    if (token == n.name) {
      *id = n.id;
      return true;
    }
  long long v = 0;
  if (!parse_number(token, &v) || v > 0xFFFF) return false;
  *id = static_cast<int>(v);
  return true;
}

bool parse_on_off(const std::string& token, u32* value) {
  if (token == "on") {
    *value = 1;
    return true;
  }
  if (token == "off") {
    *value = 0;
    return true;
  }
  return false;
}

bool parse_coordinates(const std::string& x, const std::string& y, ScriptEvent* e) {
  long long vx = 0, vy = 0;
  if (!parse_number(x, &vx, true) || !parse_number(y, &vy, true)) return false;
  // Keeps both coordinates within signed 16 bits: -5 passes, 40000 makes the line malformed.
  if (vx < -32768 || vx > 32767 || vy < -32768 || vy > 32767) return false;
  e->x = static_cast<int>(vx);
  e->y = static_cast<int>(vy);
  return true;
}

// One script line into the script; false when it is malformed.
bool parse_line(const std::string& line, std::uint64_t* now, Script* script, int number) {
  const std::vector<std::string> t = split(line);
  // Relies on at least one token, which parse_script ensures by skipping blank lines.
  const std::string& command = t[0];
  const size_t n = t.size();
  ScriptEvent e;
  e.due = *now;
  e.line = number;
  long long v = 0;

  if (command == "wait") {
    // Adds no event, just moves the time. "wait 500", "key a", "wait 200", "key b" makes the keys
    // due at 500 and 700.
    if (n != 2 || !parse_number(t[1], &v) || v < 0) return false;
    *now += static_cast<std::uint64_t>(v);
    return true;
  }
  if (command == "key") {
    if (n == 2) {
      e.kind = ScriptEvent::Kind::Key;
      e.value = parse_key(t[1]);
    } else if (n == 3 && (t[1] == "down" || t[1] == "up")) {
      e.kind = t[1] == "down" ? ScriptEvent::Kind::KeyDown : ScriptEvent::Kind::KeyUp;
      e.value = parse_key(t[2]);
    } else {
      return false;
    }
    // parse_key returns 0 for a name it does not know, which makes the line malformed.
    if (!e.value) return false;
  } else if (command == "char") {
    if (n != 2) return false;
    e.kind = ScriptEvent::Kind::Char;
    std::string c = sys::utf8_to_windows1252(t[1], '?');
    // A single character stands for itself before a number is considered: "char 7" sends 0x37, the
    // digit, while "char 65" sends 0x41.
    if (c.size() == 1) {
      e.value = static_cast<u8>(c[0]);
    } else if (parse_number(t[1], &v) && v > 0 && v <= 0xFF) {
      e.value = static_cast<u32>(v);
    } else {
      return false;
    }
  } else if (command == "text") {
    // Taken from the raw line, since joining tokens would lose repeated blanks. A bare "text" is
    // valid and gives an empty event.
    e.kind = ScriptEvent::Kind::Text;
    e.text = sys::utf8_to_windows1252(rest_after(line, 1), '?');
  } else if (command == "mouse") {
    if (n == 4 && t[1] == "move") {
      e.kind = ScriptEvent::Kind::MouseMove;
      if (!parse_coordinates(t[2], t[3], &e)) return false;
    } else if (n == 5 && (t[1] == "down" || t[1] == "up") &&
               (t[2] == "left" || t[2] == "right")) {
      e.kind = t[1] == "down" ? ScriptEvent::Kind::MouseDown : ScriptEvent::Kind::MouseUp;
      e.value = t[2] == "right" ? 1 : 0;
      if (!parse_coordinates(t[3], t[4], &e)) return false;
    } else {
      return false;
    }
  } else if (command == "focus" || command == "activate") {
    e.kind = command == "focus" ? ScriptEvent::Kind::Focus : ScriptEvent::Kind::Activate;
    if (n != 2 || !parse_on_off(t[1], &e.value)) return false;
  } else if (command == "close" || command == "quit") {
    if (n != 1) return false;
    e.kind = command == "close" ? ScriptEvent::Kind::Close : ScriptEvent::Kind::Quit;
  } else if (command == "command") {
    if (n != 2 || !parse_number(t[1], &v) || v > 0xFFFF) return false;
    e.kind = ScriptEvent::Kind::Command;
    e.value = static_cast<u32>(v);
  } else if (command == "frame") {
    // The file name is a single token, so a name with blanks in it is rejected.
    if (n != 2) return false;
    e.kind = ScriptEvent::Kind::Frame;
    e.text = t[1];
  } else if (command == "box") {
    int answer = 0;
    if (n != 2 || !parse_button_id(t[1], &answer)) return false;
    script->box_answers.push_back(answer);
    return true;
  } else if (command == "dialog") {
    if (n < 3) return false;
    DialogRule rule;
    if (t[1] == "*") {
      rule.any = true;
    } else {
      if (!parse_number(t[1], &v) || v > 0xFFFF) return false;
      rule.template_id = static_cast<int>(v);
    }
    if (!parse_button_id(t[2], &rule.answer.button)) return false;
    // The text is optional and `has_text` records whether it was given. "dialog 101 ok My name"
    // answers template 101 with ok and the text "My name".
    if (n > 3) {
      rule.answer.has_text = true;
      rule.answer.text = sys::utf8_to_windows1252(rest_after(line, 3), '?');
    }
    script->dialogs.push_back(rule);
    return true;
  } else {
    return false;
  }
  script->events.push_back(e);
  return true;
}

}  // namespace

// Returns the key code, or 0 if the token names no key. The forms are tried in order, with plain
// numbers last.
u32 parse_key(const std::string& token) {
  // A lone digit is the digit's key, not a code: "5" gives 0x35, while "0x5" reaches the number
  // case and gives 5.
  if (token.size() == 1) {
    unsigned char c = static_cast<unsigned char>(token[0]);
    if (std::isalnum(c)) return static_cast<u32>(std::toupper(c));
    return 0;
  }
  static const struct {
    const char* name;
    u32 key;
  } kNames[] = {
      {"shift", vk::Shift},   {"ctrl", vk::Control}, {"alt", vk::Menu},     {"space", vk::Space},
      {"enter", vk::Return},  {"escape", vk::Escape}, {"delete", vk::Delete}, {"tab", vk::Tab},
      {"back", vk::Back},     {"left", vk::Left},     {"right", vk::Right},   {"up", vk::Up},
      {"down", vk::Down},     {"prior", vk::Prior},   {"next", vk::Next},     {"home", vk::Home},
      {"end", vk::End},       {"insert", vk::Insert},
  };
  for (const auto& k : kNames)
    if (::strcasecmp(token.c_str(), k.name) == 0) return k.key;
  long long v = 0;
  // "f10" gives F1 + 10 - 1. The 0x test keeps "f0x5" from passing as F5, because parse_number
  // would accept the hexadecimal part.
  if ((token[0] == 'f' || token[0] == 'F') && parse_number(token.substr(1), &v) && v >= 1 &&
      v <= 12 && token.substr(1, 2) != "0x")
    return vk::F1 + static_cast<u32>(v) - 1;
  if (::strncasecmp(token.c_str(), "numpad", 6) == 0 && token.size() == 7 &&
      std::isdigit(static_cast<unsigned char>(token[6])))
    return vk::Numpad0 + static_cast<u32>(token[6] - '0');
  if (parse_number(token, &v) && v >= 1 && v <= 0xFF) return static_cast<u32>(v);
  return 0;
}

// Replaces the whole output first. `bad_line` is written only on failure and counts from 1.
bool parse_script(const std::string& text, Script* out, int* bad_line) {
  *out = Script{};
  std::uint64_t now = 0;
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank and comment lines are skipped, so the number matches the line's place
    // in the file.
    ++number;
    while (!line.empty() && (line.back() == '\r' || is_blank(line.back()))) line.pop_back();
    size_t first = 0;
    while (first < line.size() && is_blank(line[first])) ++first;
    if (first == line.size() || line[first] == '#') continue;
    if (!parse_line(line.substr(first), &now, out, number)) {
      *bad_line = number;
      return false;
    }
  }
  // Includes a `wait` after the last event, which no event's time would show.
  out->length = now;
  return true;
}

}  // namespace sys::headless
