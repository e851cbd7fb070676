#pragma once
// Blocks of a megabyte or more (a screenshot's data URL, a library's text) come straight from the
// system and go straight back when freed. The C library otherwise raises that bound as such
// blocks are freed, carves later ones out of its heaps, and keeps what a library of screenshots
// passed through (a hundred megabytes and more) counted against the dock for as long as it runs.
#include <cstddef>
#include <string>

namespace norvix::memory {

// Before any thread starts.
void return_big_blocks();

// Such a block is then fresh memory, and each page's first touch is a fault; on a virtual machine
// a fault is a trip to the host, and filling a hundred megabytes of fresh 4 KiB pages took 0.4 s
// where the copy itself takes 10 ms. Asked for 2 MiB pages (which the system may refuse), the
// same block costs one fault per 2 MiB. Nothing happens to blocks smaller than one such page.
void prefer_huge_pages(const void* data, size_t size);

// `s` with room for `capacity` bytes, in 2 MiB pages where it is that big, and from a megabyte on
// with its pages made at once rather than faulted in one by one.
void reserve(std::string& s, size_t capacity);

}  // namespace norvix::memory
