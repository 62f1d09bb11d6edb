#include "core/media_file_reader.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "support/iso_image.h"
#include "support/temp_dir.h"

namespace zimra {
namespace {

using test::TempDir;

// Bytes whose value tells their position: byte i holds (i * 7 + i / 251) & 0xFF.
std::vector<uint8_t> Numbered(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return v;
}

uint8_t NumberedAt(uint64_t i) { return static_cast<uint8_t>(i * 7 + i / 251); }

TEST(MediaFileReader, SmallFileIsBoundedByItsLength) {
    TempDir dir;
    CMediaFileReader r;
    ASSERT_TRUE(r.Open(dir.Write("small.bin", Numbered(100))));
    EXPECT_EQ(r.HeadBytes(), 100u);
    EXPECT_EQ(r.DataLength(), 100);
    EXPECT_EQ(r.FileSize(), 100u);
    EXPECT_EQ(r.At(84, 16).size(), 16u);
    EXPECT_TRUE(r.At(85, 16).empty());  // would pass the end of the data
    EXPECT_TRUE(r.At(200, 16).empty());
    EXPECT_TRUE(r.At(2'000'000, 16).empty());
    EXPECT_EQ(r.ByteAt(99), NumberedAt(99));
    EXPECT_EQ(r.ByteAt(100), 0);
    std::vector<uint8_t> buf(300);
    EXPECT_EQ(r.ReadAt(90, buf), 10u);
    EXPECT_EQ(buf[0], NumberedAt(90));
    EXPECT_FALSE(r.CdInfo().bCdImage);
}

TEST(MediaFileReader, WindowLoadsForwardAndBackward) {
    TempDir dir;
    CMediaFileReader r;
    ASSERT_TRUE(r.Open(dir.Write("big.bin", Numbered(3 * 1024 * 1024))));
    EXPECT_EQ(r.HeadBytes(), CMediaFileReader::kHeadSize);

    Bytes a = r.At(2'000'000, 16);
    ASSERT_EQ(a.size(), 16u);
    EXPECT_EQ(a[0], NumberedAt(2'000'000));
    EXPECT_EQ(r.WindowStart(), 2'000'000u);

    Bytes b = r.At(2'000'100, 16);
    ASSERT_EQ(b.size(), 16u);
    EXPECT_EQ(b[15], NumberedAt(2'000'115));
    EXPECT_EQ(r.WindowStart(), 2'000'000u);  // served without a reload

    Bytes c = r.At(1'999'000, 16);
    ASSERT_EQ(c.size(), 16u);
    EXPECT_EQ(c[0], NumberedAt(1'999'000));
    EXPECT_EQ(r.WindowStart(), 1'999'000u + 16 - r.BackwardKeep());

    // A full-window request before the window must still land inside it.
    Bytes d = r.At(1'200'000, CMediaFileReader::kWindowSize);
    ASSERT_EQ(d.size(), CMediaFileReader::kWindowSize);
    EXPECT_EQ(d[0], NumberedAt(1'200'000));
    EXPECT_EQ(d.back(), NumberedAt(1'200'000 + CMediaFileReader::kWindowSize - 1));

    // Without reloading, bytes outside head and window are not served.
    EXPECT_TRUE(r.At(2'800'000, 16, false).empty());
    // The last bytes of the file, and nothing after them.
    uint64_t end = 3 * 1024 * 1024;
    ASSERT_EQ(r.At(end - 16, 16).size(), 16u);
    EXPECT_TRUE(r.At(end - 15, 16).empty());
    EXPECT_TRUE(r.At(100, CMediaFileReader::kWindowSize + 1).size() == CMediaFileReader::kWindowSize + 1);
    EXPECT_TRUE(r.At(2'000'000, CMediaFileReader::kWindowSize + 1).empty());
}

TEST(MediaFileReader, SmallBuffersBehaveAsTheLargeOnes) {
    TempDir dir;
    CMediaFileReader r(ReaderSizes{1024, 256});
    ASSERT_TRUE(r.Open(dir.Write("f.bin", Numbered(20'000))));
    EXPECT_EQ(r.HeadBytes(), 1024u);
    EXPECT_EQ(r.WindowSize(), 256u);
    EXPECT_EQ(r.BackwardKeep(), 224u);

    // Across the head's end: served by the window, which starts at the request.
    Bytes a = r.At(1000, 25);
    ASSERT_EQ(a.size(), 25u);
    EXPECT_EQ(a[24], NumberedAt(1024));
    EXPECT_EQ(r.WindowStart(), 1000u);
    EXPECT_EQ(r.At(5000, 256).size(), 256u);
    EXPECT_TRUE(r.At(5000, 257).empty());
    ASSERT_EQ(r.At(4000, 16).size(), 16u);
    EXPECT_EQ(r.WindowStart(), 4000u + 16 - 224);

    std::vector<uint8_t> buf(2000);
    r.SetCursor(100);
    EXPECT_EQ(r.Read(buf), 924u);  // up to the head's end
    r.SetCursor(5000);
    EXPECT_EQ(r.Read(buf), 0u);  // more than a window beyond the head

    // Copies run across head and windows, and stop at the data's end.
    std::vector<uint8_t> copy(19'000);
    ASSERT_EQ(r.CopyAt(500, copy), 19'000u);
    for (size_t i = 0; i < copy.size(); ++i) ASSERT_EQ(copy[i], NumberedAt(500 + i)) << i;
    EXPECT_EQ(r.CopyAt(19'990, copy), 10u);
    EXPECT_EQ(r.CopyAt(20'000, copy), 0u);
    size_t pieces = 0;
    EXPECT_EQ(r.ForEachPiece(1000, 600,
                             [&pieces](Bytes p) {
                                 EXPECT_LE(p.size(), 256u);
                                 ++pieces;
                             }),
              600u);
    EXPECT_EQ(pieces, 4u);  // 24 from the head, then 256, 256 and 64

    // A memory reader copies from its block.
    std::vector<uint8_t> block = Numbered(300);
    CMediaFileReader m;
    ASSERT_TRUE(m.AttachMemory(block, false));
    EXPECT_EQ(m.CopyAt(290, copy), 10u);
    EXPECT_EQ(copy[0], NumberedAt(290));

    // Sizes below the least are raised to it.
    CMediaFileReader tiny(ReaderSizes{1, 1});
    EXPECT_EQ(tiny.WindowSize(), CMediaFileReader::kMinBufferSize);
    EXPECT_EQ(tiny.HeadSize(), CMediaFileReader::kMinBufferSize);
}

#ifdef ZIMRA_CHECK_STALE_VIEWS
void Touch(const uint8_t* p) {
    volatile uint8_t v = *p;
    (void)v;
}

TEST(MediaFileReaderDeathTest, StaleViewsAndBytesPastTheFileAreReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    const std::string big = dir.Write("big.bin", Numbered(3 * 1024 * 1024));
    const std::string small = dir.Write("small.bin", Numbered(100));
    CMediaFileReader r;
    ASSERT_TRUE(r.Open(big));
    Bytes kept = r.At(2'000'000, 16);
    ASSERT_EQ(kept.size(), 16u);
    ASSERT_EQ(r.At(2'500'000, 16).size(), 16u);  // reloads the window under `kept`
    EXPECT_DEATH(Touch(kept.data()), "use-after-free");

    // The head buffer kept from the larger file holds nothing readable past
    // the smaller file's bytes.
    r.Close();
    ASSERT_TRUE(r.Open(small));
    EXPECT_DEATH(Touch(r.Head().data() + r.HeadBytes()), "use-after-poison");
}
#endif

TEST(MediaFileReader, ReadLimits) {
    TempDir dir;
    CMediaFileReader r;
    ASSERT_TRUE(r.Open(dir.Write("big.bin", Numbered(3 * 1024 * 1024))));
    std::vector<uint8_t> buf(200'000);
    const struct {
        uint64_t cursor;
        size_t expected;
    } cases[] = {
        {2'000'000, 0},        // more than one window beyond the head
        {100, 200'000},        // inside the head
        {1'000'000, 131'072},  // crossing the head's end: one window at most
        {3 * 1024 * 1024 - 50, 50},
    };
    for (const auto& c : cases) {
        r.SetCursor(c.cursor);
        size_t got = r.Read(buf);
        EXPECT_EQ(got, c.expected) << c.cursor;
        if (got) {
            EXPECT_EQ(buf[0], NumberedAt(c.cursor));
            EXPECT_EQ(buf[got - 1], NumberedAt(c.cursor + got - 1));
            EXPECT_EQ(r.Cursor(), c.cursor + got);
        } else {
            EXPECT_EQ(r.Cursor(), c.cursor);
        }
    }
}

TEST(MediaFileReader, MemoryReader) {
    std::vector<uint8_t> data = Numbered(40'000);
    CMediaFileReader r;
    ASSERT_TRUE(r.AttachMemory(data, false));
    EXPECT_EQ(r.At(39'990, 8).data(), data.data() + 39'990);  // borrowed, not copied
    EXPECT_TRUE(r.At(39'995, 8).empty());
    std::vector<uint8_t> buf(10);
    EXPECT_EQ(r.Read(buf), 0u);
    EXPECT_EQ(r.DataLength(), 0);
    EXPECT_FALSE(r.AttachMemory(data, true));  // already attached

    CMediaFileReader copy;
    ASSERT_TRUE(copy.AttachMemory(data, true));
    EXPECT_NE(copy.At(0, 8).data(), data.data());
    EXPECT_EQ(copy.At(0, 8)[1], data[1]);
}

TEST(MediaFileReader, SkipIsClampedToTheData) {
    TempDir dir;
    CMediaFileReader r;
    ASSERT_TRUE(r.Open(dir.Write("f.bin", Numbered(5000))));
    ASSERT_TRUE(r.Skip(1000));
    EXPECT_EQ(r.DataLength(), 4000);
    EXPECT_EQ(r.Head()[0], NumberedAt(1000));
    EXPECT_EQ(r.Base(), 1000u);
    ASSERT_TRUE(r.Skip(1'000'000));  // a tag size beyond the file
    EXPECT_EQ(r.DataLength(), 0);
    EXPECT_EQ(r.HeadBytes(), 0u);
    EXPECT_TRUE(r.At(0, 1).empty());
}

TEST(MediaFileReader, OpenFailuresKeepTheSystemReason) {
    TempDir dir;
    CMediaFileReader missing;
    EXPECT_FALSE(missing.Open((dir.path() / "nothing-here").string()));
    EXPECT_EQ(missing.LastError(), ENOENT);
    EXPECT_EQ(missing.LastErrorText(), "No such file or directory");
    CMediaFileReader folder;
    EXPECT_FALSE(folder.Open(dir.path().string()));
    EXPECT_EQ(folder.LastError(), EISDIR);
    if (::geteuid() != 0) {  // root reads files whatever their permissions
        std::string locked = dir.Write("locked.bin", Numbered(10));
        ::chmod(locked.c_str(), 0);
        CMediaFileReader denied;
        EXPECT_FALSE(denied.Open(locked));
        EXPECT_EQ(denied.LastError(), EACCES);
    }
    CMediaFileReader twice;
    ASSERT_TRUE(twice.Open(dir.Write("ok.bin", Numbered(10))));
    EXPECT_FALSE(twice.Open(dir.Write("ok2.bin", Numbered(10))));
}

TEST(MediaFileReader, OnlyRegularFilesAreOpened) {
    TempDir dir;
    // A pipe with no writer would block a plain open for ever.
    std::string fifo = (dir.path() / "pipe.avi").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A socket bound to a name in the folder.
    std::string socketPath = (dir.path() / "sock.avi").string();
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
    socketPath.copy(addr.sun_path, socketPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // A link to a regular file is a regular file.
    std::string target = dir.Write("real.bin", Numbered(10));
    std::string link = (dir.path() / "link.bin").string();
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);

    const struct {
        std::string path;
        std::string reason;
    } refused[] = {
        {fifo, "Not a regular file: it is a named pipe (FIFO)."},
        {socketPath, "Not a regular file: it is a socket."},
        // An endless device and an empty one: neither is read.
        {"/dev/zero", "Not a regular file: it is a character device."},
        {"/dev/null", "Not a regular file: it is a character device."},
        {dir.path().string(), "Is a directory"},
    };
    for (const auto& c : refused) {
        CMediaFileReader r;
        EXPECT_FALSE(r.Open(c.path)) << c.path;
        EXPECT_EQ(r.LastErrorText(), c.reason) << c.path;
        EXPECT_EQ(r.HeadBytes(), 0u) << c.path;
        // The same reader opens a regular file afterwards.
        r.Close();
        EXPECT_TRUE(r.Open(link)) << c.path;
        EXPECT_EQ(r.FileSize(), 10u);
    }
    ::close(sock);
}

TEST(MediaFileReader, RecognisesCdImageLayouts) {
    const struct {
        int sectorSize;
        int dataOffset;
    } cases[] = {
        {2048, 0},   // cooked ISO
        {2352, 16},  // raw Mode 1
        {2352, 24},  // raw Mode 2 Form 1
        {2336, 8},  {2448, 16},
    };
    for (const auto& c : cases) {
        TempDir dir;
        test::IsoImageOptions o;
        o.sectorSize = c.sectorSize;
        o.dataOffset = c.dataOffset;
        std::vector<uint8_t> image = test::BuildIsoImage(o);
        // Signatures at odd positions in front of the descriptor are passed over.
        const uint8_t sig[] = {0x01, 'C', 'D', '0', '0', '1'};
        for (size_t at : {1u, 3u, 2047u}) std::copy(std::begin(sig), std::end(sig), image.begin() + at);
        CMediaFileReader r;
        ASSERT_TRUE(r.Open(dir.Write("image.iso", image)));
        CdImageInfo info = r.CdInfo();
        EXPECT_EQ(info.bCdImage, 1) << c.sectorSize;
        EXPECT_EQ(info.nSectorSize, c.sectorSize);
        EXPECT_EQ(info.nSectorDataOffset, c.dataOffset);
        EXPECT_EQ(r.Base(), 0u);  // not a Video CD: nothing moves
    }
}

TEST(MediaFileReader, VideoCdStartsAtTheFirstPackOfTheTrack) {
    std::vector<uint8_t> track(3 * 2048, 0x55);
    // Some padding before the first pack start, aligned to a word.
    const uint8_t pack[] = {0x00, 0x00, 0x01, 0xBA, 0x44};
    std::copy(std::begin(pack), std::end(pack), track.begin() + 40);
    for (int s : {2048, 2352}) {
        TempDir dir;
        test::IsoImageOptions o;
        o.sectorSize = s;
        o.dataOffset = s == 2352 ? 24 : 0;
        o.videoCd = true;
        o.track = track;
        std::vector<uint8_t> image = test::BuildIsoImage(o);
        CMediaFileReader r;
        ASSERT_TRUE(r.Open(dir.Write("vcd.bin", image)));
        ASSERT_EQ(r.CdInfo().bCdImage, 1);
        uint64_t trackPos = static_cast<uint64_t>(o.dataOffset) + uint64_t{test::kIsoTrackSector} * s;
        EXPECT_EQ(r.Base(), trackPos + 40) << s;
        ASSERT_GE(r.HeadBytes(), 4u);
        EXPECT_EQ(r.Head()[3], 0xBA);
        EXPECT_EQ(r.Head()[4], 0x44);
        // The track covers its three stored sectors (less what precedes the pack).
        EXPECT_EQ(r.DataLength(),
                  static_cast<int64_t>(std::min<uint64_t>(image.size() - (trackPos + 40), 3ull * s - 40)));
    }
}

TEST(MediaFileReader, OneReaderServesFileAfterFile) {
    TempDir dir;
    const std::string big = dir.Write("big.bin", Numbered(3 * 1024 * 1024));
    const std::string small = dir.Write("small.bin", std::vector<uint8_t>(100, 0xAA));
    test::IsoImageOptions o;
    o.videoCd = true;
    o.track = std::vector<uint8_t>(2048, 0);
    o.track[8] = 0x00, o.track[9] = 0x00, o.track[10] = 0x01, o.track[11] = 0xBA;
    const std::string vcd = dir.Write("vcd.bin", test::BuildIsoImage(o));

    CMediaFileReader r;
    ASSERT_TRUE(r.Open(big));
    EXPECT_FALSE(r.Open(small));  // still open
    ASSERT_EQ(r.At(2'000'000, 16).size(), 16u);
    r.Close();

    // Nothing of the first file shows through the second, smaller one.
    ASSERT_TRUE(r.Open(small));
    EXPECT_EQ(r.AnsiPath(), small);
    EXPECT_EQ(r.HeadBytes(), 100u);
    EXPECT_EQ(r.FileSize(), 100u);
    for (uint8_t b : r.Head()) ASSERT_EQ(b, 0xAA);
    EXPECT_TRUE(r.At(100, 1).empty());
    EXPECT_TRUE(r.At(2'000'000, 16, false).empty());
    EXPECT_EQ(r.WindowStart(), 0u);
    std::vector<uint8_t> buf(16);
    EXPECT_EQ(r.ReadAt(2'000'000, buf), 0u);
    r.Close();

    ASSERT_TRUE(r.Open(vcd));
    ASSERT_EQ(r.CdInfo().bCdImage, 1);
    EXPECT_NE(r.Base(), 0u);
    r.Close();

    // A CD image's start and layout do not carry over either.
    ASSERT_TRUE(r.Open(big));
    EXPECT_EQ(r.CdInfo().bCdImage, 0);
    EXPECT_EQ(r.Base(), 0u);
    EXPECT_EQ(r.DataLength(), 3 * 1024 * 1024);
    ASSERT_EQ(r.At(2'500'000, 16).size(), 16u);
    EXPECT_EQ(r.At(2'500'000, 16)[0], NumberedAt(2'500'000));
    r.Close();

    const uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(r.AttachMemory(bytes, true));
    EXPECT_EQ(r.HeadBytes(), 3u);
    EXPECT_TRUE(r.IsMemory());
    r.Close();
    EXPECT_FALSE(r.IsMemory());
    ASSERT_TRUE(r.Open(small));
    EXPECT_EQ(r.HeadBytes(), 100u);
}

TEST(MediaFileReader, SignatureWithoutDescriptorIsNoCdImage) {
    std::vector<uint8_t> data(40'000, 0);
    const uint8_t sig[] = {0x01, 'C', 'D', '0', '0', '1'};
    std::copy(std::begin(sig), std::end(sig), data.begin() + 16 * 2048);
    std::copy(std::begin(sig), std::end(sig), data.begin() + 5);  // odd position too
    TempDir dir;
    CMediaFileReader r;
    ASSERT_TRUE(r.Open(dir.Write("data.bin", data)));
    EXPECT_EQ(r.CdInfo().bCdImage, 0);
}

TEST(MediaFileReader, DirectoryLoopsEndTheSearch) {
    // A Video CD whose MPEGAV directory points at itself and claims a huge
    // length: the search visits a bounded number of sectors and gives up.
    test::IsoImageOptions o;
    o.videoCd = true;
    o.track = std::vector<uint8_t>(2048, 0);
    std::vector<uint8_t> image = test::BuildIsoImage(o);
    size_t mpegRecord = test::kIsoRootSector * 2048 + 34 + 34;  // third record of the root
    image[mpegRecord + 10] = 0xFF;
    image[mpegRecord + 11] = 0xFF;
    image[mpegRecord + 12] = 0xFF;
    image[mpegRecord + 13] = 0x7F;
    // Its directory sector holds a record of length 1, which is no record.
    image[test::kIsoMpegDirSector * 2048] = 1;
    TempDir dir;
    CMediaFileReader r;
    ASSERT_TRUE(r.Open(dir.Write("loop.iso", image)));
    EXPECT_EQ(r.CdInfo().bCdImage, 1);
    EXPECT_EQ(r.Base(), 0u);
}

}  // namespace
}  // namespace zimra
