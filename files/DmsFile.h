#pragma once

#include "Multisound.h"

#include <cstdint>
#include <memory>
#include <string>

// A multisound from a DSS-1 floppy ".DMS" file. The name (8 characters) and the number come
// from the system file's directory. A file that cannot be opened or is empty gives a multisound
// of zero length without sounds or samples; no error is reported.
std::unique_ptr<Multisound> loadDms(const std::string& path, std::uint8_t number, const std::string& name);

// The same from the file's bytes.
std::unique_ptr<Multisound> multisoundFromDms(const ByteVector& file, std::uint8_t number, const std::string& name);
