// One installed codec or filter as the inventory holds it, and its kinds.
// Texts keep at most their field size less one byte (cut between UTF-8
// characters); an unwritten text is empty and an unwritten number 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "parsers/codecdb/media_type.h"

namespace zimra {

// CodecKind.
inline constexpr int kKindEmpty = 0;
inline constexpr int kKindAcm = 1;
inline constexpr int kKindVfw = 2;
inline constexpr int kKindDirectShow = 3;
inline constexpr int kKindDmo = 4;
inline constexpr int kKindVfwWrapper = 5;
inline constexpr int kKindRenderer = 6;

// The short name of a kind ("-", "ACM", "VFW", "DSH", "DMO", " ¤ ", "REND"),
// as the lists' "Type" column shows it; "-" for a kind outside the table.
std::string_view KindName(int kind);

inline constexpr size_t kMaxRecordPins = 6;
inline constexpr size_t kMaxPinTypes = 16;
inline constexpr int kInventoryCapacity = 400;

// Field sizes, terminator included.
inline constexpr size_t kIndexTextSize = 11;
inline constexpr size_t kFormatTextSize = 128;
inline constexpr size_t kNameTextSize = 128;
inline constexpr size_t kPathTextSize = 260;
inline constexpr size_t kDriverTextSize = 128;
inline constexpr size_t kIdTextSize = 128;
inline constexpr size_t kProblemTextSize = 388;
inline constexpr size_t kClsidTextSize = 128;
inline constexpr size_t kMeritTextSize = 11;
inline constexpr size_t kVersionTextSize = 128;
inline constexpr size_t kAcmAliasSize = 128;

// `text` cut to a field of `size` bytes with its terminator, never inside a
// UTF-8 character.
std::string CutToField(std::string_view text, size_t size);

struct PinTypes {
    int bOutput = 0;
    int nTypes = 0;  // at most kMaxPinTypes
    std::array<MediaTypePair, kMaxPinTypes> types{};
};

struct VersionStrings {
    std::string CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright, OriginalFileName, ProductName,
        ProductVersion, Comments, LegalTrademarks, PrivateBuild, SpecialBuild;
};

// What the system reads of the ACM driver and format tag details.
struct AcmDriverText {
    uint32_t cFormatTags = 0;
    std::string szLongName;
};
struct AcmFormatTagText {
    uint32_t dwFormatTag = 0;
    std::string szFormatTag;
};

struct CodecRecord {
    int nIndex = 0;
    std::string szIndex;
    int nKind = kKindEmpty;
    std::string szFormat;
    std::string szName;
    std::string szPath;
    std::string szDriverText;
    std::string szId;
    int nProblem = 0;
    std::string szProblem;
    std::string szFriendlyName;
    std::string szClsid;
    Guid clsid;
    // The FilterData block: merit, merit text, pins.
    uint32_t dwMerit = 0;
    std::string szMerit;
    int nPins = 0;  // at most kMaxRecordPins
    std::array<PinTypes, kMaxRecordPins> pins{};
    std::string szVfwName;
    std::string szVfwDescription;
    VersionStrings version;
    AcmDriverText acmDriver;
    AcmFormatTagText acmFormatTag;
    int nAcmPriority = 0;
    int bAcmDisabled = 0;
    std::string szAcmAlias;
    // The chain search's scratch state.
    int bIterInputs = 0, bIterOutputs = 0, nIterPin = 0, nIterType = 0;
    int nOnChain = 0;
    std::array<char, kInventoryCapacity> bFailedAfter{};
    // Cached classification.
    int bSplitter = 0, bSplitterKnown = 0;
    int bDecoder = 0, bEncoder = 0, bDecoderKnown = 0;
};

// A merit as the lists show it: "0x%08x".
std::string MeritText(uint32_t merit);

// Clears the FilterData block (merit, merit text, pins).
void ClearFilterDataBlock(CodecRecord& record);

}  // namespace zimra
