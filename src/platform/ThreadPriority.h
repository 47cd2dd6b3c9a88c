#pragma once

namespace platform {

// Lowers the calling thread's scheduling priority (nice 10) for background work the
// window only sometimes waits for: preparing pictures and captions, decoding barcodes.
// With two cores, such a thread would otherwise take turns with the UI thread; lowered,
// it runs on what the UI thread leaves and still gets a whole core while the UI thread
// waits for it. Affects only the calling thread.
void LowerThisThreadsPriority();

} // namespace platform
