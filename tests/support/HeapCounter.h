// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

// The heap bytes of this program, live and at their peak, counted by the global operator new and
// delete that HeapCounter.cpp replaces (linked into a test or measuring program of its own; Linux,
// where malloc_usable_size gives each block's size).
namespace heapcount {

std::size_t live();
std::size_t peak();
// Starts a new peak from what is live now, and returns that.
std::size_t restart();

} // namespace heapcount
