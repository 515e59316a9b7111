// The type tables: tab-separated text files in the base data folder, one record per row.
// Rows are scanned by a tokenizer of our own so that a missing, empty or surplus column
// is refused instead of silently shifting the columns after it.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

#include "data/tables.h"

#include "core/int_helpers.h"
#include "core/traits.h"
#include "data/map.h"
#include "sim/sim.h"

// Reads the five kinds of type table from text files into global heap arrays and writes them back.
// One column template for each record type drives both RowReader and RowWriter, so loading and
// saving share a single column order. A load scans the count line, gathers the rows in a vector,
// then copies them into a fresh array that replaces the old one. Tbl_LoadDataTables runs the
// loaders in a fixed order and checks the indexes between tables only after the last, because
// soldiers and teams name weapons and vehicles that are read later. The savers and row writers
// work from the same globals.
ElementType* g_elementTypes = nullptr;
i16 g_elementTypeCount = 0;
SoldierType* g_soldierTypes = nullptr;
i8 g_soldierTypeCount = 0;
TeamType* g_teamTypes[2] = {};
i16 g_teamTypeCount[2] = {};
VehicleType* g_vehicleTypes = nullptr;
i8 g_vehicleTypeCount = 0;
WeaponType* g_weaponTypes = nullptr;
i32 g_weaponTypeCount = 0;

// Indexes into g_elementTypes, set by ScanFortificationElements after the elements are read; -1
// means that no element carries the flag.
i16 g_trenchElement = -1;
i16 g_gunPitElement = -1;
i16 g_trenchElementAlt = -1;
i16 g_gunPitElementAlt = -1;
u8 g_homeEdgeDirection[10];
i32 g_actionVisibility[23];
u8 g_scanArcMasks[6];
i16 g_commandRadius[9];

namespace {

// Size of a line in memory, terminator included: a row holds at most 1023 characters, counting its
// line end.
constexpr i32 kRowBuffer = 1024;
constexpr u32 kOpenFailedText = 28465;
const char kBadCountText[] = "Invalid number of entries in file %s.";
const char kBadRowText[] = "Invalid item in row %d in file %s.";
const char kNoMemoryText[] = "Not enough memory.";

// Callers still close their files and return a failure value afterwards, so none of them relies on
// Err_Fatal not coming back. A message longer than g_errorText is cut.
void Fatal(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(g_errorText, sizeof g_errorText, format, args);
  va_end(args);
  Err_Fatal(g_errorText);
}

void FatalOpen(const char* path) {
  Res_FormatText(g_errorText, sizeof g_errorText, Res_GetString(kOpenFailedText), "%s", path);
  Err_Fatal(g_errorText);
}

// Folder and file name are joined with nothing between them, so a folder must bring its own
// trailing separator. A null folder leaves the bare file name.
void TablePath(const char* fileName, char* path, size_t size) {
  const char* folder = Path_GetBuffer(0);
  std::snprintf(path, size, "%s%s", folder ? folder : "", fileName);
}

// A tab is left out on purpose: it separates columns, and the callers that may skip one test for
// it themselves.
bool IsBlank(char c) { return c == ' ' || c == '\r' || c == '\n'; }

// A signed decimal number after optional spaces, within the 32-bit range (either
// signedness); *text is left after its last digit.
bool ScanNumber(const char** text, i64* value) {
  // Works on a copy of the pointer, so a refused number leaves both *text and *value untouched.
  const char* p = *text;
  while (*p == ' ') ++p;
  bool negative = false;
  // Steps over either sign but remembers only the minus. A sign with no digit right behind it is
  // refused by the next test.
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  i64 v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    // Tested after each digit, so v cannot overflow 64 bits however long the digits run.
    // 4294967295 passes and 4294967296 is refused.
    if (v > 0xFFFFFFFFll) return false;
  }
  if (negative) v = -v;
  // The lower bound is the signed one: -2147483648 passes, -2147483649 does not.
  if (v < -0x80000000ll) return false;
  *value = v;
  *text = p;
  return true;
}

// Fills a record column by column; every column after the first follows one tab.
class RowReader {
 public:
  // Only the pointer is kept, so the row must outlive the reader.
  explicit RowReader(const char* row) : p_(row) {}

