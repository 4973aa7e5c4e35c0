#include "platform/memory_figures.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>

#include <cstdint>
#include <cstdio>

namespace qv::platform {

namespace {

// MemAvailable counts reclaimable caches as well; the kernel's own estimate
// of what a new allocation can get. Older kernels lack it: free RAM then.
long long availableMemory() {
    if (std::FILE* meminfo = std::fopen("/proc/meminfo", "re")) {
        char line[256];
        long long kilobytes = -1;
        while (std::fgets(line, sizeof line, meminfo)) {
            if (std::sscanf(line, "MemAvailable: %lld kB", &kilobytes) == 1) break;
        }
        std::fclose(meminfo);
        if (kilobytes >= 0) return kilobytes * 1024;
    }
    struct sysinfo info{};
    if (::sysinfo(&info) != 0) return 0;
    return static_cast<long long>(info.freeram) * info.mem_unit;
}

// The main thread's stack runs down from its base to base - limit; what is
// left is the distance from the current depth to that lowest address.
long long freeStack() {
    const char here = 0;
    const auto depth = reinterpret_cast<std::uintptr_t>(&here);
    pthread_attr_t attributes;
    if (::pthread_getattr_np(::pthread_self(), &attributes) != 0) return 0;
    void* lowest = nullptr;
    std::size_t size = 0;
    const int error = ::pthread_attr_getstack(&attributes, &lowest, &size);
    ::pthread_attr_destroy(&attributes);
    if (error != 0) return 0;
    const auto bottom = reinterpret_cast<std::uintptr_t>(lowest);
    if (depth <= bottom || depth > bottom + size) return 0;
    long long left = static_cast<long long>(depth - bottom);

    // The limit may have been lowered since the stack was set up.
    struct rlimit limit{};
    if (::getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const long long used = static_cast<long long>(bottom + size - depth);
        const long long allowed = static_cast<long long>(limit.rlim_cur) - used;
        if (allowed < left) left = allowed > 0 ? allowed : 0;
    }
    return left;
}

}  // namespace

MemoryFigures memoryFigures() {
    MemoryFigures figures;
    figures.freeMain = availableMemory();
    figures.freeStack = freeStack();
    const struct mallinfo2 heap = ::mallinfo2();
    figures.nextHeapBlock = static_cast<long long>(heap.keepcost);
    figures.freeHeap = static_cast<long long>(heap.fordblks);
    return figures;
}

}  // namespace qv::platform
