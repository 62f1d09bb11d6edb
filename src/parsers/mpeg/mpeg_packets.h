// Pack headers, system headers and packets of MPEG-1 system streams
// (ISO/IEC 11172-1) and MPEG-2 program streams (ISO/IEC 13818-1), and the
// stream slots their packets go to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/byte_reader.h"

namespace zimra {

inline constexpr uint8_t kProgramEndCode = 0xB9;
inline constexpr uint8_t kPackStartCode = 0xBA;
inline constexpr uint8_t kSystemHeaderCode = 0xBB;
inline constexpr uint8_t kProgramStreamMap = 0xBC;
inline constexpr uint8_t kPrivateStream1 = 0xBD;
inline constexpr uint8_t kPaddingStream = 0xBE;
inline constexpr uint8_t kPrivateStream2 = 0xBF;
inline constexpr uint8_t kFirstAudioStream = 0xC0;
inline constexpr uint8_t kLastAudioStream = 0xDF;
inline constexpr uint8_t kVideoStream = 0xE0;

inline constexpr size_t kMpeg1PackBytes = 12;
inline constexpr size_t kMpeg2PackBytes = 14;
inline constexpr size_t kSystemHeaderBytes = 11;   // up to the video bound
inline constexpr size_t kPacketHeaderBytes = 6;    // start code and packet length
inline constexpr size_t kMpeg2PesHeaderBytes = 9;  // up to the header data length
inline constexpr size_t kMaxStuffingScan = 99;     // stuffing is looked for before this offset

// Multiplex rates from this one up (in 50 bytes/s units) are taken as absent.
inline constexpr uint32_t kMuxRateLimit = 4'161'536;

// How a fixed-layout header fits the data it was found in.
enum class HeaderFit {
    Good,   // read and its checks passed
    Bad,    // its checks failed
    Short,  // the data ends before the bytes the checks need
};

struct PackHeader {
    bool mpeg2 = false;
    size_t length = 0;      // header length with its stuffing
    bool complete = false;  // the whole header lies inside the data
    int64_t scr = 0;        // system clock reference base, 90 kHz units
    uint32_t muxRate = 0;   // program_mux_rate, 50 bytes/s units
};

// Reads the pack header whose start code begins `at`.
HeaderFit ParsePackHeader(Bytes at, PackHeader& pack);

// The multiplex rate in kb/s (rounded), or 0 when the rate is taken as absent.
int MuxRateKbps(uint32_t muxRate);

struct SystemHeader {
    size_t length = 0;  // with the start code and length field
    bool fixed = false;
};
HeaderFit ParseSystemHeader(Bytes at, SystemHeader& header);

struct PacketPayload {
    size_t packetLength = 0;  // the whole packet: bytes 4-5 + 6
    size_t offset = 0;        // payload start, from the packet start
    size_t length = 0;        // payload bytes the header declares (0 when it declares fewer than none)
    bool mpeg2 = false;       // the header is MPEG-2 style
    int64_t pts = -1;         // presentation time stamp, 90 kHz units; -1 when the header has none
};

// Stream ids whose packets carry no header fields before their data: private
// stream 2 always, and in an MPEG-2 program stream also the map, padding,
// ECM, EMM, directory, DSM-CC and H.222.1 type E streams.
bool PacketHasNoHeader(uint8_t streamId, bool mpeg2Multiplex);

// Finds the payload of the packet whose start code begins `at`, and its
// presentation time stamp when the header carries one whose marker bits are
// set. With `verifyOptionalFields`, an MPEG-2 style header also has the
// marker bits of its PTS, DTS, ESCR, ES rate and additional copy information
// checked.
HeaderFit LocatePayload(Bytes at, bool mpeg2Multiplex, bool verifyOptionalFields, PacketPayload& payload);

// Which slot a packet's stream goes to.
struct SlotChoice {
    int slot = 0;
    int substreamId = 0;
    int substreamKind = 0;   // 0 none, 1 AC-3, 2 DTS, 3 PCM and others
    size_t headerBytes = 0;  // substream header bytes skipped before the data
};
inline constexpr int kPrivateOtherSlot = 1;
inline constexpr int kSubstreamSlotBias = 0x3C;

// For private stream 1 the substream id is the first payload byte; none when
// the packet has no payload.
std::optional<SlotChoice> SlotFor(uint8_t streamId, std::optional<uint8_t> firstPayloadByte);

}  // namespace zimra