  // Reads one numeric column. The two array overloads below unfold into this one, element by
  // element and row by row, so an array takes as many columns as it has elements.
  template <class T>
  void Num(T& field) {
    i64 v;
    // Once a column is refused, Next fails for the columns that follow, and their fields keep what
    // they held.
    if (!Next() || !ScanNumber(&p_, &v)) return Refuse();
    // A narrower field keeps the low-order bits of the number.
    field = static_cast<T>(static_cast<std::uint64_t>(v));
    ++columns_;
  }
  template <class T, size_t N>
  void Num(T (&fields)[N]) {
    for (T& field : fields) Num(field);
  }
  template <class T, size_t N, size_t M>
  void Num(T (&fields)[N][M]) {
    for (auto& row : fields) Num(row);
  }
  // Only the lowest bit of the number counts: 1 or 3 sets the flag, 0 or 2 clears it. The other
  // bits of the byte are kept, which lets several columns fill one byte.
  void Flag(u8& byte, i32 bit) {
    i64 v;
    if (!Next() || !ScanNumber(&p_, &v)) return Refuse();
    const u8 mask = static_cast<u8>(1u << bit);
    byte = static_cast<u8>((v & 1) ? (byte | mask) : (byte & ~mask));
    ++columns_;
  }
  // Copies at most max characters and adds a terminator, so the field needs max + 1 bytes. A
  // longer text is not cut silently: p_ stops inside it, and the next column finds no tab there
  // and refuses the row.
  void Text(char* field, i32 max) {
    if (!Next()) return Refuse();
    i32 n = 0;
    while (n < max && p_[n] && p_[n] != '\t' && p_[n] != '\r' && p_[n] != '\n') ++n;
    // Two tabs in a row, or a row that ends here, give an empty text, which counts as a missing
    // column.
    if (n == 0) return Refuse();
    std::memcpy(field, p_, static_cast<size_t>(n));
    field[n] = '\0';
    p_ += n;
    ++columns_;
  }

  // Whatever follows the last column is ignored, unless it is a further column.
  i32 Result(i32 expected) const {
    // The count must match exactly, so a column list and its k...Columns constant have to change
    // together.
    if (!ok_ || columns_ != expected) return -1;
    const char* p = p_;
    // Tabs and blanks at the end of a row are accepted, such as empty cells left by a spreadsheet.
    // Anything else behind such a tab is a surplus column.
    if (*p == '\t') {
      ++p;
      while (*p == '\t' || IsBlank(*p)) ++p;
      if (*p) return -1;
    }
    return 1;
  }

 private:
  // Moves to the start of the next column. The tab must come directly after the previous value, so
  // "12x" or "12 " before a tab refuses the row.
  bool Next() {
    if (!ok_) return false;
    if (columns_ == 0) return true;
    if (*p_ != '\t') return false;
    ++p_;
    return true;
  }
  // The refusal is permanent for this row; nothing sets ok_ back to true.
  void Refuse() { ok_ = false; }

  const char* p_;
  i32 columns_ = 0;
  bool ok_ = true;
};

// Formats a record with the same column walk: texts as they are, everything else,
// flags included, as decimal numbers.
class RowWriter {
 public:
  RowWriter(char* buffer, i32 size) : buffer_(buffer), size_(size) {
    // Gives the caller an empty string even if no column gets written.
    if (size_ > 0) buffer_[0] = '\0';
  }

  template <class T>
  void Num(const T& field) {
    // An unsigned 32-bit value of 4294967295 comes out as -1, which the reader turns back into the
    // same bits.
    Put("%d", static_cast<int>(field));
  }
  template <class T, size_t N>
  void Num(const T (&fields)[N]) {
    for (const T& field : fields) Num(field);
  }
  template <class T, size_t N, size_t M>
  void Num(const T (&fields)[N][M]) {
    for (const auto& row : fields) Num(row);
  }
  void Flag(const u8& byte, i32 bit) { Put("%d", (byte >> bit) & 1); }
  // An empty text, or one with a tab or line end, would not read back.
  void Text(const char* field, i32 max) {
    // The length is bounded by max, so a field without a terminator is not read beyond its max
    // characters.
    const size_t n = strnlen(field, static_cast<size_t>(max));
    if (n == 0) ok_ = false;
    for (size_t i = 0; i < n; ++i)
      if (field[i] == '\t' || field[i] == '\r' || field[i] == '\n') ok_ = false;
    Put("%.*s", static_cast<int>(n), field);
  }

  i32 Result() const { return ok_ ? 1 : -1; }

