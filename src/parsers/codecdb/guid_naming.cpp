/*
 * Turns a GUID text into a display name by trying sources in a fixed order: the null GUID, the
 * codec data file, the code inside the subtype when asked for, and last the text itself. Each
 * result is cut to the caller's output size. Separate helpers shorten type names and tell which
 * media types need no codec.
 */
#include "parsers/codecdb/guid_naming.h"

#include <algorithm>
#include <cstdio>

#include "core/ascii_text.h"
#include "parsers/codecdb/codec_data_file.h"

namespace zimra {

namespace {

constexpr std::string_view kNullGuidText = "{00000000-0000-0000-0000-000000000000}";
// What a FourCC or format-tag subtype's text reads from its eleventh character on.
constexpr std::string_view kFourccSubtypeTail = "0000-0010-8000-00AA00389B71}";
// In the registry form the brace, eight Data1 digits and first hyphen take positions 0 to 9.
constexpr size_t kTailAt = 10;

// The Data1 digits of a FourCC or format-tag subtype text, or no value when
// the text is not one.
std::optional<uint32_t> CodeOfSubtypeText(std::string_view text) {
    if (text.size() != kTailAt + kFourccSubtypeTail.size() || text[0] != '{' ||
        !EqualsIgnoreCase(text.substr(kTailAt), kFourccSubtypeTail))
        return std::nullopt;
    uint32_t code = 0;
    if (!guid_detail::ReadHex(text, 1, 8, code)) return std::nullopt;
    return code;
}

std::string WithGuidText(std::string name, std::string_view guidText, bool append) {
    if (append) {
        name += ' ';
        name += guidText;
    }
    return name;
}

}  // namespace

GuidName NameGuidText(const CCodecDataFile& codecs, std::string_view guidText, const GuidNameOptions& options) {
    GuidName out;
    const std::string_view text = UpToNul(guidText);

    if (EqualsIgnoreCase(text, kNullGuidText)) {
        out.name = CutToOutput(kAnyTypeName, options.outputSize);
        return out;
    }

    // Row 0 means no match, so a positive index is required; a name from the table wins over the
    // code forms below.
    if (int row = codecs.FindGuidRow(text); row > 0) {
        const CodecRow& r = codecs.GuidRow(row);
        // The array counts from 0: col[2] is column 3, the name, and col[1] is column 2.
        out.name = CutToOutput(WithGuidText(std::string(r.col[2]), text, options.append), options.outputSize);
        out.second = CutToOutput(r.col[1], options.secondSize);
        return out;
    }

    if (options.codeForms) {
        if (std::optional<uint32_t> code = CodeOfSubtypeText(text)) {
            std::string name;
            // Four leading zero digits mean a code below 0x10000, a format tag: "{00000055-..."
            // gives "FmtTag: 0x0055" and four blanks.
            if (text.substr(0, 5) == "{0000") {
                char buf[32] = {};
                std::snprintf(buf, sizeof buf, "FmtTag: 0x%04x    ", static_cast<unsigned>(*code & 0xFFFF));
                name = buf;
            } else {
                // The low byte of Data1 is the first character.
                std::string four;
                // Data1 0x34363248 yields the bytes 48 32 36 34, so "H264".
                for (int i = 0; i < 4; ++i) four += static_cast<char>(*code >> (8 * i));
                // A NUL among the characters ends the name, as it would a C text.
                name = "4cc: " + std::string(UpToNul(four + "    "));
                // This copy keeps all four characters, even a NUL; the name above keeps its letter
                // case.
                std::string upper = four;
                std::transform(upper.begin(), upper.end(), upper.begin(), AsciiUpper);
                out.fourcc = upper;
            }
            out.name = CutToOutput(WithGuidText(std::move(name), text, options.append), options.outputSize);
            return out;
        }
    }

    out.name = CutToOutput(text, options.outputSize);
    return out;
}

GuidName NameGuid(const CCodecDataFile& codecs, const Guid& guid, const GuidNameOptions& options) {
    return NameGuidText(codecs, guid.RegistryText(), options);
}

void StripTypePrefix(std::string& text) {
    for (std::string_view prefix : kTypeNamePrefixes) {
        if (!StartsWithIgnoreCase(text, prefix)) continue;
        text.erase(0, prefix.size());
        // "4cc: xvid" becomes " XVID": the blank after the colon stays.
        if (prefix == "4cc:") std::transform(text.begin(), text.end(), text.begin(), AsciiUpper);
        return;
    }
}

bool IsUncompressedVideoType(const Guid& major, const Guid& sub) {
    // A null major type passes, and the list holds the null subtype, so two null GUIDs count as
    // uncompressed video.
    if (!major.IsNull() && major != kMediaTypeVideo) return false;
    return std::find(kUncompressedVideoSubtypes.begin(), kUncompressedVideoSubtypes.end(), sub) !=
           kUncompressedVideoSubtypes.end();
}

bool IsUncompressedAudioType(const Guid& major, const Guid& sub) {
    return major == kMediaTypeAudio && (sub == kMediaSubtypePcm || sub.IsNull());
}

bool IsUncompressedMediaType(const Guid& major, const Guid& sub) {
    // The major type is compared here first because the video test alone would accept a null one.
    return (major == kMediaTypeAudio && IsUncompressedAudioType(major, sub)) ||
           (major == kMediaTypeVideo && IsUncompressedVideoType(major, sub));
}

}  // namespace zimra
