// How much of a metafile the window's thread may play. Playing cannot be
// interrupted once it started, and what one record costs depends on where it is
// drawn (a rectangle over the whole frame fills every pixel of the target), so the
// bounded copy is first played on the worker, record by record, into a bitmap of
// the size the view will draw it at, against a clock: the records that played
// within the time the window may spend on a paint are kept, the rest left out.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "WorkGate.h"

// The records (the header counted) of the metafile that played into a bitmap of
// `size` within `allowed`; all of them when it played whole. 0 when the system
// could not make the metafile or the bitmap, or the gate ended the play.
uint64_t RecordsPlayedWithin(const std::vector<uint8_t>& metafile, SIZE size, std::chrono::milliseconds allowed,
                             preview::WorkGate& gate, bool& whole);