 private:
  // Appends one column, with a tab before all but the first. After a failure ok_ stays false and
  // later columns write nothing, so the column lists need no checks of their own.
  void Put(const char* format, ...) {
    if (!ok_) return;
    if (columns_++ > 0 && !Append("\t")) return;
    va_list args;
    va_start(args, format);
    // The space left, including the byte for the terminator. The test below keeps a room of zero
    // or less from turning into a huge size_t.
    const i32 room = size_ - length_;
    const int n =
        room > 0 ? std::vsnprintf(buffer_ + length_, static_cast<size_t>(room), format, args) : -1;
    va_end(args);
    // vsnprintf returns the length it wanted to write. With a room of 4, "1234" gives 4 and is
    // refused, because its terminator no longer fits.
    if (n < 0 || n >= room) {
      ok_ = false;
      return;
    }
    length_ += n;
  }
  bool Append(const char* text) {
    const i32 n = static_cast<i32>(std::strlen(text));
    // Equality is refused too, since the copy below also writes the terminator.
    if (length_ + n >= size_) {
      ok_ = false;
      return false;
    }
    std::memcpy(buffer_ + length_, text, static_cast<size_t>(n) + 1);
    length_ += n;
    return true;
  }

  char* buffer_;
  i32 size_;
  i32 length_ = 0;
  i32 columns_ = 0;
  bool ok_ = true;
};

// The columns of each table in file order; R is the record, const for the writer.

template <class R, class V>
void ElementColumns(R& r, V& v) {
  // The order of these calls is the file format for reading and writing alike. The number given to
  // Text is the longest text without its terminator.
  v.Text(r.name, 25);
  v.Num(r.height);
  v.Num(r.cover);
  v.Num(r.protection);
  v.Num(r.hindrance);
  v.Num(r.roof);
  v.Num(r.kind);
  v.Num(r.overheadCover);
  v.Num(r.soldierMove);
  v.Num(r.vehicleMove);
  v.Num(r.bog);
  v.Num(r.value27);
  // Each bit has a column of its own, lowest bit first. The flag bits make up 17 of the table's 51
  // columns.
  for (i32 bit = 0; bit < 8; ++bit) v.Flag(r.flags, bit);
  for (i32 bit = 0; bit < 8; ++bit) v.Flag(r.flags2, bit);
  // Only bit 0 of flags3 is in the file. The other bits are 0 after a load, because LoadTable
  // starts from a zeroed record, and a save does not keep them.
  v.Flag(r.flags3, 0);
  v.Num(r.flammable);
  v.Num(r.explode);
  v.Num(r.level);
  v.Num(r.rubbleTo);
  v.Num(r.crushTo);
  v.Num(r.burnTo);
  v.Num(r.objectSprite);
}

// Eleven calls give 39 columns, because array fields such as weaponType take one column for each
// element.
template <class R, class V>
void SoldierTypeColumns(R& r, V& v) {
  v.Num(r.number);
  v.Text(r.name, 26);
  v.Num(r.armourValue);
  v.Num(r.armourChance);
  v.Num(r.baseLoad);
  v.Num(r.weaponType);
  v.Num(r.value12);
  v.Num(r.ammoUnits);
  v.Num(r.value33);
  v.Num(r.soldierBaseValue);
  v.Num(r.value39);
}

// Both team files use this list. memberSoldierType and memberKind are arrays, each written out in
// full before the next field starts.
template <class R, class V>
void TeamTypeColumns(R& r, V& v) {
  v.Text(r.name, 32);
  v.Text(r.shortName, 32);
  v.Text(r.description, 50);
  v.Num(r.value4);
  v.Num(r.nationality);
  v.Num(r.teamKind);
  v.Num(r.pointValue);
  v.Num(r.moraleRating);
  v.Num(r.experienceRating);
  v.Num(r.value10);
  v.Num(r.value11);
  v.Num(r.snowGear);
  v.Num(r.sortClass);
  v.Num(r.teamClass);
  v.Num(r.memberSoldierType);
  v.Num(r.memberKind);
  v.Num(r.fullStrength);
  v.Num(r.vehicleType);
  v.Num(r.value74);
  v.Num(r.value90);
  v.Num(r.mineClearer);
  v.Num(r.fullAmmoValue);
}

