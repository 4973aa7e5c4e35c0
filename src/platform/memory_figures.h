// Free-memory figures of this process and machine for the memory screen.
#pragma once

namespace qv::platform {

// All in bytes; a figure that cannot be read is 0.
struct MemoryFigures {
    long long freeMain = 0;      // memory available to a new allocation on this machine
    long long freeStack = 0;     // stack left below the stack limit from the caller's depth
    long long nextHeapBlock = 0; // the free block at the top of the heap, handed out next
    long long freeHeap = 0;      // all free bytes held by the heap
};

MemoryFigures memoryFigures();

}  // namespace qv::platform
