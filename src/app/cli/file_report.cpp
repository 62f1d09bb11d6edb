/*
 * Turns one captured FileReport into output, either as readable text or as one JSON object. Both
 * writers only read the report, so everything they print must have been captured beforehand. The
 * text form passes captured text through ConsoleText, which makes control characters visible, and
 * leaves out empty panes and boxes. The JSON form hands strings to the JsonWriter unchanged and
 * keeps empty values, so an opened file has the same basic keys each time. Chains and the render
 * test appear in either form only when the report holds them.
 */
#include "app/cli/file_report.h"

#include <cstdio>

#include "app/cli/json_writer.h"
#include "core/text_encoding.h"
#include "presentation/aspect_presentation.h"

namespace zimra {

namespace {

// Indexed by pane number, so the order must follow the panes. A missing entry would still compile
// and give an empty title, while a surplus one would not compile.
constexpr std::array<std::string_view, kPaneCount> kPaneTitles = {"Container", "Tags", "Render"};
// Indexed by the numeric value of Box. The three audio titles stand last because the text report
// stops its box loop at Box::Audio and lists audio per stream instead.
constexpr std::array<std::string_view, kBoxCount> kBoxTitles = {
    "File name",   "File size",         "Codec type", "Codec name", "Codec status",
    "Play time",   "Frame size",        "Frame rate", "Bit rate",   "SAR",
    "DAR",         "Quality factor",    "Resize",     "Crop",       "Audio",
    "Audio codec", "Audio codec status"};

// The word is part of the JSON output. A tone other than Good or Bad reads as "normal".
std::string_view ToneName(Tone tone) {
    switch (tone) {
    case Tone::Good: return "good";
    case Tone::Bad: return "bad";
    default: return "normal";
    }
}

// A one-character margin mark for a line's tone.
char ToneMark(Tone tone) {
    // Plain lines get a space rather than nothing, so marked and unmarked lines start their text
    // in the same column.
    switch (tone) {
    case Tone::Good: return '+';
    case Tone::Bad: return '!';
    default: return ' ';
    }
}

// Shared by the audio selector and the conversion targets in both output forms, so the words agree
// everywhere. A state that is neither Available nor Selected reads as "disabled".
std::string_view ButtonName(ButtonState state) {
    switch (state) {
    case ButtonState::Available: return "available";
    case ButtonState::Selected: return "selected";
    default: return "disabled";
    }
}

// A result field's value by bare name (stream 0).
std::string_view FieldValue(const FileReport& r, std::string_view name) {
    // A linear search over the token names; the index found is also the index into the report's
    // fields. The result is a view, not a copy, so use it while the report is alive. An unknown
    // name gives an empty view, just like a field without text.
    for (size_t i = 0; i < kResultTokens.size(); ++i)
        if (TokenName(kResultTokens[i]) == name) return r.fields[i];
    return {};
}

// The bytes of a path in hexadecimal, two lower-case digits each.
std::string HexBytes(std::string_view bytes) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // The cast comes before the shift because char may be signed: byte 0xE9 would be negative
        // and index outside the digits. As unsigned it gives 14 and 9, hence "e9".
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0x0F];
    }
    return hex;
}

std::string ColorText(const Rgb& c) {
    // Exactly "#", six digits and the terminating null. The masks below hold each channel to two
    // digits, so the text always fits: 255, 128, 0 gives "#ff8000".
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r & 0xFF, c.g & 0xFF, c.b & 0xFF);
    return buf;
}

// The conversion section: the target buttons, and each target's resize and
// pad/trim texts (empty when the source does not qualify).
// Report lines as a JSON array of {"text", "tone"} objects.
void WriteJsonLines(JsonWriter& w, const std::vector<ReportLine>& lines) {
    // Writes only the array, so the caller must have written its key first. No lines give an empty
    // array.
    w.BeginArray();
    for (const ReportLine& line : lines) {
        w.BeginObject();
        w.Key("text");
        w.String(line.text);
        w.Key("tone");
        w.String(ToneName(line.tone));
        w.EndObject();
    }
    w.EndArray();
}

// Writes two members into the object the caller has open: the button states under the target names
// as they stand, then the resize and crop texts under the lower-cased names.
void WriteJsonConversion(JsonWriter& w, const FileReport& r) {
    w.Key("target_buttons");
    w.BeginObject();
    for (size_t i = 0; i < kConversionTargets.size(); ++i) {
        w.Key(kConversionTargets[i].name);
        w.String(ButtonName(r.shown.targetButtonStates[i]));
    }
    w.EndObject();
    w.Key("aspect");
    w.BeginObject();
    for (const ConversionTarget& t : kConversionTargets) {
        std::string key(t.name);
        // Shifts each character by the distance from 'A' to 'a', which is right only for names
        // made of the letters A to Z; a digit or a hyphen would become another character.
        for (char& c : key) c = static_cast<char>(c - 'A' + 'a');
        w.Key(key);
        w.BeginObject();
        w.Key("resize");
        w.String(FieldValue(r, t.resizeField));
        w.Key("crop");
        w.String(FieldValue(r, t.cropField));
        w.EndObject();
    }
    w.EndObject();
}