template <class R, class V>
void VehicleTypeColumns(R& r, V& v) {
  v.Text(r.name, 30);
  v.Num(r.vehicleClass);
  v.Num(r.subClass);
  v.Num(r.value4);
  // Each art name is a text column, and an empty text is refused, so no entry may be left blank in
  // the file.
  for (auto& art : r.artName) v.Text(art, 14);
  v.Num(r.mount0WeaponType);
  v.Num(r.mount0Ammo);
  v.Num(r.mount0Bytes);
  v.Num(r.mount0Values);
  v.Num(r.mount1WeaponType);
  v.Num(r.mount1Ammo);
  v.Num(r.mount1Bytes);
  v.Num(r.mount1Values);
  v.Num(r.value116);
  v.Num(r.mountCount);
  v.Num(r.accel);
  v.Num(r.speed);
  v.Num(r.moveClass);
  v.Num(r.targetSize);
  v.Num(r.size);
  v.Num(r.value124);
  v.Num(r.value125);
  v.Num(r.armourBonus);
  v.Num(r.mainGunMount);
  v.Num(r.mainGunPlace);
  v.Num(r.value130);
  v.Num(r.bogResistance);
  v.Num(r.value134);
}

template <class R, class V>
void WeaponTypeColumns(R& r, V& v) {
  v.Text(r.name, 40);
  v.Num(r.index);
  v.Num(r.value3);
  v.Num(r.fireCycle);
  v.Num(r.weaponClass);
  v.Num(r.armourKind);
  v.Num(r.useFlags);
  v.Num(r.loadTime);
  v.Num(r.loadTimeSlot3);
  v.Num(r.fireTime);
  v.Num(r.setupTime);
  v.Num(r.roundsPerUnit);
  v.Num(r.burst);
  v.Num(r.value14);
  v.Num(r.magazineWeight);
  v.Num(r.cooling);
  v.Num(r.wearPerShot);
  v.Num(r.reliability);
  // Seven flag columns, bits 0 to 6. Bit 7 is not part of the file and is 0 after a load.
  for (i32 bit = 0; bit < 7; ++bit) v.Flag(r.flags, bit);
  v.Num(r.blastValue);
  v.Num(r.maxRange);
  v.Num(r.minRange);
  v.Num(r.ammoKind);
  v.Num(r.baseValue);
  v.Num(r.bracketEnd);
  v.Num(r.bracketValue);
  v.Num(r.quarterValue);
  v.Num(r.value111);
  v.Num(r.crewRole);
  v.Num(r.value113);
}

// Columns in a full row of each table, counting every array element and every flag bit. If a
// column list or an array size changes without its number here, the reader refuses all rows of
// that table.
constexpr i32 kElementColumns = 51;
constexpr i32 kSoldierTypeColumns = 39;
constexpr i32 kTeamTypeColumns = 94;
constexpr i32 kVehicleTypeColumns = 134;
constexpr i32 kWeaponTypeColumns = 117;

const char* const kTeamFiles[2] = {"blueteams.txt", "redteams.txt"};

// The count line: one number, 1..maxCount, and nothing else but blanks.
bool ScanCount(const char* line, i64 maxCount, i64* count) {
  const char* p = line;
  while (*p == '\t') ++p;
  i64 v;
  if (!ScanNumber(&p, &v)) return false;
  while (*p == '\t' || IsBlank(*p)) ++p;
  // A count of 0 is refused, so a loaded table has at least one record. Text behind the number, as
  // in "12 rows", is refused as well.
  if (*p || v < 1 || v > maxCount) return false;
  *count = v;
  return true;
}

// Reads one line into a row buffer; false at the end of the file and for a line the
// buffer cannot hold whole.
bool ReadRow(std::FILE* file, char* buffer) {
  if (!File_FGets(buffer, kRowBuffer, file)) return false;
  const size_t n = std::strlen(buffer);
  // A full buffer without a line end is a whole row only if the file stops there. The probe
  // consumes a character, which does no harm because the caller gives up on a false result.
  if (n == kRowBuffer - 1 && buffer[n - 1] != '\n') return File_FGetc(file) == EOF;
  return true;
}

// Pointer and count are cleared together, so loops bounded by the count never reach freed memory.
// The table must come from the malloc family, as LoadTable's calloc does; a null one is fine.
template <class R, class Count>
void ClearTable(R*& table, Count& count) {
  std::free(table);
  table = nullptr;
  count = 0;
}

// Runs the steps in order up to the first that does not give 1, and gives its result.
i32 RunInOrder(std::initializer_list<i32 (*)()> steps) {
  for (auto step : steps) {
    const i32 result = step();
    if (result != 1) return result;
  }
  return 1;
}

