// Waiting for the event loop in gtest tests. Qt's QTRY macros report to Qt's
// own test logger, which these tests do not read, and return from the test:
// a failed QTRY would pass unnoticed. These fail the gtest test instead.
#pragma once

#include <functional>

namespace zimra::test {

// Runs the event loop until `done` holds or `boundMs` pass; whether it holds.
bool WaitUntil(const std::function<bool()>& done, int boundMs);

}  // namespace zimra::test

// Fails the test (and ends it) when `condition` does not hold within `boundMs`.
#define ZIMRA_WAIT_FOR(condition, boundMs)                                                         \
    ASSERT_TRUE(::zimra::test::WaitUntil([&] { return static_cast<bool>(condition); }, (boundMs))) \
        << "still false after " << (boundMs) << " ms: " #condition

// Fails the test when `actual` does not become `expected` within `boundMs`,
// showing both.
#define ZIMRA_WAIT_FOR_EQ(actual, expected, boundMs)                                        \
    do {                                                                                    \
        if (!::zimra::test::WaitUntil([&] { return (actual) == (expected); }, (boundMs))) { \
            ASSERT_EQ(actual, expected) << "within " << (boundMs) << " ms";                 \
        }                                                                                   \
    } while (0)
