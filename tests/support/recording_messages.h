// A message sink that keeps every message shown, for tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/message_sink.h"

namespace zimra::test {

class RecordingMessages : public MessageSink {
public:
    struct Message {
        std::string caption, text;
        MessageIcon icon;
    };
    void Show(std::string_view caption, std::string_view text, MessageIcon icon) override {
        shown.push_back({std::string(caption), std::string(text), icon});
    }
    std::vector<Message> shown;
};

}  // namespace zimra::test
