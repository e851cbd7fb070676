#pragma once
// Blocks of a megabyte or more (a screenshot's data URL, a library's text) come straight from the
// system and go straight back when freed. The C library otherwise raises that bound as such
// blocks are freed, carves later ones out of its heaps, and keeps what a library of screenshots
// passed through (a hundred megabytes and more) counted against the dock for as long as it runs.
namespace norvix::memory {

// Before any thread starts.
void return_big_blocks();

}  // namespace norvix::memory
