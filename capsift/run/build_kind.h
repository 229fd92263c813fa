// SPDX-License-Identifier: MIT
// Whether this is a test build: one configured with the tests (CAPSIFT_TESTS). A test build
// checks the rules that the parallel run's scheduler keeps as it goes, and ends the program
// at once when one is broken, and it lets the tests shrink the blocks in which a worker
// collects its sample's messages; what it writes is the same as any other build's.
#pragma once

namespace capsift {

#ifdef CAPSIFT_TEST_BUILD
inline constexpr bool TEST_BUILD = true;
#else
inline constexpr bool TEST_BUILD = false;
#endif

}  // namespace capsift
