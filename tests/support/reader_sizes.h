// File reader buffers for tests that run small files through the paths of
// large ones.
#pragma once

#include <ostream>

#include "core/media_file_reader.h"

namespace zimra {

// How test names show the sizes.
inline void PrintTo(const ReaderSizes& s, std::ostream* os) { *os << "head " << s.head << ", window " << s.window; }

}  // namespace zimra

namespace zimra::test {

// A head and a window so small that a few kilobytes of file have chunks
// and headers past the head, and reads that reload the window.
inline constexpr ReaderSizes kSmallReader{1024, 256};

}  // namespace zimra::test
