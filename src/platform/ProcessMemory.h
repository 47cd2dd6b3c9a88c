#pragma once

namespace platform {

// Tunes the allocator for a program that handles whole pictures: glibc otherwise hands
// every freed block of a megabyte or so back to the kernel, and each new frame, JPEG
// buffer or PDF stream then arrives as fresh pages that fault in one by one (on virtual
// machines that cost most of a PDF's writing time). Freed blocks of up to 32 MB are kept
// for reuse, and the heap is trimmed only past 64 MB. All threads share one heap, so a
// block freed by one thread (a worker that has finished) serves the next thread's
// picture instead of each new thread faulting in a heap of its own; small blocks stay
// per thread in glibc's thread caches. Call once, first thing in main().
void KeepFreedMemoryForReuse();

} // namespace platform
