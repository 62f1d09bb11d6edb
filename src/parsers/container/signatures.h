// Container identification by byte signature, and the names of container types.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "parsers/container/container_probes.h"

namespace zimra {

class CMediaFileReader;

// Container type ids that the analysis acts on.
enum ContainerType : int {
    kContainerUnknown = 0,
    kContainerEmpty = 1,
    kContainerAvi = 2,
    kContainerWave = 3,
    kContainerCdxa = 5,
    kContainerAc3 = 10,
    kContainerDts = 11,
    kContainerAacAdts = 12,
    kContainerAacAdif = 13,
    kContainerMpeg = 16,
    kContainerMatroska = 42,
    kContainerMpegTs = 44,
    kContainerWebm = 45,
};

struct SignatureRow {
    std::string_view pattern;  // '?' matches any byte; empty for name-only rows
    int offset;
    int length;  // 0: the row never matches
    std::string_view description;
    std::string_view mimeType;
    int typeId;
    // For kinds that no fixed bytes tell: a test of the head that must also
    // accept it (a row with a test and no pattern is decided by the test).
    bool (*probe)(std::span<const uint8_t> head) = nullptr;
};

using namespace std::string_view_literals;

// Tested in this order; the first match wins, and a type id is named by the
// first row that carries it.
inline constexpr std::array<SignatureRow, 56> kSignatureRows = {{
    {"RIFF????AVI ", 0, 12, "AVI(.AVI)", "video/x-msvideo", 2},
    {"RIFF????WAVE", 0, 12, "WAVE(.WAV)", "audio/wav", 3},
    {"RIFF????RMID", 0, 12, "RIFF wrapped MIDI", "audio/midi", 4},
    {"RIFF????CDXA", 0, 12, "CDXA wrapper", "n.a.", 5},
    {"RIFF", 0, 4, "RIFF format file, type unknown", "n.a.", 6},
    {"\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C"sv, 0, 16, "ASF (.WMA/.WMV)", "video/x-ms-asf",
     7},
    {"\xFF\xFD", 0, 2, "MPEG1/MPEG2 (.MP2/.MPA)", "audio/mpeg", 8},
    {"moov", 4, 4, "Quicktime (.MOV/QT)", "video/quicktime", 14},
    {"mdat", 4, 4, "Quicktime (.MOV/QT)", "video/quicktime", 14},
    {"free", 4, 4, "Quicktime (.MOV/QT)", "video/quicktime", 14},
    {"pnot", 4, 4, "QT w/ image preview (.MOV)", "video/quicktime", 15},
    {"\x00\x00\x01\xBA"sv, 0, 4, "MPEG (.MPG/.MPEG/.VOB)", "video/mpeg", 16},
    {"\x00\x00\x01\xB3"sv, 0, 4, "MPEG (.MPG/.MPEG/.VOB)", "video/mpeg", 16},
    {".RMF", 0, 4, "RealMedia (.RM)", "application/vnd.rn-realmedia", 17},
    {"FWS", 0, 3, "Shockwave/Flash (.SWF)", "application/x-shockwave-flash", 18},
    {"MZ", 0, 2, "Executable (.EXE)", "application/OCTET-STREAM", 19},
    {"Rar!", 0, 4, "RAR file (.RAR)", "application/x-rar-compressed", 20},
    {"\x50\x4B\x03\x04", 0, 4, "ZIP file (.ZIP)", "application/zip", 21},
    {"http://", 0, 7, "URL link (text)", "n.a.", 22},
    {"OggS", 0, 4, "Ogg Media", "application/x-ogg", 23},
    {"Vivo", 13, 4, "Vivo(.VIV)", "video/vnd.vivo", 24},
    {"MThd", 0, 4, "MIDI (.MID)", "audio/midi", 25},
    {"FORM????AIFF", 0, 12, "AIFF audio (.AIF)", "audio/x-aiff", 43},
    {"FORM????AIFC", 0, 12, "AIFF-C audio (.AIF)", "audio/x-aiff", 26},
    {".snd", 0, 4, "NeXT/SUN audio (.AU/.SND)", "audio/basic", 27},
    {"CD001", 37657, 5, "ISO9660 CD-ROM image (.ISO/.BIN)", "n.a.", 28},
    {"\x4D\x50\x2B\x07", 0, 4, "MPC Audio (.MPC)", "audio/x-musepack", 29},
    {"TWIN", 0, 4, "TwinVQ (.VQF)", "audio/x-twinvq", 30},
    {"<asx", 0, 4, "ASX (link only, no media)", "video/x-ms-asf", 31},
    {"<ASX", 0, 4, "ASX (link only, no media)", "video/x-ms-asf", 31},
    {"\x89\x50\x4E\x47\x0D\x0A\x1A\x0A", 0, 8, "PNG image (.PNG)", "image/png", 32},
    {"GIF87a", 0, 6, "GIF image (.GIF)", "image/gif", 33},
    {"GIF89a", 0, 6, "GIF image (.GIF)", "image/gif", 33},
    {"\xFF\xD8\xFF", 0, 3, "JPEG image (.JPG/JPEG/JPE)", "image/jpeg", 34},
    {"DVDVIDEO-VMG", 0, 12, "DVD VMGI file(VIDEO_TS.IFO/.BUP)", "n.a.", 35},
    {"DVDVIDEO-VTS", 0, 12, "DVD VTSI file(VTS_XX_O.IFO/.BUP)", "n.a.", 36},
    {"FWS6", 0, 4, "Shockwave/Flash 6 (.SWF)", "application/x-shockwave-flash", 37},
    {"CWS6", 0, 4, "Shockwave/Flash 6 (.SWF)", "application/x-shockwave-flash", 37},
    {"FWS", 0, 3, "Shockwave/Flash (.SWF)", "application/x-shockwave-flash", 37},
    {"CWS", 0, 3, "Shockwave/Flash (.SWF)", "application/x-shockwave-flash", 37},
    {"ftyp3g2a", 4, 8, "3GPP2 Media (.3G2)", "video/3gpp2", 39},
    {"ftyp3g?5", 4, 8, "3GPP Media (.3GP) [MP4 compat.]", "video/mp4", 40},
    {"ftyp3g?6", 4, 8, "3GPP Media (.3GP) [MP4 compat.]", "video/mp4", 40},
    {"ftyp3g", 4, 6, "3GPP Media (.3GP)", "video/3gpp", 38},
    {"ftypmp41", 4, 8, "MP4 v1 (.MP4)[ISO 14496-1:2001]", "video/mp4", 40},
    {"ftypmp42", 4, 8, "MP4 v2 (.MP4)[ISO 14496-14:2002/3]", "video/mp4", 40},
    {"ftypisom", 4, 8, "ISO MP4 (.MP4)(3ivx/Nero/QT etc.)", "video/mp4", 40},
    {"\x1A\x45\xDF\xA3", 0, 4, "Matroska media file (.MKV)", "video/x-matroska", 42, IsMatroskaDocument},
    {"W?u6", 4, 4, "iTunes audiobook ??", "n.a.", 41},
    {"ADIF", 0, 4, "Elementary AAC Audio, ADIF hdr", "n.a.", 13},
    {"\x1A\x45\xDF\xA3", 0, 4, "WebM media file (.WEBM)", "video/webm", 45, IsWebmDocument},
    {"", 0, 0, "MPEG-2 Transport Stream (.TS/.M2TS)", "video/MP2T", 44, IsTransportStream},
    {"", 0, 0, "Elementary AAC Audio, ADTS hdrs", "n.a.", 12},
    {"", 0, 0, "Elementary AC3 Audio", "n.a.", 10},
    {"", 0, 0, "Elementary DTS Audio", "n.a.", 11},
    {"", 0, 0, "Unknown", "Unknown", 0},
}};

// Size of a leading ID3v2 tag (header included), or 0 when the data does not begin with one.
uint64_t Id3v2TagSize(std::span<const uint8_t> head);

// Skips a leading ID3v2 tag in the reader, then gives the first matching row.
const SignatureRow* IdentifyContainer(CMediaFileReader& reader);
// The first row matching the head, without skipping anything.
const SignatureRow* MatchSignature(std::span<const uint8_t> head);
// The first row with the type id.
const SignatureRow* RowForType(int typeId);

}  // namespace zimra
