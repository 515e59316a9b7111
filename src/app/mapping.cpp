// Whole-file memory maps and the program's own exceptions.
#include "app/app_local.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

// ---------------------------------------------------------------------------
// Exceptions

TQException::TQException() { std::memset(message, 0, sizeof message); }

TQException::TQException(const TQException& other) {
  std::memcpy(message, other.message, sizeof message);
}

// memmove allows an object to be assigned to itself, where source and target overlap.
TQException& TQException::operator=(const TQException& other) {
  std::memmove(message, other.message, sizeof message);
  return *this;
}

TQException::~TQException() = default;

// The error code is read before anything else is called, since a later system call could replace
// it.
TQWinException::TQWinException() : TQWinException(static_cast<u32>(sys::last_error())) {}

// errorCode has to be set before FormatText runs, because the text is looked up from it.
TQWinException::TQWinException(u32 code) : errorCode(code) { FormatText(); }

// The base copy brings the finished message along, so the text is not looked up again.
TQWinException::TQWinException(const TQWinException& other)
    : TQException(other), errorCode(other.errorCode) {}

TQWinException& TQWinException::operator=(const TQWinException& other) {
  TQException::operator=(other);
  errorCode = other.errorCode;
  return *this;
}

// The buffer is zeroed and at most its size minus one byte is copied, so the message ends in a
// zero even when a long text is cut.
void TQWinException::FormatText() {
  const std::string text = sys::error_text(static_cast<int>(errorCode));
  std::memset(message, 0, sizeof message);
  std::memcpy(message, text.data(), std::min(text.size(), sizeof message - 1));
}

TQObject::TQObject() = default;
TQObject::TQObject(const TQObject&) = default;
TQObject& TQObject::operator=(const TQObject&) = default;
TQObject::~TQObject() = default;

// ---------------------------------------------------------------------------
// Memory maps

AutoMemoryMap::AutoMemoryMap(const char* fileName, u32 mode) : file(-1), view(nullptr), size(0) {
  sys::MapAccess access;
  switch (mode) {
    case MAP_READ_ONLY: access = sys::MapAccess::ReadOnly; break;
    case MAP_COPY_ON_WRITE: access = sys::MapAccess::CopyOnWrite; break;
    case MAP_READ_WRITE: access = sys::MapAccess::ReadWrite; break;
    // An unknown mode or a null name is refused before the file is opened, so there is nothing to
    // release yet.
    default: throw TQWinException(EINVAL);
  }
  if (!fileName) throw TQWinException(EINVAL);

  int error = 0;
  file = sys::open_mapped_file(fileName, access, &error);
  if (file < 0) throw TQWinException(static_cast<u32>(error));
  // A constructor that throws does not get its destructor run, so from here on each failure must
  // close the file itself. The error code is already held in a local and the close cannot disturb
  // it.
  if (!sys::mapped_file_size(file, &size, &error)) {
    sys::close_mapped_file(file);
    throw TQWinException(static_cast<u32>(error));
  }
  view = sys::map_file_view(file, size, access, &error);
  if (!view) {
    sys::close_mapped_file(file);
    throw TQWinException(static_cast<u32>(error));
  }
}

// Runs only for a fully built map, so both view and file are valid. The view is released with the
// size it was mapped with, and before its file.
AutoMemoryMap::~AutoMemoryMap() {
  sys::unmap_file_view(view, size);
  sys::close_mapped_file(file);
}

// The pointer is good only while this object lives, as the destructor unmaps the view.
void* AutoMemoryMap::GetData() { return view; }

u32 AutoMemoryMap::GetSize() { return size; }
