// Per-file facts about the container, zero-filled before each file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zimra {

// The kinds of MPEG stream (the container's nMpegType), and their names.
enum MpegType : int {
    kMpegNone = 0,
    kMpegElementaryVideo = 1,
    kMpegElementaryAudio = 2,
    kMpegSystem = 3,
    kMpegProgram = 4,
};
inline constexpr std::array<std::string_view, 6> kMpegTypeNames = {"None",
                                                                   "MPEG Elementary Video",
                                                                   "MPEG Elementary Audio",
                                                                   "MPEG-1 System Stream",
                                                                   "MPEG-2 Program Stream",
                                                                   "MPEG-2 Transport Stream"};

inline constexpr size_t kUserDataMax = 16'383;
inline constexpr size_t kStopPathMax = 127;

struct ContainerRecord {
    int nWalkResult = 0;  // 1: the RIFF tree was walked to its end
    int nAudioCount = 0;  // audio streams the container declares
    int nVideoCount = 0;
    int nOtherCount = 0;

    // AVI walk block (RIFF walker and AVI parser). Positions are 64-bit so
    // that files past 4 GiB compare correctly.
    uint32_t dwRiffSize = 0;
    uint64_t qwAviBytes = 0;
    uint64_t qwRiffEnd = 0;
    bool bMoviData = false;
    bool bIdx1 = false;
    uint64_t qwStopPos = 0;
    uint32_t dwStopSize = 0;
    char szStopId[5] = {};
    char szStopPath[kStopPathMax + 1] = {};
    uint32_t nPayloadBytes = 0;  // size of the movi list
    bool bAudioFirst = false;
    bool bFrameCountExceeds = false;
    uint32_t dwOdmlFrames = 0;
    int nSegment = 0;
    bool bRecList = false;
    // End of the furthest OpenDML standard index chunk named by the super
    // indexes (checked against the file), 0 when there is none.
    uint64_t qwIndexEnd = 0;

    // MPEG multiplex facts.
    int nMpegType = 0;
    int nSysBitrate = 0;  // kb/s
    bool bSysVbr = false;
    int nEstPlayTimeMs = 0;
    // Video payload bytes of the whole multiplex, scaled up from the part
    // scanned; 0 when no video packet was read.
    uint64_t qwVideoPayloadBytes = 0;
    bool bDvdVob = false;
    int nUserDataLen = 0;
    std::array<uint8_t, kUserDataMax> UserData{};

    bool bCdxa = false;
    bool bCdImage = false;
    int nSectorSize = 0;
    uint64_t qwFileSize = 0;
    int nContainerType = 0;

    void Clear() { *this = ContainerRecord{}; }
};

}  // namespace zimra
