/*
 * Checks how a codec status is decided and how it is shown as text, background colour and field.
 * For video the two steps are separate calls that meet in nVideoCodecStatus, while
 * DecideAudioCodecStatus does both for one stream number. FixedChainSearch stands in for the
 * installed codec inventory: it gives preset answers and counts the questions, so the tests can
 * also tell when the inventory was left alone.
 */
#include "presentation/codec_status.h"

#include <gtest/gtest.h>

#include "parsers/container/signatures.h"
#include "presentation_fixture.h"

namespace zimra {
namespace {

using test::FixedChainSearch;
using test::PresentationFixture;

// Green goes with a file that needs nothing more, red with a missing codec and yellow with a
// status that could not be determined.
constexpr Rgb kYellow{255, 255, 192}, kGreen{224, 255, 224}, kRed{255, 192, 192};

// Only the vendor column varies, so a different status for two of these rows comes from that
// column and not from the YUY2 code they share.
CodecRow RowWithVendor(std::string_view vendor) {
    CodecRow row;
    row.col = {"YUY2", "YUV 4:2:2 packed", vendor, ""};
    return row;
}

TEST(VideoCodecStatus, Decisions) {
    const CodecRow raw = RowWithVendor("*Uncompressed");
    const CodecRow compressed = RowWithVendor("Example Video Works");
    const CodecRow unknown = RowWithVendor("<unknown>");
    // kNone leaves the fixture without a search object. kNotLoaded supplies one whose loading did
    // not complete, which must give the same status as having none. kFound and kMissing are
    // complete inventories with and without a matching chain.
    enum Chains { kNone, kFound, kMissing, kNotLoaded };
    // The rows fix the order of the decisions. An uncompressed AVI row wins even with checks off
    // or an incomplete inventory, then the setting is consulted, then whether an inventory is
    // loaded, and only then is it searched. MPEG passes no row, so it starts at the setting. WAVE
    // stays undecided even with an uncompressed row and a chain that would be found.
    const struct {
        const char* what;
        int container;
        const CodecRow* row;
        int useCodecInfo;
        Chains chains;
        int status;
    } cases[] = {
        {"MPEG, checks off", kContainerMpeg, nullptr, 0, kFound, kCodecStatusDisabled},
        {"MPEG, no inventory", kContainerMpeg, nullptr, 1, kNone, kCodecStatusNotChecked},
        {"MPEG, a load that did not end", kContainerMpeg, nullptr, 1, kNotLoaded, kCodecStatusNotChecked},
        {"AVI raw, a load that did not end", kContainerAvi, &raw, 1, kNotLoaded, kCodecStatusNotRequired},
        {"MPEG, chain found", kContainerMpeg, nullptr, 1, kFound, kCodecStatusInstalled},
        {"MPEG, no chain", kContainerMpeg, nullptr, 1, kMissing, kCodecStatusNotInstalled},
        {"AVI raw, checks off", kContainerAvi, &raw, 0, kNone, kCodecStatusNotRequired},
        {"AVI raw, checks on", kContainerAvi, &raw, 1, kMissing, kCodecStatusNotRequired},
        {"AVI compressed, checks off", kContainerAvi, &compressed, 0, kFound, kCodecStatusDisabled},
        {"AVI compressed, chain found", kContainerAvi, &compressed, 1, kFound, kCodecStatusInstalled},
        {"AVI unknown codec, no chain", kContainerAvi, &unknown, 1, kMissing, kCodecStatusNotInstalled},
        {"WAVE", kContainerWave, &raw, 1, kFound, kCodecStatusUndecided},
    };
    for (const auto& c : cases) {
        PresentationFixture f;
        FixedChainSearch search;
        search.video = c.chains == kFound;
        search.loaded = c.chains != kNotLoaded;
        if (c.chains != kNone) f.chains = &search;
        f.settings.UseCodecInfo = c.useCodecInfo;
        f.state.container.nContainerType = c.container;
        PresentationContext ctx = f.Context();
        DecideVideoCodecStatus(ctx, c.row);
        EXPECT_EQ(f.state.nVideoCodecStatus, c.status) << c.what;
        // Installed and not installed are the two answers that need a search. Every other status
        // has to be reached without one, which the counter proves.
        if (c.status != kCodecStatusInstalled && c.status != kCodecStatusNotInstalled) {
            EXPECT_EQ(search.videoAsked, 0) << c.what;
        }
    }
}

// The status is stored directly, so this covers the display step alone. Value 6 has no text of its
// own and must be shown like the undecided status: empty, with no background colour.
TEST(VideoCodecStatus, ShownWithTheExportedTexts) {
    const struct {
        int status;
        const char* text;
        std::optional<Rgb> color;
    } cases[] = {
        {kCodecStatusDisabled, "n.a. (disabled in Zimra settings)", kYellow},
        {kCodecStatusNotRequired, "No Codec Required", kGreen},
        {kCodecStatusNotInstalled, "Codec(s) are NOT Installed", kRed},
        {kCodecStatusInstalled, "Codec(s) are Installed", kGreen},
        {kCodecStatusNotChecked, "n.a. (codec info not loaded)", kYellow},
        {kCodecStatusUndecided, "", std::nullopt},
        {6, "", std::nullopt},
    };
    for (const auto& c : cases) {
        PresentationFixture f;
        // The box starts with old text and a red background, so a status without text has to clear
        // both; leaving the box untouched would fail.
        f.sink.SetBox(Box::CodecStatus, "stale");
        f.sink.SetBoxBackground(Box::CodecStatus, kRed);
        f.state.nVideoCodecStatus = c.status;
        PresentationContext ctx = f.Context();
        ShowVideoCodecStatus(ctx);
        EXPECT_EQ(f.BoxText(Box::CodecStatus), c.text) << c.status;
        EXPECT_EQ(f.sink.BoxBackground(Box::CodecStatus), c.color) << c.status;
        EXPECT_EQ(f.Field("VIDEO_CODEC_STATUS"), c.text) << c.status;
    }
}

// The box and the field carry different wordings of one status, such as "Codec(s) Installed"
// against "Codec(s) are Installed", so each row lists both. Tag 1 needs no codec whatever the
// setting or inventory, while a tag of 0 is treated like one that has to be looked up.
TEST(AudioCodecStatus, DecidedAndShownPerStream) {
    enum Chains { kNone, kFound, kMissing, kNotLoaded };
    const struct {
        const char* what;
        uint16_t tag;
        int useCodecInfo;
        Chains chains;
        int status;
        const char* box;
        const char* field;
        Rgb color;
    } cases[] = {
        {"PCM", 1, 1, kMissing, kCodecStatusNotRequired, "No Codec Required", "No Codec Required", kGreen},
        {"PCM, checks off", 1, 0, kNone, kCodecStatusNotRequired, "No Codec Required", "No Codec Required", kGreen},
        {"MP3, checks off", 0x55, 0, kFound, kCodecStatusDisabled, "(disabled in settings)",
         "n.a. (disabled in Zimra settings)", kYellow},
        {"MP3, chain found", 0x55, 1, kFound, kCodecStatusInstalled, "Codec(s) Installed", "Codec(s) are Installed",
         kGreen},
        {"MP3, no chain", 0x55, 1, kMissing, kCodecStatusNotInstalled, "Codec NOT Installed",
         "Codec(s) are NOT Installed", kRed},
        {"no tag, no inventory", 0, 1, kNone, kCodecStatusNotChecked, "(codec info not loaded)",
         "n.a. (codec info not loaded)", kYellow},
        {"MP3, a load that did not end", 0x55, 1, kNotLoaded, kCodecStatusNotChecked, "(codec info not loaded)",
         "n.a. (codec info not loaded)", kYellow},
        {"PCM, a load that did not end", 1, 1, kNotLoaded, kCodecStatusNotRequired, "No Codec Required",
         "No Codec Required", kGreen},
    };
    for (const auto& c : cases) {
        // Eight rows times four stream numbers, each with a new fixture, so the check that the
        // other three fields stay empty is not disturbed by earlier rounds.
        for (int k = 0; k < 4; ++k) {
            PresentationFixture f;
            FixedChainSearch search;
            search.audio = c.chains == kFound;
            search.loaded = c.chains != kNotLoaded;
            if (c.chains != kNone) f.chains = &search;
            f.settings.UseCodecInfo = c.useCodecInfo;
            // The stream is passed directly and never added to the fixture; k alone selects the
            // field that is written.
            MediaStream stream;
            stream.Audio[kAudioAvi].wFormatTag = c.tag;
            PresentationContext ctx = f.Context();
            DecideAudioCodecStatus(ctx, stream, k);
            EXPECT_EQ(f.state.nAudioCodecStatus, c.status) << c.what;
            EXPECT_EQ(f.BoxText(Box::AudioCodecStatus), c.box) << c.what;
            EXPECT_EQ(f.sink.BoxBackground(Box::AudioCodecStatus), c.color) << c.what;
            EXPECT_EQ(f.Field("AUDIO_CODEC_STATUS", k), c.field) << c.what << " stream " << k;
            for (int other = 0; other < 4; ++other)
                if (other != k) {
                    EXPECT_EQ(f.Field("AUDIO_CODEC_STATUS", other), "") << c.what;
                }
            if (c.status != kCodecStatusInstalled && c.status != kCodecStatusNotInstalled) {
                EXPECT_EQ(search.audioAsked, 0) << c.what << ": only a complete inventory is asked";
            }
        }
    }
}

// One context serves both streams. nAudioCodecStatus holds a single value and is overwritten by
// the second call, so a PCM result kept from stream 0 would show up as a wrong status for the MP3
// stream.
TEST(AudioCodecStatus, DecidedAfreshForEveryStream) {
    PresentationFixture f;
    FixedChainSearch search;
    f.chains = &search;
    f.settings.UseCodecInfo = 1;
    MediaStream pcm, mp3;
    pcm.Audio[kAudioAvi].wFormatTag = 1;
    mp3.Audio[kAudioAvi].wFormatTag = 0x55;
    PresentationContext ctx = f.Context();
    DecideAudioCodecStatus(ctx, pcm, 0);
    EXPECT_EQ(f.state.nAudioCodecStatus, kCodecStatusNotRequired);
    DecideAudioCodecStatus(ctx, mp3, 1);
    EXPECT_EQ(f.state.nAudioCodecStatus, kCodecStatusNotInstalled);
    // One question in total: the PCM stream is settled by its tag, and the MP3 stream asks once.
    EXPECT_EQ(search.audioAsked, 1);
    // The field of stream 0 keeps its text after stream 1 has been decided, although the shared
    // status value has changed.
    EXPECT_EQ(f.Field("AUDIO_CODEC_STATUS", 0), "No Codec Required");
    EXPECT_EQ(f.Field("AUDIO_CODEC_STATUS", 1), "Codec(s) are NOT Installed");
}

}  // namespace
}  // namespace zimra
