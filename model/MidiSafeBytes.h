// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "System.h"

#include <optional>
#include <string>

// SysEx data bytes are 7-bit: a byte of 0x80 or above inside a name, a parameter block or the sample
// data would end the message on the wire (the instrument reads it as a status byte). A floppy ".DMS"
// file or a damaged Disk file can carry such bytes; they are found here, before anything is sent.
//
// Each returns a sentence naming the multisound or program, the place and the byte, such as
// "The multisound PIANO    holds the byte 0x9A at byte 12 of its sample data, which MIDI cannot
// carry.", or nothing when every byte is below 0x80.
std::optional<std::string> findByteMidiCannotCarry(const Multisound& multisound);
std::optional<std::string> findByteMidiCannotCarry(const Program& program, std::size_t programIndex);
// Programs in order, then the multisound list's names, then each multisound.
std::optional<std::string> findByteMidiCannotCarry(const SystemImage& image);
