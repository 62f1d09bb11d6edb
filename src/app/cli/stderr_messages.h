// The console programs' messages: one line on standard error each, as
// "caption: text".
#pragma once

#include <iostream>
#include <string>
#include <string_view>

#include "core/message_sink.h"

namespace zimra {

class StderrMessages : public MessageSink {
public:
    void Show(std::string_view caption, std::string_view text, MessageIcon) override {
        // One line per message: a run of line breaks (LF or CR LF) becomes
        // one blank, and none is left at the end.
        std::string flat;
        for (char c : text) {
            if (c != '\n' && c != '\r') flat += c;
            else if (flat.empty() || flat.back() != ' ') flat += ' ';
        }
        while (!flat.empty() && flat.back() == ' ') flat.pop_back();
        std::cerr << caption << ": " << flat << "\n";
        ++count;
    }
    int count = 0;
};

}  // namespace zimra
