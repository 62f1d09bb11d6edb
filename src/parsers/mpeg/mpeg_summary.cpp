// The MPEG lines of the container pane and the user data lines of the tags pane.
#include <cstdio>
#include <string>

#include "core/text_encoding.h"
#include "parsers/container/signatures.h"
#include "parsers/mpeg/mpeg_demux.h"

namespace zimra {

namespace {

// A run of text starts with this many text characters, each unlike the byte before it.
constexpr size_t kRunStartLength = 6;
// Bytes of the remaining user data one search for a run start examines.
constexpr size_t kRunSearchWindow = 8192;

bool IsTextChar(uint8_t b) {
    return b == ' ' || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '(' ||
           b == ')' || b == '.' || b == '_';
}

}  // namespace

// Each pass finds one run and restarts behind it, so runs do not overlap. A run must open with six
// text characters, each unlike its predecessor, which keeps out padding such as "AAAAAAAA"; after
// that repeats are accepted. "Lavc5200" is taken whole, while "aabcdefg" loses its leading pair
// and gives "bcdefg".
std::vector<std::string> UserDataTexts(Bytes data) {
    std::vector<std::string> runs;
    size_t pos = 0;
    while (pos < data.size() && runs.size() < kMaxUserDataRuns) {
        const size_t searchEnd = data.size() - pos > kRunSearchWindow ? pos + kRunSearchWindow : data.size();
        size_t count = 0;
        // The data size stands for "no run found", a value that a real start cannot reach.
        size_t start = data.size();
        for (size_t i = pos; i < searchEnd; ++i) {
            bool differs = i == 0 || data[i - 1] != data[i];
            if (IsTextChar(data[i]) && differs) {
                if (++count == kRunStartLength) {
                    start = i + 1 - kRunStartLength;
                    break;
                }
            } else {
                count = 0;
            }
        }
        // A window without a run start ends the whole search, so text behind a longer stretch of
        // other bytes is not listed.
        if (start == data.size()) break;
        size_t end = start + kRunStartLength;
        while (end < data.size() && IsTextChar(data[end])) ++end;
        runs.push_back(DisplayText(std::string_view(reinterpret_cast<const char*>(data.data() + start), end - start)));
        pos = end;
    }
    return runs;
}

void ShowMpegSummary(const MediaRecords& state, Report& report) {
    const ContainerRecord& c = state.container;
    if (c.nContainerType != kContainerMpeg) return;
    std::string line;
    if (c.bCdImage) line += "ISO << ";
    if (c.bCdxa) line += "CDXA << ";
    line += NameAt(kMpegTypeNames, c.nMpegType);
    // One video and two audio streams append " << { 1 vid, 2 aud }"; a kind with no streams is
    // left out.
    if (c.nVideoCount + c.nAudioCount + c.nOtherCount > 0) {
        line += " << { ";
        if (c.nVideoCount > 0) line += std::to_string(c.nVideoCount) + " vid, ";
        if (c.nAudioCount > 0) line += std::to_string(c.nAudioCount) + " aud, ";
        if (c.nOtherCount > 0) line += std::to_string(c.nOtherCount) + " other, ";
        if (line.ends_with(", ")) {
            // Drops the separator after the last count before the brace closes.
            line.resize(line.size() - 2);
            line += " }";
        }
    }
    if (c.bDvdVob) report.AddLine(Pane::Container, "DVD \"VOB\" format");
    report.AddLine(Pane::Container, line);
    // A zero rate gives no line at all.
    if (c.nSysBitrate != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "Sys Bitrate: %d kb/s%s", c.nSysBitrate, c.bSysVbr ? " VBR" : "");
        report.AddLine(Pane::Container, text);
    }
}

void ShowUserData(const MediaRecords& state, Report& report) {
    const ContainerRecord& c = state.container;
    // The recorded length is held between zero and the size of the array, so the view below stays
    // inside UserData.
    size_t len = c.nUserDataLen > 0 ? static_cast<size_t>(c.nUserDataLen) : 0;
    if (len > c.UserData.size()) len = c.UserData.size();
    for (const std::string& text : UserDataTexts(Bytes(c.UserData.data(), len)))
        report.AddLine(Pane::Tags, "[USER]\t" + text);
}

}  // namespace zimra
