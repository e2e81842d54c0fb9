#pragma once

#include <ioapi.h>

// minizip's file access through this program's own C runtime, opening paths given in UTF-8.
// minizip's default opens a path with fopen, which on Windows reads it in the ANSI code page, so a
// ZIP file in a folder with a non-ASCII name could not be written; there the path is opened as
// UTF-16 instead. Every call on the stream stays in this module's runtime, whatever runtime a
// minizip library was built with.
zlib_filefunc_def utf8FileFunctions();
