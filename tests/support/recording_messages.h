// A message sink that keeps every message shown, for tests. Questions are
// kept too, marked as such, and answered from `answers` in order (Cancel
// once none are left).
#pragma once

#include <deque>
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
        bool question = false;
    };
    void Show(std::string_view caption, std::string_view text, MessageIcon icon) override {
        shown.push_back({std::string(caption), std::string(text), icon});
    }
    bool Ask(std::string_view caption, std::string_view text, MessageIcon icon) override {
        shown.push_back({std::string(caption), std::string(text), icon, true});
        if (answers.empty()) return false;
        bool ok = answers.front();
        answers.pop_front();
        return ok;
    }
    std::vector<Message> shown;
    std::deque<bool> answers;  // true answers OK
};

}  // namespace zimra::test
