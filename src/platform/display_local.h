// Private to src/platform/: what the display's surfaces share with the back ends that
// present them and write frames of them.
#pragma once

#include "platform/platform.h"

#include <vector>

namespace sys::detail {

// The primary's pixels and the rectangles changed since they were last shown, taken
// (and cleared) by the one presenting them. False when there is no primary.
bool take_changed_primary(Pixels* pixels, bool* rgb555, std::vector<Rect>* changed);
// The primary's pixels as they are, without locking it; false when there is none.
bool primary_pixels(Pixels* pixels, bool* rgb555);
// Shows the changed part of the primary, at most once a frame unless `force`.
void present_changed(bool force);

}  // namespace sys::detail
