// Storage that holds one load of file bytes after another: the file reader's
// head and window.
//
// In ordinary builds it is one allocation that grows to the largest load and
// is reused. In sanitizer builds every load gets a fresh allocation and the
// previous one is freed, so that reading through a view kept across a load is
// reported as a use-after-free; and the bytes of the allocation past the
// load are poisoned, so that a read past the load is reported even where it
// stays inside the allocation (where a reused buffer would hold an earlier
// file's bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#if defined(__SANITIZE_ADDRESS__)
#define ZIMRA_CHECK_STALE_VIEWS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZIMRA_CHECK_STALE_VIEWS 1
#endif
#endif

#ifdef ZIMRA_CHECK_STALE_VIEWS
#include <sanitizer/asan_interface.h>
#endif

namespace zimra {

class ReloadBuffer {
public:
    ReloadBuffer() = default;
    ReloadBuffer(const ReloadBuffer&) = delete;
    ReloadBuffer& operator=(const ReloadBuffer&) = delete;
    ~ReloadBuffer() { Unpoison(); }

    // Room for the next load of `size` bytes; what the buffer held is gone.
    std::span<uint8_t> Prepare(size_t size) {
#ifdef ZIMRA_CHECK_STALE_VIEWS
        Unpoison();
        const size_t capacity = size > capacity_ ? size : capacity_;
        bytes_.reset();
        bytes_ = std::make_unique_for_overwrite<uint8_t[]>(capacity);
        capacity_ = capacity;
#else
        if (size > capacity_) {
            bytes_.reset();
            capacity_ = 0;
            bytes_ = std::make_unique_for_overwrite<uint8_t[]>(size);
            capacity_ = size;
        }
#endif
        return std::span<uint8_t>(bytes_.get(), size);
    }

    // The first `valid` bytes of the prepared room hold the load.
    void Loaded([[maybe_unused]] size_t valid) {
#ifdef ZIMRA_CHECK_STALE_VIEWS
        if (valid < capacity_) ASAN_POISON_MEMORY_REGION(bytes_.get() + valid, capacity_ - valid);
#endif
    }

    const uint8_t* data() const { return bytes_.get(); }

private:
    void Unpoison() {
#ifdef ZIMRA_CHECK_STALE_VIEWS
        if (bytes_) ASAN_UNPOISON_MEMORY_REGION(bytes_.get(), capacity_);
#endif
    }

    std::unique_ptr<uint8_t[]> bytes_;
    size_t capacity_ = 0;
};

}  // namespace zimra
