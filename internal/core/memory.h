// How the process's allocator treats large blocks.
#pragma once

namespace core {

// Serves blocks of up to 64 MiB from the allocator's heaps instead of mapping
// each on its own, and keeps up to 256 MiB of freed heap for later blocks.
// A batch run makes and drops large temporaries one after another (a model
// file's bytes, welding tables, transformed copies, layer sets); giving each
// back to the system at once costs a page fault on every page of the next
// one and, while the worker threads run, an unmapping that stops every core.
// Does nothing where the allocator offers no such settings.
void KeepFreedBlocksForReuse();

}  // namespace core
