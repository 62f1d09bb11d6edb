// Pieces of the video presentation that are worth using on their own.
#pragma once

#include <cstdint>

namespace zimra {

struct PresentationContext;
struct MediaStream;
struct ContainerRecord;

// The video bit rate in kb/s left when the audio streams' rates are taken
// from the multiplex rate, or from the payload (or file) size over `seconds`;
// 0 when there is no estimate.
uint32_t EstimateVideoBitrate(const PresentationContext& ctx, uint32_t seconds);

// The mean video bit rate in kb/s of a multiplex, from its video payload over
// the play time; 0 when the multiplex's video packets were not measured.
uint32_t MultiplexVideoBitrate(const ContainerRecord& container, uint32_t runTimeMs);

}  // namespace zimra
