// Builders of audio frames for the scanner tests: MPEG audio frames (with
// Xing, Info and VBRI headers), AC-3 sync frames, DTS core frames, ADTS frames
// and ADIF headers. Header fields are given as the raw codes of the bit
// stream, so reserved values can be built too; payloads are zero bytes.
//
// The frame sizes are worked out here from the standards' formulas, apart
// from the scanners' tables, so the tests compare two independent sources.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/stream_records.h"

namespace zimra::test {

using ByteVec = std::vector<uint8_t>;

// Appends `count` copies of `frame` to `out`.
void AppendRepeated(ByteVec& out, const ByteVec& frame, int count);
ByteVec Repeated(const ByteVec& frame, int count);
void Append(ByteVec& out, const ByteVec& more);

// True when every field of the record is zero or empty.
bool IsZeroRecord(const AudioSummary& record);

// --- MPEG audio ----------------------------------------------------------

struct MpegFrameParams {
    int versionBits = 3;   // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5, 1 reserved
    int layerBits = 1;     // 3 Layer I, 2 Layer II, 1 Layer III, 0 reserved
    int bitrateIndex = 9;  // 128 kb/s for MPEG-1 Layer III
    int rateIndex = 0;     // 44.1 kHz for MPEG-1
    int padding = 0;
    int mode = 0;  // 0 stereo, 1 joint, 2 dual, 3 mono
    bool crc = false;
    int emphasis = 0;
};

// Bit rate in kb/s and sampling rate in Hz that the codes stand for; 0 for
// free format and reserved codes.
int MpegBitrateKbps(const MpegFrameParams& params);
int MpegSampleRate(const MpegFrameParams& params);
int MpegSamplesPerFrame(const MpegFrameParams& params);
// The frame length in bytes; 0 when the codes describe no frame.
int MpegFrameBytes(const MpegFrameParams& params);

// The four header bytes.
ByteVec MpegAudioHeaderBytes(const MpegFrameParams& params);
// A whole frame (just the header when the codes give no length).
ByteVec MpegAudioFrame(const MpegFrameParams& params);

// A first frame holding a Xing or Info header (`id` is "Xing" or "Info")
// after the side information, with the fields its flags name (frame count,
// byte count, table of contents, quality), then `encoder` as the start of a
// LAME tag (nothing when empty) followed by the byte `afterEncoder`.
struct XingParams {
    std::string id = "Xing";
    uint32_t frames = 0;
    uint32_t bytes = 0;
    uint32_t flags = 0x0F;
    std::string encoder;
    uint8_t afterEncoder = 0x04;
};
ByteVec XingFrame(const MpegFrameParams& params, const XingParams& xing);
// A first frame holding a VBRI header 32 bytes after the header.
ByteVec VbriFrame(const MpegFrameParams& params, uint32_t frames, uint32_t bytes);

// --- AC-3 ----------------------------------------------------------------

struct Ac3FrameParams {
    int fscod = 0;        // 48 kHz
    int frmsizecod = 30;  // 448 kb/s
    int bsid = 8;
    int bsmod = 0;
    int acmod = 7;  // 3/2
    int lfeon = 1;
};
// Nominal bit rate in kb/s and frame length in bytes; 0 for reserved codes.
int Ac3BitrateKbps(int frmsizecod);
int Ac3FrameBytes(int fscod, int frmsizecod);
// A sync frame of its length; a header of 8 bytes when the codes give none.
ByteVec Ac3Frame(const Ac3FrameParams& params);

// --- DTS -----------------------------------------------------------------

struct DtsFrameParams {
    int amode = 9;     // C + L + R + SL + SR
    int sfreq = 13;    // 48 kHz
    int rate = 24;     // 1536 kb/s
    int fsize = 2047;  // frame bytes - 1
    int nblks = 15;    // blocks - 1
    int lff = 1;
};
ByteVec DtsFrame(const DtsFrameParams& params);

// --- AAC -----------------------------------------------------------------

struct AdtsFrameParams {
    int id = 0;  // 0 MPEG-4, 1 MPEG-2
    int layer = 0;
    int profile = 1;    // LC
    int rateIndex = 4;  // 44.1 kHz
    int channelConfig = 2;
    int frameBytes = 371;  // header included
    int rawBlocks = 1;
};
ByteVec AdtsFrame(const AdtsFrameParams& params);

struct AdifParams {
    bool copyrightId = false;
    int bitstreamType = 0;  // 0 constant rate, 1 variable
    uint32_t bitrate = 128000;
    int objectType = 1;  // LC
    int rateIndex = 3;   // 48 kHz
    // The channel elements of the program config element, each a channel
    // pair (true) or a single channel (false), and the LFE elements.
    std::vector<bool> front = {true};
    std::vector<bool> side = {};
    std::vector<bool> back = {};
    int lfe = 0;
    bool mixdowns = false;  // mono, stereo and matrix mixdown fields present
};
// "ADIF", the header, one program config element, and a few bytes of raw data.
ByteVec AdifHeader(const AdifParams& params);

}  // namespace zimra::test
