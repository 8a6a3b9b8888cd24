// SPDX-License-Identifier: GPL-2.0-or-later
// How much memory the program may take for what it reads, so that an input that never ends
// (a FIFO, /dev/zero, a pipe from "yes") or a file larger than the machine can hold is
// refused with a message instead of ending in an abort or the out-of-memory killer.
#pragma once

#include <cstddef>

namespace vantorel {

// The bytes of memory still available to the program: the least of the system's available
// memory (MemAvailable), the room left under the control group's memory limit, and the
// address-space limit (ulimit -v). A very large number when none can be read.
std::size_t AvailableMemory();

// The bytes of stack a thread gets by default: glibc's, taken from the stack limit.
std::size_t DefaultThreadStack();

// How many of wanted threads to start: all of them, but under an address-space limit
// (ulimit -v) no more than leave half of the room for the work, each thread taking its stack
// and a heap of its own.
std::size_t ThreadsThatFit(std::size_t wanted);

// The most bytes one input may hold: a quarter of AvailableMemory(), since a conversion holds
// its input, a joined copy and a page of about twice its size. Never below 64 MiB, so a small
// machine still reads ordinary texts.
std::size_t MemoryForInput();

}  // namespace vantorel