// Steps common to every table: open, count line, rows, close. Null after a fatal error.
template <class R>
R* LoadTable(const char* fileName, i64 maxCount, i64* count, i32 (*readRow)(R*, const char*)) {
  char path[300];
  TablePath(fileName, path, sizeof path);
  std::FILE* file = File_FOpenOptional(path, "r");
  if (!file) {
    FatalOpen(path);
    return nullptr;
  }
  char line[kRowBuffer];
  // A false result from the first call covers both an empty file and an overlong count line.
  if (!ReadRow(file, line) || !ScanCount(line, maxCount, count)) {
    File_FClose(file);
    Fatal(kBadCountText, path);
    return nullptr;
  }
  // Rows are gathered first: a count line far beyond what the file holds must end in
  // the row error, not in a huge allocation.
  std::vector<R> rows;
  for (i64 row = 0; row < *count; ++row) {
    // Starts from zero, so that flag bits without a column have a defined value.
    R record{};
    if (!ReadRow(file, line) || readRow(&record, line) != 1) {
      File_FClose(file);
      // Rows are numbered from 0 behind the count line, so row 0 in the message is the second line
      // of the file.
      Fatal(kBadRowText, static_cast<int>(row), path);
      return nullptr;
    }
    rows.push_back(record);
  }
  File_FClose(file);
  // ScanCount guarantees at least one row, so a null result here means lack of memory and not a
  // request for zero bytes.
  R* table = static_cast<R*>(std::calloc(rows.size(), sizeof(R)));
  if (!table) {
    Fatal(kNoMemoryText);
    return nullptr;
  }
  // Records are copied as raw bytes, so the record types must stay trivially copyable.
  std::memcpy(static_cast<void*>(table), rows.data(), rows.size() * sizeof(R));
  return table;
}

// Replaces a table and its count by the file's records; a failed load leaves it empty.
// The largest count is the largest positive value of the count's width.
template <class R, class Count>
i32 LoadInto(const char* fileName, R*& table, Count& count, i32 (*readRow)(R*, const char*)) {
  // The old array is freed before the file is opened, so pointers into it do not survive a reload,
  // even one that fails.
  ClearTable(table, count);
  i64 rows = 0;
  // The limit comes from the type of the count: 127 rows for an i8, 32767 for an i16. This is why
  // the cast below cannot lose anything.
  R* records = LoadTable(fileName, std::numeric_limits<Count>::max(), &rows, readRow);
  if (!records) return -1;
  table = records;
  count = static_cast<Count>(rows);
  return 1;
}

// Formats every row first, so that a table whose rows would not read back is not
// written at all. A row must leave room in the reader's buffer for its line end.
template <class R>
i32 SaveTable(const char* fileName, const R* table, i32 count,
              i32 (*writeRow)(const R&, char*, i32)) {
  char path[300];
  TablePath(fileName, path, sizeof path);
  if (count < 1 || !table) {
    Fatal(kBadCountText, path);
    return -1;
  }
  // Each row gets a slot of kRowBuffer bytes, found by multiplying its number. The product is
  // taken in size_t to avoid overflowing an i32.
  char* rows = static_cast<char*>(std::malloc(static_cast<size_t>(count) * kRowBuffer));
  if (!rows) {
    Fatal(kNoMemoryText);
    return -1;
  }
  for (i32 row = 0; row < count; ++row) {
    if (writeRow(table[row], rows + static_cast<size_t>(row) * kRowBuffer, kRowBuffer - 1) != 1) {
      std::free(rows);
      std::snprintf(g_errorText, sizeof g_errorText, "Row %d of file %s is too long to be saved.",
                    static_cast<int>(row), path);
      Err_Warning(g_errorText);
      return -1;
    }
  }
  // Opening with "w" empties the existing file, so this must come after every row has been
  // formatted successfully.
  std::FILE* file = File_FOpenOptional(path, "w");
  if (!file) {
    std::free(rows);
    FatalOpen(path);
    return -1;
  }
  char countLine[16];
  std::snprintf(countLine, sizeof countLine, "%d\n", static_cast<int>(count));
  bool ok = File_FPuts(countLine, file) >= 0;
  if (!ok) {
    File_FClose(file);
    std::free(rows);
    Fatal(kBadCountText, path);
    return -1;
  }
  for (i32 row = 0; ok && row < count; ++row)
    ok = File_FPuts(rows + static_cast<size_t>(row) * kRowBuffer, file) >= 0 &&
         File_FPuts("\n", file) >= 0;
  // The close stands first in the condition, so it also runs after a failed write. Its result
  // matters because buffered text may reach the disk only then.
  ok = File_FClose(file) == 0 && ok;
  std::free(rows);
  return ok ? 1 : -1;
}

