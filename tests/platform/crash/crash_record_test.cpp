/*
 * Checks the crash record that the whole process shares, and the file it can be read back from. A
 * write stores a state with a codec text and a module text, a read takes a copy of all three, and
 * the tests compare that copy with what went in. The record outlives a single test, so the fixture
 * empties it before and after each of its tests.
 */
#include "platform/crash/crash_record.h"

#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

#include "support/temp_dir.h"

namespace zimra {
namespace {

struct CrashRecordTest : ::testing::Test {
    void SetUp() override { ClearCrashRecord(); }
    void TearDown() override { ClearCrashRecord(); }
};

TEST_F(CrashRecordTest, TextsAreCutToTheirSizesLessOne) {
    // Both inputs are 500 characters, longer than either field. One place of each field is not
    // available to the text, so kCrashCodecSize - 1 and kCrashModuleSize - 1 characters come back.
    RecordCrash(kCrashCollecting, std::string(500, 'c'), std::string(500, 'm'));
    CrashRecord r = ReadCrashRecord();
    EXPECT_EQ(r.nCrashState, kCrashCollecting);
    EXPECT_EQ(r.szCrashCodec, std::string(kCrashCodecSize - 1, 'c'));
    EXPECT_EQ(r.szCrashModule, std::string(kCrashModuleSize - 1, 'm'));
}

TEST_F(CrashRecordTest, OnlyAnEmptyRecordTakesAConditionalWrite) {
    EXPECT_TRUE(RecordCrashIfNone(kCrashCollecting, "first", "/a.so"));
    EXPECT_FALSE(RecordCrashIfNone(kCrashCollecting, "second", "/b.so"));
    CrashRecord r = ReadCrashRecord();
    EXPECT_EQ(r.szCrashCodec, "first");
    EXPECT_EQ(r.szCrashModule, "/a.so");
    // The others overwrite.
    RecordCrash(kCrashRendering, "third", "");
    r = ReadCrashRecord();
    EXPECT_EQ(r.nCrashState, kCrashRendering);
    EXPECT_EQ(r.szCrashCodec, "third");
    EXPECT_EQ(r.szCrashModule, "");
}

TEST_F(CrashRecordTest, TheTickMovesTheStateOnlyFromWhatItSaw) {
    RecordCrash(kCrashCollecting, "x", "");
    // The first argument is the state the caller expects to find. The record holds
    // kCrashCollecting, so expecting kCrashRendering fails and must change nothing, or the next
    // exchange could not succeed.
    EXPECT_FALSE(ExchangeCrashState(kCrashRendering, kCrashReporting));
    EXPECT_TRUE(ExchangeCrashState(kCrashCollecting, kCrashReporting));
    EXPECT_EQ(CrashState(), kCrashReporting);
    EXPECT_FALSE(ExchangeCrashState(kCrashCollecting, kCrashReporting));
}

TEST_F(CrashRecordTest, AReaderSeesOneWritersTextsTogether) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < 3; ++w) {
        writers.emplace_back([&, w] {
            const std::string name = "codec " + std::to_string(w);
            const std::string module = "/lib/module" + std::to_string(w) + std::string(100 + 50 * w, 'x') + ".so";
            while (!stop.load()) RecordCrash(kCrashCollecting, name, module);
        });
    }
    for (int i = 0; i < 20000; ++i) {
        CrashRecord r = ReadCrashRecord();
        // A read can come before the first write, while the record is still empty from SetUp.
        if (r.nCrashState == kCrashNone) continue;
        ASSERT_EQ(r.szCrashCodec.size(), 7u);
        const std::string w(1, r.szCrashCodec.back());
        ASSERT_EQ(r.szCrashModule.substr(0, 13), "/lib/module" + w + "x") << r.szCrashModule;
        // Both texts carry the writer's digit, so a mix of two writers shows. For writer 2 the
        // module has 11 + 1 + 200 + 3 = 215 characters.
        ASSERT_EQ(r.szCrashModule.size(), 11 + 1 + 100 + 50 * std::stoul(w) + 3);
    }
    // The writers loop until they see this, so joining them first would wait forever.
    stop = true;
    for (std::thread& t : writers) t.join();
}

TEST(CrashRecordFile, OnlyAWholeRecordIsRead) {
    test::TempDir dir;
    struct Case {
        const char* what;
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"complete", "zimra crash record\nstate 4\nmodule /x.so\ncodec name\nsignal 11\naddress 0x10\n", true},
        {"empty", "", false},
        {"another file", "not a record\nstate 2\n", false},
        {"no state", "zimra crash record\nmodule /x.so\n", false},
        {"state out of range", "zimra crash record\nstate 9\n", false},
        {"state not a number", "zimra crash record\nstate two\n", false},
    };
    for (const Case& c : cases) {
        std::string path = dir.Write("record", c.text);
        EXPECT_EQ(ReadCrashRecordFile(path).has_value(), c.valid) << c.what;
    }
    EXPECT_FALSE(ReadCrashRecordFile(dir.path() / "missing").has_value());
}

TEST(CrashRecordFile, APathTooLongIsRefused) {
    EXPECT_FALSE(SetCrashRecordFile(std::string(kCrashRecordPathMax + 1, 'a')));
    EXPECT_TRUE(SetCrashRecordFile(""));
}

}  // namespace
}  // namespace zimra
