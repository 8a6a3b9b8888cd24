// Large buffers of document text.
#pragma once

#include <string>

namespace vantorel {

// Asks the kernel to back the reserved memory of a buffer of many megabytes with huge pages.
// A page or a text read whole is written once from start to end, and most of the cost of
// that is the first touch of each 4 KB page of new memory; huge pages cut it several-fold.
// Does nothing for small buffers or where the system has no such pages. Call it right after
// reserving, before writing.
void AdviseHugePages(std::string& buffer);

}  // namespace vantorel
