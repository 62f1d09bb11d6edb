// A render pane that keeps what the chain texts and proposals write to it.
#pragma once

#include <string>
#include <vector>

#include "rendertest/chain_text.h"

namespace zimra::test {

class LinesPane : public ChainPane {
public:
    struct Line {
        std::string left, right;
        int lineType = 0;  // 0 for a plain line
        int record = -1;
        int chainNumber = -1;
        Tone tone = Tone::Normal;
    };
    int AddChainLine(const ChainLine& line) override {
        lines.push_back({line.left, line.right, line.lineType, line.record, line.chainNumber, Tone::Normal});
        return static_cast<int>(lines.size()) - 1;
    }
    void AddLine(std::string_view text, Tone tone) override {
        lines.push_back({std::string(text), "", 0, -1, -1, tone});
    }
    // Each line as "left|right".
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const Line& l : lines) out.push_back(l.lineType ? l.left + "|" + l.right : l.left);
        return out;
    }
    std::vector<Line> lines;
};

}  // namespace zimra::test
