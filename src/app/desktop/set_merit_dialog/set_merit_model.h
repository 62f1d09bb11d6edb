// The "Set Merit" dialog's rules: the scale of 33 positions (0 to 32, page
// 8) of 0x80000 each, the "New" field and the trackbar that follow each
// other, the marker of the current merit, and what OK takes.
//
// "New" shows the merit exactly, also above the scale's top; only the thumb
// is clamped to the scale. A typed text stays as typed (a position out of
// the scale clamps the thumb, with a beep); every thumb position writes its
// merit into "New". OK takes a text of 1 to 8 hexadecimal digits with an
// optional 0x, nothing else.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zimra {

inline constexpr int kMeritPositions = 32;  // the top position
inline constexpr int kMeritPage = 8;
inline constexpr uint32_t kMeritPerPosition = 0x80000;
inline constexpr uint32_t kMeritScaleTop = 0x1000000;

struct MeritLabel {
    uint32_t merit;
    std::string_view text;
};
// The scale's labels, top to bottom.
inline constexpr std::array<MeritLabel, 9> kMeritLabels = {{
    {0x1000000, "0x1000000"},
    {0xE00000, "0xE00000"},
    {0xC00000, "0xC00000"},
    {0xA00000, "0xA00000"},
    {0x800000, "0x800000  MERIT_PREFERRED"},
    {0x600000, "0x600000  MERIT_NORMAL"},
    {0x400000, "0x400000  MERIT_UNLIKELY"},
    {0x200000, "0x200000  MERIT_DO_NOT_USE"},
    {0x000000, "0x000000  MERIT_SUCKS"},
}};

// A merit as "New" and "Previous" show it: "0x%06x".
std::string MeritFieldText(uint32_t merit);

struct ThumbPlace {
    int position = 0;
    bool clamped = false;  // the value lies beyond the scale: beep
};
// Where the thumb goes for a merit (ParseHexText's value of "New").
ThumbPlace ThumbForMerit(uint32_t merit);
// What a thumb position writes into "New".
std::string TextForThumb(int position);

// Keys "New" takes: control characters, digits, a to f and x in either case.
bool MeritKeyAllowed(char c);

// The current merit's marker: its height on the scale from the bottom (0)
// to the top label (1), or none when the merit is above the top (the second
// marker, at the top, shows then).
std::optional<double> MarkerHeight(uint32_t merit);

// What OK takes from "New"; none keeps the dialog open (with a beep).
std::optional<uint32_t> MeritOnOk(std::string_view text);

}  // namespace zimra
