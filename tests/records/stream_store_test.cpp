/*
 * Checks that a stream store hands released streams out again and that they then look like new
 * ones. A stream is filled, released and taken again, and its parts are compared with their
 * starting values. A second test covers the limit on kept streams.
 */
#include "records/stream_store.h"

#include <gtest/gtest.h>
#include <vector>

namespace zimra {
namespace {

TEST(StreamStore, AKeptStreamComesBackAsANewOne) {
    StreamStore store;
    std::unique_ptr<MediaStream> s = store.Take();
    ASSERT_TRUE(s);
    const std::vector<uint8_t> bytes(5000, 0x55);
    s->data.Append(bytes);
    s->nStreamId = 0xC0;
    s->nSubstreamId = 0x80;
    s->nSubstreamKind = 1;
    s->runs.runs.push_back({1, 2, 3, 4});
    s->Audio[kAudioMp3].nSampleFreq = 44100;
    // One boundary is enough to make the table non-empty, so the later check for an empty table
    // means something.
    s->Audio[kAudioMp3].SetFrameBound(3, 99);
    // Release empties the owning pointer, so the address is noted first to recognise the object.
    MediaStream* kept = s.get();
    store.Release(s);
    EXPECT_FALSE(s);
    EXPECT_EQ(store.KeptCount(), 1u);

    std::unique_ptr<MediaStream> again = store.Take();
    ASSERT_EQ(again.get(), kept);
    EXPECT_EQ(store.KeptCount(), 0u);
    EXPECT_TRUE(again->data.empty());
    EXPECT_EQ(again->data.room(), kStreamBufferSize);
    EXPECT_EQ(again->nStreamId, 0);
    EXPECT_EQ(again->nSubstreamId, 0);
    EXPECT_EQ(again->nSubstreamKind, 0);
    EXPECT_TRUE(again->runs.runs.empty());
    EXPECT_EQ(again->Audio[kAudioMp3].nSampleFreq, 0);
    EXPECT_TRUE(again->Audio[kAudioMp3].dwFrameBound.empty());
    // It gathers afresh from its start.
    const std::vector<uint8_t> other = {1, 2, 3};
    again->data.Append(other);
    ASSERT_EQ(again->data.size(), 3u);
    EXPECT_EQ(again->data.view()[0], 1);
}

TEST(StreamStore, KeepsAtMostItsLimitAndIgnoresEmptySlots) {
    StreamStore store;
    std::vector<std::unique_ptr<MediaStream>> slots;
    // Three more than the limit are taken while the store is empty; the surplus must still leave
    // its slots null.
    for (size_t i = 0; i < StreamStore::kKeptStreams + 3; ++i) slots.push_back(store.Take());
    for (auto& s : slots) store.Release(s);
    EXPECT_EQ(store.KeptCount(), StreamStore::kKeptStreams);
    for (auto& s : slots) EXPECT_FALSE(s);
    std::unique_ptr<MediaStream> none;
    store.Release(none);
    EXPECT_EQ(store.KeptCount(), StreamStore::kKeptStreams);
}

}  // namespace
}  // namespace zimra
