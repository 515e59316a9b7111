// The source of a subsystem folder that has no source file of its own.
