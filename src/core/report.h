// What every analysis step writes to: the report sink and the result fields.
#pragma once

#include <string>
#include <string_view>

#include "core/report_sink.h"
#include "core/result_fields.h"

namespace zimra {

class Report {
public:
    Report(ReportSink& sink, CResultFieldTable& fields) : sink(sink), fields(fields) {}

    // Appends a line; carriage returns and line feeds become blanks.
    void AddLine(Pane pane, std::string_view text, Tone tone = Tone::Normal) {
        std::string line(text);
        for (char& c : line)
            if (c == '\r' || c == '\n') c = ' ';
        sink.AddLine(pane, line, tone);
    }
    void SetBox(Box box, std::string_view text) { sink.SetBox(box, text); }
    void SetLamp(Lamp lamp, int state) { sink.SetLamp(lamp, state); }

    ReportSink& sink;
    CResultFieldTable& fields;
};

}  // namespace zimra
