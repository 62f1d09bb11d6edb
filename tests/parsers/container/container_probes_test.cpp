/*
 * Feeds the transport stream and EBML probes with byte vectors built in memory, without touching a
 * file. The tests start from well-formed samples made by the support helpers, derive damaged or
 * unusual variants by cutting them or overwriting single bytes, and run them through a table of
 * named cases. The overwritten offsets hold only for the layout of those samples, which the EBML
 * test asserts before it uses them.
 */
#include "parsers/container/container_probes.h"

#include <gtest/gtest.h>
#include <string>

#include "support/foreign_containers.h"

namespace zimra {
namespace {

using namespace std::literals;
using test::ByteVector;
using test::EbmlHeader;
using test::TransportStream;

// The sv literals carry their length, so zero bytes inside them reach the vector.
ByteVector B(std::string_view s) { return ByteVector(s.begin(), s.end()); }

TEST(TransportStreamProbe, SyncBytesAtOnePacketsDistance) {
    const ByteVector payload(2000, 0x00);
    const ByteVector ts = TransportStream(payload);
    // The first sync byte now stands at offset 88, which is 188 - 100.
    ByteVector cut(ts.begin() + 100, ts.end());  // starts inside a packet
    ByteVector fourPackets(ts.begin(), ts.begin() + 4 * 188);
    // 4 * 188 + 1 = 753 bytes: the last one is the fifth sync byte, which fourPackets just misses.
    ByteVector fivePackets(ts.begin(), ts.begin() + 4 * 188 + 1);
    ByteVector lostSync = ts;
    lostSync[3 * 188] = 0x48;
    ByteVector wrongDistance;
    for (int i = 0; i < 8; ++i) {
        ByteVector packet(190, 0x00);
        packet[0] = 0x47;
        wrongDistance.insert(wrongDistance.end(), packet.begin(), packet.end());
    }
    const struct {
        const char* name;
        ByteVector head;
        bool expected;
    } cases[] = {
        {"188-byte packets", ts, true},
        {"192-byte packets with their time codes", TransportStream(payload, 192), true},
        {"a cut in the middle of a packet", cut, true},
        {"five sync bytes are enough", fivePackets, true},
        {"four are not", fourPackets, false},
        {"a lost sync byte", lostSync, false},
        {"packets of another size", wrongDistance, false},
        {"a GIF image", B("GIF89a\x10\0\x10\0"sv), false},
        {"nothing", {}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsTransportStream(c.head), c.expected) << c.name;
}

TEST(EbmlDocTypeProbe, FoundWhereverItStandsInTheHeader) {
    ByteVector common = EbmlHeader("matroska");
    ASSERT_EQ(std::string(common.begin() + 24, common.begin() + 32), "matroska") << "the common writers' layout";
    ByteVector compact = EbmlHeader("matroska", true);
    ASSERT_EQ(std::string(compact.begin() + 8, compact.begin() + 16), "matroska");
    ByteVector padded = EbmlHeader("webm\0\0\0\0"sv);
    // A header whose size is not given (all value bits set) reaches to the
    // end of the data.
    ByteVector unsized = common;
    unsized[4] = 0xFF;
    // A header size written in eight bytes.
    ByteVector wideSize = {0x1A, 0x45, 0xDF, 0xA3, 0x01, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(common.size() - 5)};
    // The eight-byte form replaces the one-byte size at offset 4, so the copy starts at offset 5
    // and the size counts what is left from there.
    wideSize.insert(wideSize.end(), common.begin() + 5, common.end());
    // The header ends before its DocType element: the element belongs to
    // what follows.
    ByteVector shortHeader = common;
    // The content starts at offset 5, so a size of 16 ends the header at 21, where the DocType
    // element's two id bytes begin; its size is at 23 and its text at 24.
    shortHeader[4] = 0x80 | 16;
    // 28 bytes keep just four of the text's eight characters.
    ByteVector cut(common.begin(), common.begin() + 28);
    ByteVector notEbml = common;
    notEbml[0] = 0x1B;
    ByteVector oversizedElement = common;
    oversizedElement[23] = 0x80 | 60;  // the DocType's size runs past the header

    const struct {
        const char* name;
        ByteVector head;
        std::string_view expected;
    } cases[] = {
        {"after the version elements", common, "matroska"},
        {"first in the header", compact, "matroska"},
        {"webm", EbmlHeader("webm"), "webm"},
        {"zero padding is no part of the text", padded, "webm"},
        {"header of unknown size", unsized, "matroska"},
        {"eight-byte header size", wideSize, "matroska"},
        {"beyond the header", shortHeader, ""},
        {"cut off", cut, ""},
        {"no EBML header", notEbml, ""},
        {"element larger than its header", oversizedElement, ""},
        {"no data", {}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(EbmlDocType(c.head), c.expected) << c.name;
    EXPECT_TRUE(IsMatroskaDocument(common));
    EXPECT_FALSE(IsWebmDocument(common));
    EXPECT_TRUE(IsWebmDocument(EbmlHeader("webm")));
    // The whole text has to match; a longer one that begins with matroska does not count.
    EXPECT_FALSE(IsMatroskaDocument(EbmlHeader("matroska2")));
}

}  // namespace
}  // namespace zimra
