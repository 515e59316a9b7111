// The application frame's own state, for the tests of other subsystems that must set it
// up: data folders, report flags, the resource library of a test installation.
#pragma once

#include "app/app_local.h"
