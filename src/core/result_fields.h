// The named result fields: the exportable findings of one file's analysis.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zimra {

inline constexpr int kResultTokenCount = 81;
inline constexpr int kResultSlotCount = 100;
inline constexpr size_t kResultValueMax = 255;

// The tokens in slot order; the order fixes every field's slot, the order of
// the built-in templates and of the field help.
inline constexpr std::array<std::string_view, kResultTokenCount> kResultTokens = {
    "%FILE_NAME%",
    "%FILE_NAME_WITH_PATH%",
    "%FILE_SIZE%",
    "%CONT_BASETYPE%",
    "%CONT_SUBTYPE%",
    "%CONT_INTERLEAVE_TIME%",
    "%CONT_INTERLEAVE_PRELOAD%",
    "%CONT_INTERLEAVE_ALIGN%",
    "%CONT_TOTAL_BITRATE%",
    "%CONT_BYTES_MISSING%",
    "%CONT_AUDIO_STREAM_COUNT%",
    "%VIDEO_CODEC_TYPE%",
    "%VIDEO_CODEC_NAME%",
    "%VIDEO_CODEC_STATUS%",
    "%VIDEO_DURATION%",
    "%VIDEO_FRAME_COUNT%",
    "%VIDEO_QF%",
    "%VIDEO_SIZE_X%",
    "%VIDEO_SIZE_Y%",
    "%VIDEO_ASPECT_DECIMAL%",
    "%VIDEO_ASPECT_FRAC%",
    "%VIDEO_FPS%",
    "%VIDEO_BITRATE%",
    "%VIDEO_MPEG4%",
    "%VIDEO_MPEG4_BVOP%",
    "%VIDEO_MPEG4_QPEL%",
    "%VIDEO_MPEG4_GMC%",
    "%VIDEO_SAR%",
    "%VIDEO_DAR%",
    "%VIDEO_MPEG2%",
    "%VIDEO_MPEG2_I_L%",
    "%VIDEO_MPEG2_PROG%",
    "%VIDEO_MPEG2_TFF%",
    "%VIDEO_MPEG2_BFF%",
    "%VIDEO_MPEG2_3_2%",
    "%VIDEO_MPEG2_PPF%",
    "%VIDEO_ASPECT_TYPE_PAL%",
    "%VIDEO_ASPECT_TYPE_NTSC%",
    "%VIDEO_ASPECT_SOURCE_MATCH%",
    "%VIDEO_ASPECT_CONVERT_VCD_1%",
    "%VIDEO_ASPECT_CONVERT_VCD_2%",
    "%VIDEO_ASPECT_CONVERT_SVCD_1%",
    "%VIDEO_ASPECT_CONVERT_SVCD_2%",
    "%VIDEO_ASPECT_CONVERT_CVD_1%",
    "%VIDEO_ASPECT_CONVERT_CVD_2%",
    "%VIDEO_ASPECT_CONVERT_DVD_1%",
    "%VIDEO_ASPECT_CONVERT_DVD_2%",
    "%VIDEO_ASPECT_CONVERT_AVI_1%",
    "%VIDEO_ASPECT_CONVERT_AVI_2%",
    "%AUDIO_MPEG_STREAM_ID%",
    "%AUDIO_MPEG_SUBSTREAM_ID%",
    "%AUDIO_CODEC%",
    "%AUDIO_CODEC_STATUS%",
    "%AUDIO_SAMPLE_RATE%",
    "%AUDIO_BITRATE%",
    "%AUDIO_BITRATE_TYPE%",
    "%AUDIO_CHANNEL_COUNT%",
    "%AUDIO_MPEG_STREAM_ID_2%",
    "%AUDIO_MPEG_SUBSTREAM_ID_2%",
    "%AUDIO_CODEC_2%",
    "%AUDIO_CODEC_STATUS_2%",
    "%AUDIO_SAMPLE_RATE_2%",
    "%AUDIO_BITRATE_2%",
    "%AUDIO_BITRATE_TYPE_2%",
    "%AUDIO_CHANNEL_COUNT_2%",
    "%AUDIO_MPEG_STREAM_ID_3%",
    "%AUDIO_MPEG_SUBSTREAM_ID_3%",
    "%AUDIO_CODEC_3%",
    "%AUDIO_CODEC_STATUS_3%",
    "%AUDIO_SAMPLE_RATE_3%",
    "%AUDIO_BITRATE_3%",
    "%AUDIO_BITRATE_TYPE_3%",
    "%AUDIO_CHANNEL_COUNT_3%",
    "%AUDIO_MPEG_STREAM_ID_4%",
    "%AUDIO_MPEG_SUBSTREAM_ID_4%",
    "%AUDIO_CODEC_4%",
    "%AUDIO_CODEC_STATUS_4%",
    "%AUDIO_SAMPLE_RATE_4%",
    "%AUDIO_BITRATE_4%",
    "%AUDIO_BITRATE_TYPE_4%",
    "%AUDIO_CHANNEL_COUNT_4%",
};

class CResultFieldTable {
public:
    CResultFieldTable();

    // Empties every slot.
    void Clear();

    // The slot index of a field (bare name, stream 0 to 3), or none.
    std::optional<int> FieldSlot(std::string_view name, int stream) const;
    // Stores text cut to 255 characters; returns the count stored (0 when the
    // field does not exist).
    size_t SetField(std::string_view name, int stream, std::string_view text);
    // printf-style into the field, cut to 255 characters.
    size_t FormatField(std::string_view name, int stream, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    // The slot whose token begins `text` (letter case ignored), or none.
    std::optional<int> FindByToken(std::string_view text) const;

    // The value of slot i (empty for slots without a token).
    std::string_view Value(int slot) const;
    // The value of a field by bare name and stream (empty when absent).
    std::string_view Get(std::string_view name, int stream = 0) const;

    const std::string& SpreadsheetTemplate() const { return spreadsheet_; }
    const std::string& NfoTemplate() const { return nfo_; }

private:
    std::array<std::string, kResultSlotCount> slots_;
    std::string spreadsheet_;
    std::string nfo_;
};

// A field's bare name: the token without its percent signs.
inline std::string_view TokenName(std::string_view token) { return token.substr(1, token.size() - 2); }

}  // namespace zimra