// One record into a row through its table's column list.
template <class R, void (*Columns)(const R&, RowWriter&)>
i32 WriteRecord(const R& record, char* buffer, i32 size) {
  // The column list is a template argument, which leaves every instance with the plain signature
  // that SaveTable and WriteTableRow expect.
  if (!buffer || size < 1) return -1;
  RowWriter writer(buffer, size);
  Columns(record, writer);
  return writer.Result();
}

constexpr auto WriteElement =
    WriteRecord<ElementType, ElementColumns<const ElementType, RowWriter>>;
constexpr auto WriteSoldierType =
    WriteRecord<SoldierType, SoldierTypeColumns<const SoldierType, RowWriter>>;
constexpr auto WriteTeamType = WriteRecord<TeamType, TeamTypeColumns<const TeamType, RowWriter>>;
constexpr auto WriteVehicleType =
    WriteRecord<VehicleType, VehicleTypeColumns<const VehicleType, RowWriter>>;
constexpr auto WriteWeaponType =
    WriteRecord<WeaponType, WeaponTypeColumns<const WeaponType, RowWriter>>;

// Record `index` of a table into a row; -1 for an index outside it.
template <class R>
i32 WriteTableRow(const R* table, i32 count, i32 index, char* buffer, i32 size,
                  i32 (*writeRow)(const R&, char*, i32)) {
  // Before a load, or after a failed one, the table is null and every index gives -1.
  if (!table || index < 0 || index >= count) return -1;
  return writeRow(table[index], buffer, size);
}

void ScanFortificationElements() {
  // Reset first, so that a reload does not keep indexes into the previous table.
  g_trenchElement = g_gunPitElement = g_trenchElementAlt = g_gunPitElementAlt = -1;
  for (i16 e = 0; e < g_elementTypeCount; ++e) {
    const ElementType& type = g_elementTypes[e];
    // The last element with a flag wins, and one element may fill several roles. The value 16 is
    // bit 4, the fifth of the flags2 columns in the file.
    if (type.flags2 & 16) g_trenchElement = e;
    if (type.flags2 & 32) g_gunPitElement = e;
    if (type.flags2 & 128) g_trenchElementAlt = e;
    if (type.flags3 & 1) g_gunPitElementAlt = e;
  }
}

void FillTeamConstants() {
  static const i32 kVisibility[22] = {0, 0,   5, 0,  5,  10, 20,  10, 0,  20, 10,
                                      5, 200, 0, 20, 30, 40, 100, 20, 10, 30, 100};
  static const u8 kArcs[6] = {0, 1, 131, 199, 239, 255};
  static const i16 kRadius[9] = {0, 15, 20, 25, 30, 35, 40, 45, 50};
  // The size is that of the source: 22 values are copied, and the last of the 23 entries is not
  // touched here.
  std::memcpy(g_actionVisibility, kVisibility, sizeof kVisibility);
  std::memcpy(g_scanArcMasks, kArcs, sizeof kArcs);
  std::memcpy(g_commandRadius, kRadius, sizeof kRadius);
}

// An index into a table of `count` records, or negative for none.
bool RefersInto(i64 index, i64 count) { return index < 0 || index < count; }

// Always returns true, so that the check below can report the row and answer "broken" in a single
// statement.
bool BadReference(const char* fileName, i32 row) {
  char path[300];
  TablePath(fileName, path, sizeof path);
  Fatal(kBadRowText, static_cast<int>(row), path);
  return true;
}

