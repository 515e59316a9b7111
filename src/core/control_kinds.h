// The control kinds a dialog template of the resource library may hold, shared by the
// game's reader and the installation builder that checks the templates.
#pragma once

inline constexpr const char* kControlKinds[] = {
    "button", "defbutton", "edit",  "static", "check",    "group",
    "list",   "combo",     "radio", "trackbar", "picture"};
