// Fuzz target: the codec data file parser and its lookups.
#include <cstdint>
#include <string>

#include "core/message_sink.h"
#include "parsers/codecdb/codec_data_file.h"

namespace {
// Drops the parser's messages, so malformed input produces no output.
class NoMessages : public zimra::MessageSink {
public:
    void Show(std::string_view, std::string_view, zimra::MessageIcon) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NoMessages messages;
    zimra::CCodecDataFile file;
    // The size is passed because the input may hold zero bytes and has no terminator.
    std::string text(reinterpret_cast<const char*>(data), size);
    if (file.LoadFromText(text, messages, "fuzz.dat")) {
        (void)file.FindVideoCodecRow("DIVX");
        (void)file.FindVideoCodecRow("");
        (void)file.FindAudioFormatRow("0x0055");
        // The indexes run to 399 however many rows were loaded, so with fewer rows the accessors
        // are also asked for ones past the end.
        for (int i = 0; i < 400; ++i) {
            (void)file.VideoRow(i).Column(2);
            (void)file.AudioRow(i).Column(3);
        }
    }
    return 0;
}