// "Video chain 1:" and the chain's lines, indented; "Video chains: none".
void WriteChainsText(std::ostream& out, const std::string& what, const std::vector<std::string>& chains) {
    if (chains.empty()) out << what << " chains: none\n";
    for (size_t i = 0; i < chains.size(); ++i) {
        out << what << " chain " << (i + 1) << ":\n";
        size_t start = 0;
        const std::string& text = chains[i];
        // The <= lets an empty text still print one line, and a text ending in a line break print
        // a last empty one. For "a\nb" (size 3), start runs 0, 2, 4, which prints two lines and
        // stops.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            out << "  " << ConsoleText(text.substr(start, end - start)) << "\n";
            start = end + 1;
        }
    }
}

void WriteJsonChains(JsonWriter& w, const ProposedChains& chains) {
    // Each chain stays one string with its line breaks inside. Video is a flat array, while audio
    // has one inner array per stream, so a stream without chains keeps its place as an empty
    // array.
    auto list = [&](const std::vector<std::string>& texts) {
        w.BeginArray();
        for (const std::string& t : texts) w.String(t);
        w.EndArray();
    };
    w.Key("chains");
    w.BeginObject();
    w.Key("video");
    list(chains.video);
    w.Key("audio");
    w.BeginArray();
    for (const std::vector<std::string>& stream : chains.audio) list(stream);
    w.EndArray();
    w.EndObject();
}

void WriteJsonRenderTest(JsonWriter& w, const RenderTestReport& t) {
    w.Key("render_test");
    w.BeginObject();
    w.Key("test");
    w.String(t.test);
    w.Key("lines");
    WriteJsonLines(w, t.lines);
    w.Key("frames");
    w.Int(static_cast<long long>(t.frames));
    w.Key("ok");
    w.Bool(t.ok);
    w.EndObject();
}

}  // namespace

// Works on the text DisplayText gives, not on the raw bytes. Line breaks are escaped too, so
// callers must split text into lines before calling, as WriteChainsText does. Backslashes already
// in the text stay as they are, so the result is for reading and cannot be turned back reliably.
std::string ConsoleText(std::string_view bytes) {
    std::string text = DisplayText(bytes);
    auto isControl = [&](size_t i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A tab moves to the next column and no further; the tag lines use it.
        if (c == '\t') return false;
        if (c < 0x20 || c == 0x7F) return true;
        // U+0080 to U+009F, the C1 controls, in UTF-8.
        return c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    };
    size_t i = 0;
    while (i < text.size() && !isControl(i)) ++i;
    // Text without control characters, the usual case, returns here without a second string being
    // built.
    if (i == text.size()) return text;
    std::string out(text, 0, i);
    for (; i < text.size(); ++i) {
        if (!isControl(i)) {
            out += text[i];
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char escape[8];
        if (c == '\n') std::snprintf(escape, sizeof escape, "\\n");
        else if (c == '\r') std::snprintf(escape, sizeof escape, "\\r");
        else if (c == 0xC2) std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(text[++i]));
        else std::snprintf(escape, sizeof escape, "\\x%02x", c);
        out += escape;
    }
    return out;
}

// Expects the report of an opened file: it does not look at r.opened or r.error, and
// RunConsoleProgram calls it only for opened files.
void WriteConsoleReport(std::ostream& out, const FileReport& r) {
    const RecordingSink& s = r.shown;
    out << "== " << ConsoleText(r.path) << "\n";
    out << ConsoleText(s.title) << "\n";
    for (int p = 0; p < kPaneCount; ++p) {
        const auto& lines = s.panes[static_cast<size_t>(p)];
        if (lines.empty()) continue;
        out << "\n" << kPaneTitles[static_cast<size_t>(p)] << ":\n";
        for (const ReportLine& line : lines) out << ToneMark(line.tone) << ' ' << ConsoleText(line.text) << "\n";
    }
    out << "\n";
    for (int b = 0; b < kBoxCount; ++b) {
        // The audio boxes are listed per stream below.
        if (b >= static_cast<int>(Box::Audio)) break;
        const std::string& text = s.boxes[static_cast<size_t>(b)];
        if (text.empty()) continue;
        out << kBoxTitles[static_cast<size_t>(b)] << ": " << ConsoleText(text) << "\n";
    }
    for (size_t k = 0; k < r.audioStreams.size(); ++k) {
        const AudioStreamView& a = r.audioStreams[k];
        out << "Audio " << (k + 1) << ": " << ConsoleText(a.audio) << "\n";
        if (!a.codec.empty()) out << "  Codec: " << ConsoleText(a.codec) << "\n";
        if (!a.status.empty()) out << "  Status: " << ConsoleText(a.status) << "\n";
    }
    // Absent chains print nothing, whereas chains that were searched for without a result print
    // "none".
    if (r.chains) {
        WriteChainsText(out, "Video", r.chains->video);
        for (size_t k = 0; k < r.chains->audio.size(); ++k)
            WriteChainsText(out, "Audio " + std::to_string(k + 1), r.chains->audio[k]);
    }
    if (r.renderTest) {
        const RenderTestReport& t = *r.renderTest;
        out << "Render test (" << t.test << "):\n";
        for (const ReportLine& line : t.lines) out << ToneMark(line.tone) << ' ' << ConsoleText(line.text) << "\n";
        // The same counter holds buffers for the test named "audio" and frames for the others, so
        // only the label changes.
        out << (t.test == "audio" ? "Audio buffers rendered: " : "Frames rendered: ") << t.frames << "\n";
        out << "Rendered: " << (t.ok ? "yes" : "no") << "\n";
    }
    // Lamps, selector and targets print in full, whatever their state. A lamp value that is
    // neither lit nor unlit shows as "[-]"; the JSON report gives the number itself.
    out << "Lamps:";
    for (int l = 0; l < kLampCount; ++l) {
        int state = s.lamps[static_cast<size_t>(l)];
        out << ' ' << kLampLabels[static_cast<size_t>(l)]
            << (state == kLampLit     ? "[on]"
                : state == kLampUnlit ? "[off]"
                                      : "[-]");
    }
    out << "\nAudio selector:";
    for (int k = 0; k < kAudioButtonCount; ++k)
        out << ' ' << (k + 1) << '=' << ButtonName(s.audioButtons[static_cast<size_t>(k)]);
    out << "\nTargets:";
    for (size_t i = 0; i < kConversionTargets.size(); ++i)
        out << ' ' << kConversionTargets[i].name << '=' << ButtonName(s.targetButtonStates[i]);
    out << "\n\n";
}