// Later code indexes one table by another's fields, and arrays by a few counts and
// classes, without checking; a dangling index is a data error found here, once.
bool CrossReferencesBroken() {
  // The checks stop at the first bad record and name its file and row. A negative index passes, as
  // it stands for no reference.
  for (i32 e = 0; e < g_elementTypeCount; ++e) {
    const ElementType& t = g_elementTypes[e];
    if (!RefersInto(t.rubbleTo, g_elementTypeCount) || !RefersInto(t.crushTo, g_elementTypeCount) ||
        !RefersInto(t.burnTo, g_elementTypeCount))
      return BadReference("elements.txt", e);
  }
  for (i32 s = 0; s < g_soldierTypeCount; ++s)
    for (i32 w : g_soldierTypes[s].weaponType)
      if (!RefersInto(w, g_weaponTypeCount)) return BadReference("soldiers.txt", s);
  for (i32 side = 0; side < 2; ++side)
    for (i32 t = 0; t < g_teamTypeCount[side]; ++t) {
      const TeamType& type = g_teamTypes[side][t];
      // fullStrength may equal kTeamMemberSlots, since it is held against the number of slots and
      // not used as a slot index.
      bool ok = RefersInto(type.vehicleType, g_vehicleTypeCount) && type.fullStrength >= 0 &&
                type.fullStrength <= kTeamMemberSlots;
      for (i8 member : type.memberSoldierType) ok = ok && RefersInto(member, g_soldierTypeCount);
      if (!ok) return BadReference(kTeamFiles[side], t);
    }
  for (i32 v = 0; v < g_vehicleTypeCount; ++v) {
    const VehicleType& type = g_vehicleTypes[v];
    // These limits are fixed in code rather than taken from a table's count. A file that brings in
    // a new class or mount has to extend them here.
    bool ok = type.mainGunMount <= 1 && type.mainGunPlace <= 2 && type.mountCount <= 2 &&
              type.moveClass >= 0 && type.moveClass <= 4;
    for (i32 w : type.mount0WeaponType) ok = ok && RefersInto(w, g_weaponTypeCount);
    for (i32 w : type.mount1WeaponType) ok = ok && RefersInto(w, g_weaponTypeCount);
    if (!ok) return BadReference("vehicles.txt", v);
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Row readers and writers

namespace {

// One row into a record through its table's column list.
template <typename Record, typename Columns>
i32 ReadRow(Record* record, const char* row, Columns columns, i32 columnCount) {
  // This overload parses text already in memory, while the one taking a FILE fetches the line.
  // Fields are written straight into the record, so a result of -1 can leave it partly filled.
  if (!record || !row) return -1;
  RowReader reader(row);
  columns(*record, reader);
  return reader.Result(columnCount);
}

}  // namespace

i32 Tbl_ReadElementRow(ElementType* record, const char* row) {
  return ReadRow(record, row, ElementColumns<ElementType, RowReader>, kElementColumns);
}

i32 Tbl_ReadSoldierTypeRow(SoldierType* record, const char* row) {
  return ReadRow(record, row, SoldierTypeColumns<SoldierType, RowReader>, kSoldierTypeColumns);
}

i32 Tbl_ReadTeamTypeRow(TeamType* record, const char* row) {
  return ReadRow(record, row, TeamTypeColumns<TeamType, RowReader>, kTeamTypeColumns);
}

i32 Tbl_ReadVehicleTypeRow(VehicleType* record, const char* row) {
  return ReadRow(record, row, VehicleTypeColumns<VehicleType, RowReader>, kVehicleTypeColumns);
}

i32 Tbl_ReadWeaponTypeRow(WeaponType* record, const char* row) {
  return ReadRow(record, row, WeaponTypeColumns<WeaponType, RowReader>, kWeaponTypeColumns);
}

i32 Tbl_WriteElementRow(i32 index, char* buffer, i32 size) {
  return WriteTableRow(g_elementTypes, g_elementTypeCount, index, buffer, size, WriteElement);
}

i32 Tbl_WriteSoldierTypeRow(i32 index, char* buffer, i32 size) {
  return WriteTableRow(g_soldierTypes, g_soldierTypeCount, index, buffer, size, WriteSoldierType);
}

i32 Tbl_WriteTeamTypeRow(i32 side, i32 index, char* buffer, i32 size) {
  // The side is checked before it indexes the two-entry arrays; the record index is checked in
  // WriteTableRow.
  if (side < 0 || side > 1) return -1;
  return WriteTableRow(g_teamTypes[side], g_teamTypeCount[side], index, buffer, size,
                       WriteTeamType);
}

i32 Tbl_WriteVehicleTypeRow(i32 index, char* buffer, i32 size) {
  return WriteTableRow(g_vehicleTypes, g_vehicleTypeCount, index, buffer, size, WriteVehicleType);
}

i32 Tbl_WriteWeaponTypeRow(i32 index, char* buffer, i32 size) {
  return WriteTableRow(g_weaponTypes, g_weaponTypeCount, index, buffer, size, WriteWeaponType);
}

// ---------------------------------------------------------------------------
// Loaders

i32 Tbl_LoadElements() {
  Map_BuildTileRings();
  g_homeEdgeDirection[0] = 6;  // west
  g_homeEdgeDirection[1] = 2;  // east
  // The effect tables must exist before the loop below resets their slots.
  if (!Weap_AllocEffectTables()) {
    Fatal(kNoMemoryText);
    return -1;
  }
  for (i32 i = 0; i < kEffectSlotCount; ++i) Weap_ResetEffectSlot(i);
  if (LoadInto("elements.txt", g_elementTypes, g_elementTypeCount, Tbl_ReadElementRow) != 1)
    return -1;
  // Needs the new table and its count, so it runs only after a successful load.
  ScanFortificationElements();
  return 1;
}

i32 Tbl_LoadSoldierTypes() {
  return LoadInto("soldiers.txt", g_soldierTypes, g_soldierTypeCount, Tbl_ReadSoldierTypeRow);
}

i32 Tbl_LoadTeamTypes() {
  // Does not depend on the files, so these constants are set even when a team file fails to load.
  FillTeamConstants();
  // Both sides go before either is read: a failed load keeps no half of the old pair.
  for (i32 side = 0; side < 2; ++side) ClearTable(g_teamTypes[side], g_teamTypeCount[side]);
  for (i32 side = 0; side < 2; ++side)
    if (LoadInto(kTeamFiles[side], g_teamTypes[side], g_teamTypeCount[side],
                 Tbl_ReadTeamTypeRow) != 1)
      return -1;
  return 1;
}

i32 Tbl_LoadVehicleTypes() {
  return LoadInto("vehicles.txt", g_vehicleTypes, g_vehicleTypeCount, Tbl_ReadVehicleTypeRow);
}

i32 Tbl_LoadWeaponTypes() {
  return LoadInto("weapons.txt", g_weaponTypes, g_weaponTypeCount, Tbl_ReadWeaponTypeRow);
}

// Stops at the first loader that fails. The reference check needs all five tables and is not
// repeated by the single loaders, so reloading one table alone leaves its links to the others
// unchecked.
i32 Tbl_LoadDataTables() {
  const i32 result = RunInOrder({Tbl_LoadElements, Tbl_LoadSoldierTypes, Tbl_LoadTeamTypes,
                                 Tbl_LoadVehicleTypes, Tbl_LoadWeaponTypes});
  if (result != 1) return result;
  return CrossReferencesBroken() ? -1 : 1;
}

// A second call finds null pointers and zero counts and changes nothing.
void Tbl_FreeDataTables() {
  ClearTable(g_elementTypes, g_elementTypeCount);
  ClearTable(g_soldierTypes, g_soldierTypeCount);
  for (i32 side = 0; side < 2; ++side) ClearTable(g_teamTypes[side], g_teamTypeCount[side]);
  ClearTable(g_vehicleTypes, g_vehicleTypeCount);
  ClearTable(g_weaponTypes, g_weaponTypeCount);
}

// ---------------------------------------------------------------------------
// Savers

i32 Tbl_SaveElements() {
  return SaveTable("elements.txt", g_elementTypes, g_elementTypeCount, WriteElement);
}

i32 Tbl_SaveSoldierTypes() {
  return SaveTable("soldiers.txt", g_soldierTypes, g_soldierTypeCount, WriteSoldierType);
}

// Blue is written before red, so a failure on the red side leaves the new blue file in place.
i32 Tbl_SaveTeamTypes() {
  for (i32 side = 0; side < 2; ++side) {
    const i32 result =
        SaveTable(kTeamFiles[side], g_teamTypes[side], g_teamTypeCount[side], WriteTeamType);
    if (result != 1) return result;
  }
  return 1;
}

i32 Tbl_SaveVehicleTypes() {
  return SaveTable("vehicles.txt", g_vehicleTypes, g_vehicleTypeCount, WriteVehicleType);
}

i32 Tbl_SaveWeaponTypes() {
  return SaveTable("weapons.txt", g_weaponTypes, g_weaponTypeCount, WriteWeaponType);
}

// Stops at the first table that cannot be saved; files written before it keep their new contents.
i32 Tbl_SaveDataTables() {
  return RunInOrder({Tbl_SaveElements, Tbl_SaveSoldierTypes, Tbl_SaveTeamTypes,
                     Tbl_SaveVehicleTypes, Tbl_SaveWeaponTypes});
}
