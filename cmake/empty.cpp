// An empty subsystem until its first source lands.
