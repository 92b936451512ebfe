// Large buffers that a long level's load fills at once, backed by the kernel's large pages
// where it offers them on request (Linux's transparent huge pages): hundreds of megabytes then
// cost hundreds of page faults instead of a hundred thousand, which on a virtual machine are
// most of a load's time.
#pragma once

#include <cstddef>

// Asks for large pages for the whole large pages inside [start, start + bytes), before they
// are first written; a buffer smaller than one large page, or a system without them, is left
// as it is. What the buffer holds is unchanged either way.
void preferLargePages(void* start, std::size_t bytes);
