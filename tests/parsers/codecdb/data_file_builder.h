// Builders for small codec data files, and a message sink that records what
// the loader shows.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_sink.h"
#include "support/recording_messages.h"

namespace zimra::test {

// One data row: four columns joined by TABs, ended by CR LF.
inline std::string DataRow(std::string_view c1, std::string_view c2 = "", std::string_view c3 = "",
                           std::string_view c4 = "") {
    return std::string(c1) + "\t" + std::string(c2) + "\t" + std::string(c3) + "\t" + std::string(c4) + "\r\n";
}

// The five sections of a data file, each the text that follows its header line.
struct DataFileSections {
    std::string video = DataRow("DIVX", "DivX MPEG-4", "DivX, Inc.");
    std::string audio = DataRow("0x0055", "WAVE_FORMAT_MPEGLAYER3", "MPEG Layer III");
    std::string messages = DataRow("0x80040217", "Cannot connect");
    std::string guids = DataRow("{73646976-0000-0010-8000-00AA00389B71}", "major type", "MEDIATYPE_Video");
    std::string extensions = DataRow(".avi");

    std::string Text() const {
        return "Codec data for tests\r\n[video codecs]\r\n" + video + "[audio codecs]\r\n" + audio +
               "[vfw messages]\r\n" + messages + "[guids]\r\n" + guids + "[filename ext]\r\n" + extensions;
    }
};

// `count` distinct video rows V000, V001, ...
inline std::string NumberedVideoRows(int count) {
    std::string rows;
    char key[16];
    for (int i = 0; i < count; ++i) {
        std::snprintf(key, sizeof key, "V%03d", i);
        rows += DataRow(key, "codec", "vendor");
    }
    return rows;
}

}  // namespace zimra::test
