#include "core/big_buffer.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace vantorel {

void AdviseHugePages(std::string& buffer) {
#ifdef __linux__
    constexpr std::uintptr_t kHuge = 2u << 20;
    if (buffer.capacity() < 4 * kHuge) return;
    // Only the whole huge pages inside the buffer can be advised.
    const auto start = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::uintptr_t begin = (start + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (start + buffer.capacity()) & ~(kHuge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)buffer;
#endif
}

}  // namespace vantorel