// Writes one complete object per call; the enclosing array belongs to the caller, which can so add
// files one at a time.
void WriteJsonReport(JsonWriter& w, const FileReport& r) {
    {
        const RecordingSink& s = r.shown;
        w.BeginObject();
        w.Key("path");
        w.String(r.path);
        // A name that is not UTF-8 reads as Windows-1252 in "path"; its exact
        // bytes go beside it.
        if (!IsValidUtf8(r.path)) {
            w.Key("path_bytes");
            w.String(HexBytes(r.path));
        }
        w.Key("opened");
        w.Bool(r.opened);
        if (!r.opened) {
            w.Key("error");
            w.String(r.error);
            // The early return must close the object itself, or the next report would land inside
            // this one.
            w.EndObject();
            return;
        }
        w.Key("title");
        w.String(s.title);
        w.Key("fields");
        w.BeginObject();
        for (size_t i = 0; i < kResultTokens.size(); ++i) {
            w.Key(TokenName(kResultTokens[i]));
            w.String(r.fields[i]);
        }
        w.EndObject();
        // Same order as kPaneTitles, since both are indexed by pane number.
        constexpr std::array<std::string_view, kPaneCount> kPaneKeys = {"container", "tags", "render"};
        for (int p = 0; p < kPaneCount; ++p) {
            w.Key(kPaneKeys[static_cast<size_t>(p)]);
            WriteJsonLines(w, s.panes[static_cast<size_t>(p)]);
        }
        w.Key("boxes");
        w.BeginObject();
        // Unlike the text report, this includes the audio boxes. They hold the first stream,
        // because CaptureOpened shows that one last; the other streams appear only under
        // "audio_streams".
        for (int b = 0; b < kBoxCount; ++b) {
            w.Key(kBoxKeys[static_cast<size_t>(b)]);
            w.String(s.boxes[static_cast<size_t>(b)]);
        }
        w.EndObject();
        w.Key("box_backgrounds");
        w.BeginObject();
        for (int b = 0; b < kBoxCount; ++b) {
            // A box without a background colour of its own gets no key here, so readers must
            // expect missing keys.
            if (!s.boxBackgrounds[static_cast<size_t>(b)]) continue;
            w.Key(kBoxKeys[static_cast<size_t>(b)]);
            w.String(ColorText(*s.boxBackgrounds[static_cast<size_t>(b)]));
        }
        w.EndObject();
        w.Key("lamps");
        w.BeginObject();
        for (int l = 0; l < kLampCount; ++l) {
            w.Key(kLampLabels[static_cast<size_t>(l)]);
            w.Int(s.lamps[static_cast<size_t>(l)]);
        }
        w.EndObject();
        w.Key("audio_selector");
        w.BeginArray();
        for (ButtonState b : s.audioButtons) w.String(ButtonName(b));
        w.EndArray();
        WriteJsonConversion(w, r);
        w.Key("audio_streams");
        w.BeginArray();
        for (const AudioStreamView& a : r.audioStreams) {
            w.BeginObject();
            w.Key("audio");
            w.String(a.audio);
            w.Key("audio_codec");
            w.String(a.codec);
            w.Key("audio_codec_status");
            w.String(a.status);
            w.EndObject();
        }
        w.EndArray();
        if (r.chains) WriteJsonChains(w, *r.chains);
        if (r.renderTest) WriteJsonRenderTest(w, *r.renderTest);
        w.EndObject();
    }
}

}  // namespace zimra
