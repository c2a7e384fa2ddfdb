// The shared-memory frame format between processes: names, the writer, the reader's checks
// of what another process wrote, liveness and the registry of live senders.

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "LargeAllocations.h"
#include "OtherUser.h"
#include "SegmentForge.h"
#include "SenderName.h"
#include "SharedFrameReader.h"
#include "SharedFrameWriter.h"

using spout::SharedFrameReader;
using spout::SharedFrameWriter;
using Result = SharedFrameReader::Result;

namespace {

// Byte i is seed + 7 * i, cut to 8 bits: seed 1 gives 1, 8, 15, and so on. Since 7 and 256 share
// no factor, values repeat only every 256 bytes, so a row out of place or a mix of two ramps with
// different seeds fails an equality check.
std::vector<uint8_t> ramp(size_t bytes, uint8_t seed) {
    std::vector<uint8_t> v(bytes);
    for (size_t i = 0; i < bytes; ++i)
        v[i] = uint8_t(seed + i * 7);
    return v;
}

// What a fresh reader makes of the name: its refusal ("" when it opens) and the width of the
// frames it finds.
std::pair<std::string, uint32_t> openedWidth(const std::string& name) {
    // Returning the refusal with the width lets one comparison check both that open succeeded and
    // whose segment it found.
    SharedFrameReader reader;
    std::string problem = reader.open(name);
    return {problem, reader.getWidth()};
}

} // namespace

// [SECTION] names

struct NameCase {
    std::string name;
    // Includes the leading slash of a shared-memory name.
    std::string shmName; // "" when refused
};

class SenderNameTest : public ::testing::TestWithParam<NameCase> {};

// Besides the exact name, the test checks that the encoded name has no '/' after the leading one
// and no "..". It also checks that the directory entry decodes back to the original bytes.
TEST_P(SenderNameTest, EncodesToASafeShmNameAndBack) {
    const NameCase& c = GetParam();
    auto encoded = spout::encodeSenderName(c.name);
    if (c.shmName.empty()) {
        EXPECT_FALSE(encoded.has_value());
        return;
    }
    ASSERT_TRUE(encoded.has_value());
    EXPECT_EQ(*encoded, c.shmName);
    EXPECT_EQ(encoded->find('/', 1), std::string::npos);
    EXPECT_EQ(encoded->find(".."), std::string::npos);
    // Directory entries under /dev/shm lack the leading '/', so decoding is given the name without
    // it.
    auto decoded = spout::decodeSegmentFileName(encoded->substr(1));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, c.name);
}

// Letters, digits, '-' and '_' pass unchanged, and every other byte, dots included, becomes %XX in
// upper-case hex. The prefix of the file name is 15 bytes, so 240 bytes give a 255-byte file name
// and 241 give one too many. 100 dots escape to 300 bytes. The NUL case is built with an explicit
// length so the byte survives.
INSTANTIATE_TEST_SUITE_P(
    Names, SenderNameTest,
    ::testing::Values(NameCase{"RESULT", "/tactilon-spout-RESULT"},
                      NameCase{"ofxTactilonApp", "/tactilon-spout-ofxTactilonApp"},
                      NameCase{"a-b_c9", "/tactilon-spout-a-b_c9"},
                      NameCase{"../../etc/passwd", "/tactilon-spout-%2E%2E%2F%2E%2E%2Fetc%2Fpasswd"},
                      NameCase{"with space/%", "/tactilon-spout-with%20space%2F%25"},
                      NameCase{std::string("nul\0byte", 8), "/tactilon-spout-nul%00byte"},
                      NameCase{"\xff\n", "/tactilon-spout-%FF%0A"},
                      NameCase{std::string(240, 'x'), "/tactilon-spout-" + std::string(240, 'x')},
                      NameCase{std::string(241, 'x'), ""},  // the file name would exceed 255 bytes
                      NameCase{std::string(100, '.'), ""}, // escaped, 300 bytes
                      NameCase{"", ""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Every entry must fail: no prefix, nothing after it, a cut or non-hex escape, lower-case hex, an
// escape of a byte that is written plain ('%41'), a bare '.', or the prefix not at the start. So
// each name that decodes has exactly one spelling.
TEST(SenderNameDecode, RefusesForeignAndNonCanonicalFileNames) {
    for (const char* entry : {"other-file", "tactilon-spout-", "tactilon-spout-%2", "tactilon-spout-%zz",
                              "tactilon-spout-%2e", "tactilon-spout-%41", "tactilon-spout-a.b", "sem.tactilon-spout-x"})
        EXPECT_FALSE(spout::decodeSegmentFileName(entry).has_value()) << entry;
}

// [SECTION] writer and reader

TEST(SharedFrames, FramesTravelWholeInOrderWithTheirCounter) {
    std::string name = test::uniqueSenderName("a");
    SharedFrameWriter writer;
    // 5 x 3 pixels at 4 bytes each make 60-byte frames in rows of 20.
    ASSERT_EQ(writer.create(name, 5, 3, spout::kFormatBGRA8), "");
    SharedFrameReader reader;
    ASSERT_EQ(reader.open(name), "");
    EXPECT_EQ(reader.getWidth(), 5u);
    EXPECT_EQ(reader.getHeight(), 3u);
    EXPECT_EQ(reader.getFormat(), spout::kFormatBGRA8);

    std::vector<uint8_t> got;
    // Before any publish, the reader reports SameFrame rather than a frame.
    EXPECT_EQ(reader.read(got), Result::SameFrame) << "nothing published yet";

    auto first = ramp(60, 1);
    ASSERT_TRUE(writer.publish(first.data(), 20, false));
    ASSERT_EQ(reader.read(got), Result::NewFrame);
    EXPECT_EQ(got, first);
    // The counter counts publishes from 1.
    EXPECT_EQ(reader.getFrame(), 1u);
    EXPECT_EQ(reader.read(got), Result::SameFrame);

    auto second = ramp(60, 100);
    // With the last argument true, the rows arrive reversed: row y of the result is source row 2 -
    // y.
    ASSERT_TRUE(writer.publish(second.data(), 20, true));
    ASSERT_EQ(reader.read(got), Result::NewFrame);
    for (int y = 0; y < 3; ++y) // published bottom row first
        EXPECT_TRUE(std::equal(got.begin() + y * 20, got.begin() + y * 20 + 20, second.begin() + (2 - y) * 20));
    EXPECT_EQ(reader.getFrame(), 2u);
}

TEST(SharedFrames, PaddedRowsArePackedOnPublish) {
    std::string name = test::uniqueSenderName("pad");
    SharedFrameWriter writer;
    ASSERT_EQ(writer.create(name, 2, 2, spout::kFormatRGBA8), "");
    // Each row holds two 4-byte pixels in 8 bytes but is passed with a stride of 10. The two 99s
    // closing each row are padding that must not reach the reader.
    std::vector<uint8_t> padded = {1, 2, 3, 4, 5, 6, 7, 8, 99, 99, 9, 10, 11, 12, 13, 14, 15, 16, 99, 99};
    ASSERT_TRUE(writer.publish(padded.data(), 10, false));
    SharedFrameReader reader;
    ASSERT_EQ(reader.open(name), "");
    std::vector<uint8_t> got;
    ASSERT_EQ(reader.read(got), Result::NewFrame);
    EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

TEST(SharedFrames, WriterRefusesBadArgumentsAndALiveNameButReplacesADeadOne) {
    std::string name = test::uniqueSenderName("own");
    SharedFrameWriter writer, rival;
    // Refused in turn: an empty name, zero width, a height of 20000 and format 29.
    EXPECT_NE(writer.create("", 4, 4, 87), "");
    EXPECT_NE(writer.create(name, 0, 4, 87), "");
    EXPECT_NE(writer.create(name, 4, 20000, 87), "");
    EXPECT_NE(writer.create(name, 4, 4, 29), "");
    ASSERT_EQ(writer.create(name, 4, 4, 87), "");
    // The first writer holds the name, so a second create under it fails.
    EXPECT_NE(rival.create(name, 8, 8, 87), "") << "a live sender keeps its name";

    test::SegmentForge forge(name);
    test::ForgedHeader stale;
    // Five seconds older than the forged default stamp, enough for the writer to take the
    // segment's owner as dead.
    stale.publishedNanos -= 5'000'000'000ull;
    writer.close();
    forge.write(stale, std::vector<uint8_t>(48));
    // The rival now replaces the stale segment that the live writer had kept it from taking.
    EXPECT_EQ(rival.create(name, 8, 8, 87), "") << "a dead sender's segment is replaced";
    // A fresh reader finds the rival's 8-wide segment.
    EXPECT_EQ(openedWidth(name), std::make_pair(std::string(), 8u));
}

TEST(SharedFrames, ClosingRemovesTheNameOnlyWhileItIsTheWritersOwn) {
    std::string name = test::uniqueSenderName("succ");
    SharedFrameWriter first;
    ASSERT_EQ(first.create(name, 4, 4, 87), "");
    // The name is listed while its writer lives, and gone from the list after close.
    EXPECT_TRUE(test::isListed(name));
    first.close();
    EXPECT_FALSE(test::isListed(name));

    // A successor under the same name survives the close of an older writer of it.
    SharedFrameWriter older, successor;
    ASSERT_EQ(older.create(name, 4, 4, 87), "");
    // Removing the name from under the older writer lets the successor create a new segment there.
    // The older writer's close must then leave that segment alone.
    test::SegmentForge(name).remove();
    ASSERT_EQ(successor.create(name, 6, 6, 87), "");
    older.close();
    EXPECT_EQ(openedWidth(name), std::make_pair(std::string(), 6u));
}

TEST(SharedFrames, ReaderFollowsASenderThatRecreatedItselfAtANewSize) {
    std::string name = test::uniqueSenderName("resize");
    SharedFrameWriter writer;
    ASSERT_EQ(writer.create(name, 4, 4, 87), "");
    auto small = ramp(64, 3);
    // 4 x 4 pixels at 4 bytes make 64 bytes in rows of 16.
    writer.publish(small.data(), 16, false);
    SharedFrameReader reader;
    ASSERT_EQ(reader.open(name), "");
    std::vector<uint8_t> got;
    ASSERT_EQ(reader.read(got), Result::NewFrame);

    writer.close();
    // The new shape holds the same 64 bytes as 8 x 2. The reader still picks up the new width and
    // height on its next read without being reopened.
    ASSERT_EQ(writer.create(name, 8, 2, 87), "");
    auto wide = ramp(64, 50);
    writer.publish(wide.data(), 32, false);
    ASSERT_EQ(reader.read(got), Result::NewFrame);
    EXPECT_EQ(reader.getWidth(), 8u);
    EXPECT_EQ(reader.getHeight(), 2u);
    EXPECT_EQ(got, wide);
}

TEST(SharedFrames, ASenderThatGoesIsNoticed) {
    std::string name = test::uniqueSenderName("gone");
    auto writer = std::make_unique<SharedFrameWriter>();
    ASSERT_EQ(writer->create(name, 4, 4, 87), "");
    SharedFrameReader reader;
    ASSERT_EQ(reader.open(name), "");
    // Destroying the writer ends the sender. The reader then reports Gone and closes itself, stays
    // Gone, and cannot reopen the name.
    writer.reset();
    std::vector<uint8_t> got;
    EXPECT_EQ(reader.read(got), Result::Gone);
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(reader.read(got), Result::Gone);
    EXPECT_NE(reader.open(name), "");
}

TEST(SharedFrames, AWriterPublishingWithoutPauseNeverHandsTheReaderAHalfCopiedFrame) {
    // Each frame is one byte value throughout, so any mix of two frames shows. A copy that the
    // writer overtakes is retried, and when the writer stays busy the reader gives up for this
    // call; either way the caller must keep the last whole frame it had.
    std::string name = test::uniqueSenderName("busy");
    // Frames of 256 x 256 x 4 bytes, 256 KiB each.
    constexpr uint32_t kSide = 256;
    constexpr int kFrames = 1500;
    SharedFrameWriter writer;
    ASSERT_EQ(writer.create(name, kSide, kSide, 87), "");
    SharedFrameReader reader;
    ASSERT_EQ(reader.open(name), "");
    std::atomic<bool> done{false};
    std::thread publisher([&] {
        std::vector<uint8_t> frame(size_t(kSide) * kSide * 4);
        for (int i = 1; i <= kFrames; ++i) {
            // Every byte of frame i is i cut to 8 bits, so 1500 frames wrap the value several
            // times.
            std::fill(frame.begin(), frame.end(), uint8_t(i));
            writer.publish(frame.data(), kSide * 4, false);
        }
        done = true;
    });
    std::vector<uint8_t> got;
    int mixed = 0, whole = 0;
    bool gone = false;
    while (!done && !gone) {
        Result r = reader.read(got);
        gone = r == Result::Gone;
        // got stays empty until the first whole frame arrives. After that, a read that gives up
        // leaves the last whole frame in it, which must still be one value.
        if (got.empty())
            continue;
        bool oneValue = std::all_of(got.begin(), got.end(), [&](uint8_t b) { return b == got[0]; });
        mixed += !oneValue;
        whole += r == Result::NewFrame;
        if (r == Result::NewFrame) {
            // Publish i is frame i, so the counter cut to 8 bits equals the byte value.
            EXPECT_EQ(got[0], uint8_t(reader.getFrame())) << "the frame counter names the pixels";
        }
    }
    publisher.join();
    ASSERT_FALSE(gone) << reader.getError();
    EXPECT_EQ(mixed, 0) << "of the buffers the reader handed back, " << whole << " as new frames";
    // Once the publisher has stopped, a read must reach the last frame, whether it reports
    // NewFrame or SameFrame.
    ASSERT_NE(reader.read(got), Result::Gone);
    EXPECT_EQ(reader.getFrame(), uint64_t(kFrames));
    EXPECT_EQ(got, std::vector<uint8_t>(got.size(), uint8_t(kFrames)));
}

// [SECTION] what another process may have written

struct ForgedCase {
    const char* what;
    // Alters the default forged header for this case.
    void (*change)(test::ForgedHeader&);
    long sizeChange; // bytes added to (or cut from) a segment that would fit the header
};

class ForgedSegmentTest : public ::testing::TestWithParam<ForgedCase> {};

TEST_P(ForgedSegmentTest, IsRefusedOnOpenAndKeptOutOfTheRegistry) {
    const ForgedCase& c = GetParam();
    std::string name = test::uniqueSenderName("forged");
    test::SegmentForge forge(name);
    test::ForgedHeader header;
    c.change(header);
    // The default forged header describes 4 x 3 pixels. The file is sized as 64 header bytes plus
    // 48 pixel bytes, shifted by sizeChange.
    forge.write(header, std::vector<uint8_t>(48, 200), size_t(64 + 48 + c.sizeChange));
    SharedFrameReader reader;
    EXPECT_NE(reader.open(name), "") << c.what;
    EXPECT_FALSE(reader.isOpen());
    // A segment refused on open must not be listed as a live sender either.
    EXPECT_FALSE(test::isListed(name)) << c.what;
}

// The last four cases cut the file one byte short of the pixels, or 80 bytes short, leaving 32
// bytes, less than the 64-byte header. They also stamp a last publish 3 s in the past or 60 s in
// the future.
INSTANTIATE_TEST_SUITE_P(
    Forged, ForgedSegmentTest,
    ::testing::Values(
        ForgedCase{"bad magic", [](test::ForgedHeader& h) { h.magic = 0x12345678; }, 0},
        ForgedCase{"other version", [](test::ForgedHeader& h) { h.version = 2; }, 0},
        ForgedCase{"header size", [](test::ForgedHeader& h) { h.headerBytes = 32; }, 0},
        ForgedCase{"wrong format", [](test::ForgedHeader& h) { h.format = 2; }, 0},
        ForgedCase{"zero width", [](test::ForgedHeader& h) { h.width = 0, h.stride = 0, h.pixelBytes = 0; }, 0},
        ForgedCase{"huge size", [](test::ForgedHeader& h) {
                       // The sizes agree with one another (2^20 rows times a 2^22-byte stride is
                       // 2^42), yet they are far beyond any segment.
                       h.width = 1u << 20, h.height = 1u << 20, h.stride = 1u << 22;
                       h.pixelBytes = uint64_t(1) << 42; }, 0},
        ForgedCase{"lying stride", [](test::ForgedHeader& h) { h.stride = 4; }, 0},
        ForgedCase{"lying pixel bytes", [](test::ForgedHeader& h) { h.pixelBytes = 4; }, 0},
        ForgedCase{"sizes beyond the segment", [](test::ForgedHeader& h) {
                       // 40 pixels of 4 bytes make a 160-byte stride, and 3 rows make 480. These
                       // agree, but the file holds only 48 pixel bytes.
                       h.width = 40, h.stride = 160, h.pixelBytes = 480; }, 0},
        ForgedCase{"segment shorter than its frame", [](test::ForgedHeader&) {}, -1},
        ForgedCase{"segment shorter than a header", [](test::ForgedHeader&) {}, -80},
        ForgedCase{"stopped sender", [](test::ForgedHeader& h) { h.publishedNanos -= 3'000'000'000ull; }, 0},
        ForgedCase{"stamp from the future", [](test::ForgedHeader& h) { h.publishedNanos += 60'000'000'000ull; }, 0}),
    [](const auto& info) {
        // Turns the description into a valid test name, with '_' for each character that is not a
        // letter or digit.
        std::string n = info.param.what;
        for (char& ch : n)
            if (!isalnum((unsigned char)ch))
                ch = '_';
        return n;
    });

TEST(ForgedSegment, AValidOneIsReadWithItsPixels) {
    std::string name = test::uniqueSenderName("valid");
    test::SegmentForge forge(name);
    auto pixels = ramp(48, 9);
    // The default header with 48 pixel bytes is a valid segment: it is read whole and listed.
    forge.write(test::ForgedHeader{}, pixels);
    SharedFrameReader reader;
    ASSERT_EQ(reader.open(name), "");
    std::vector<uint8_t> got;
    ASSERT_EQ(reader.read(got), Result::NewFrame);
    EXPECT_EQ(got, pixels);
    EXPECT_TRUE(test::isListed(name));
}

TEST(ForgedSegment, ChangesAfterOpeningAreCaughtAtTheNextRead) {
    struct Change {
        const char* what;
        void (*apply)(test::SegmentForge&);
    };
    // Each change is made after a successful open. The next read must report Gone with a reason.
    const Change changes[] = {
        {"cut to a few bytes", [](test::SegmentForge& f) { f.truncate(10); }},
        {"cut inside the pixels", [](test::SegmentForge& f) { f.truncate(64 + 20); }},
        {"emptied", [](test::SegmentForge& f) { f.truncate(0); }},
        {"header turned to garbage", [](test::SegmentForge& f) {
             test::ForgedHeader h;
             // A zero magic, after a header that was valid at open.
             h.magic = 0;
             f.write(h, std::vector<uint8_t>(48));
         }},
        {"size grown past the segment", [](test::SegmentForge& f) {
             test::ForgedHeader h;
             // 30 rows of 16 bytes claim 480 pixel bytes where 48 exist. Frame 7 is a frame number
             // the reader has not seen.
             h.height = 30, h.pixelBytes = 480, h.frame = 7;
             f.write(h, std::vector<uint8_t>(48));
         }},
        {"removed", [](test::SegmentForge& f) { f.remove(); }},
    };
    // Each change gets its own name and reader, so one change cannot affect the next.
    for (const Change& change : changes) {
        std::string name = test::uniqueSenderName("late");
        test::SegmentForge forge(name);
        forge.write(test::ForgedHeader{}, ramp(48, 1));
        SharedFrameReader reader;
        ASSERT_EQ(reader.open(name), "") << change.what;
        change.apply(forge);
        std::vector<uint8_t> got;
        EXPECT_EQ(reader.read(got), Result::Gone) << change.what;
        EXPECT_NE(reader.getError(), "") << change.what;
    }
}

TEST(ForgedSegment, AWriterStuckMidFrameYieldsNoFrameAndThenCountsAsGone) {
    std::string name = test::uniqueSenderName("stuck");
    test::SegmentForge forge(name);
    test::ForgedHeader h;
    h.sequence = 3; // odd: a frame is being written
    forge.write(h, ramp(48, 1));
    SharedFrameReader reader;
    ASSERT_EQ(reader.open(name), "");
    std::vector<uint8_t> got;
    // A frame being written yields no frame and leaves got empty. The writer still counts as live
    // while its stamp is fresh.
    EXPECT_EQ(reader.read(got), Result::SameFrame);
    EXPECT_TRUE(got.empty());
    h.publishedNanos -= 3'000'000'000ull; // and it never finished
    forge.write(h, ramp(48, 1));
    // With the stamp 3 s old and the sequence still odd, the sender counts as gone.
    EXPECT_EQ(reader.read(got), Result::Gone);
}

// A writer that publishes large frames back to back shows a frame being written most of the
// time; it is still a working writer, never one that shows no whole frame.
TEST(SharedFrames, AWriterPublishingBackToBackIsNeverTakenForOneStuckMidFrame) {
    std::string name = test::uniqueSenderName("busy");
    SharedFrameWriter writer;
    // 1920 x 1080 x 4 bytes, about 8 MB a frame, so a copy takes long enough that the writer is
    // usually mid-frame.
    ASSERT_EQ(writer.create(name, 1920, 1080, spout::kFormatBGRA8), "");
    const std::vector<uint8_t> frame = ramp(size_t(1920) * 1080 * 4, 3);
    // The first publish happens before the thread starts, so the segment already holds a whole
    // frame.
    ASSERT_TRUE(writer.publish(frame.data(), 1920 * 4, false));
    std::atomic<bool> done{false};
    std::atomic<int> published{0};
    std::thread publisher([&] {
        while (!done)
            published += writer.publish(frame.data(), 1920 * 4, false);
    });
    // The loop waits for two publishes by the thread, so the opens happen while it publishes back
    // to back.
    while (published < 2)
        std::this_thread::yield();
    int midFrame = 0;
    for (int i = 0; i < 20; ++i) {
        SharedFrameReader reader;
        ASSERT_EQ(reader.open(name), "");
        // Each open is a fresh reader, so each one judges the writer anew.
        midFrame += reader.isMidFrame();
    }
    done = true;
    publisher.join();
    // Looks that stop at a whole frame only would take it for a stuck one at nearly every
    // open; a machine so busy that it leaves the publisher off its core for a tenth of a
    // second may cost one.
    EXPECT_LE(midFrame, 2) << "opens that took a working writer for a stuck one, of 20";
}

TEST(ForgedSegment, AWriterStuckMidFrameIsToldFromOneAtWork) {
    std::string name = test::uniqueSenderName("stuck");
    test::SegmentForge forge(name);
    test::ForgedHeader h;
    // An odd sequence means a frame is being written.
    h.sequence = 3;
    forge.write(h, ramp(48, 1));
    SharedFrameReader reader;
    ASSERT_EQ(reader.open(name), "");
    EXPECT_TRUE(reader.isMidFrame());
    // isMidFrame reads the sequence when called, not at open: rewriting 3 as 4 in place flips the
    // answer.
    h.sequence = 4;
    forge.write(h, ramp(48, 1));
    EXPECT_FALSE(reader.isMidFrame());
}

TEST(ForgedSegment, ASegmentShrunkAndRegrownWhileReadingNeverCrashesTheReader) {
    // With a memory mapping, reading past a segment that another process just cut raises
    // SIGBUS; this hammers the reader with exactly that.
    std::string name = test::uniqueSenderName("hammer");
    test::SegmentForge forge(name);
    test::ForgedHeader h;
    // 64 pixels at 4 bytes make a 256-byte stride, and 64 rows make 16384 bytes.
    h.width = 64, h.height = 64, h.stride = 256, h.pixelBytes = 16384;
    forge.write(h, std::vector<uint8_t>(16384, 5));
    std::atomic<bool> done{false};
    std::thread vandal([&] {
        int fd = shm_open(test::shmNameOf(name).c_str(), O_RDWR, 0600);
        for (int i = 0; !done && fd >= 0; ++i)
            (void)!ftruncate(fd, (i & 1) ? 64 + 16384 : 64 + 100);
        if (fd >= 0)
            ::close(fd);
    });
    int frames = 0, gone = 0;
    for (int i = 0; i < 3000; ++i) {
        SharedFrameReader reader;
        // An open refused mid-change counts as neither frame nor refusal.
        if (!reader.open(name).empty())
            continue;
        std::vector<uint8_t> got;
        Result r = reader.read(got);
        frames += r == Result::NewFrame;
        gone += r == Result::Gone;
        if (r == Result::NewFrame) {
            // Any frame handed over must be whole, whatever the file's size did meanwhile.
            ASSERT_EQ(got.size(), 16384u);
        }
    }
    done = true;
    vandal.join();
    // The test demands only that no read crashes; the counts are reported, not checked.
    SUCCEED() << frames << " whole frames, " << gone << " refused";
}

// [SECTION] segments of other users

namespace {

// What a reader of this user makes of a sender name: why open refused it ("" when it took
// it), whether the registry lists it, and why the registry passed it over ("" when not).
std::string readerVerdict(const std::string& name) {
    SharedFrameReader reader;
    // The reason open gives is empty when it took the name.
    std::string verdict = "open: " + reader.open(name);
    verdict += test::isListed(name) ? "; listed" : "; not listed";
    std::vector<spout::PassedOverSender> passedOver;
    // listLiveSenders fills the vector with the entries it skipped, and whyPassedOver turns one
    // into its reason.
    spout::listLiveSenders(&passedOver);
    for (auto& sender : passedOver)
        if (sender.name == name)
            verdict += "; passed over: " + spout::whyPassedOver(sender);
    return verdict;
}

} // namespace

TEST(OtherUsers, ASegmentOfAnotherUserIsNeverTakenWhateverItsModeAndTheReadersRights) {
    OTHER_USERS_TEST();
    struct Case {
        const char* what;
        uid_t maker;
        mode_t mode;
        uid_t reader; // 0: this process, as root
        const char* owner;
    };
    const Case cases[] = {
        {"readable by all, read by root", test::kDaemon, 0644, 0, "daemon, uid 1"},
        {"readable by all, read by an ordinary user", test::kDaemon, 0644, test::kNobody, "daemon, uid 1"},
        {"private, read by root", test::kNobody, 0600, 0, "nobody, uid 65534"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = test::uniqueSenderName("foreign");
        test::SegmentForge cleanup(name);
        // The file is made by the other user, and the test checks that it is owned by that user.
        ASSERT_EQ(test::runAs(c.maker, [&] { return test::makeSegmentFile(name, c.mode); }).said, "");
        ASSERT_EQ(test::ownerOfName(name), long(c.maker));
        const std::string why =
            "it is a file of another user (" + std::string(c.owner) + "); only senders of this user are taken";
        // The same reason comes from open and from the registry, and the name is never listed.
        const std::string expected = "open: " + why + "; not listed; passed over: " + why;
        // This process, as root, checks in place. An ordinary user checks through runAs, whose
        // said field carries the verdict string back.
        if (c.reader == 0) {
            EXPECT_EQ(readerVerdict(name), expected);
        } else {
            test::AsUser run = test::runAs(c.reader, [&] { return readerVerdict(name); });
            ASSERT_TRUE(run.ran) << run.said;
            EXPECT_EQ(run.said, expected);
        }
    }
}

TEST(OtherUsers, ASenderWhoseSegmentAnotherUserReplacedIsGone) {
    OTHER_USERS_TEST();
    std::string name = test::uniqueSenderName("swapped");
    test::SegmentForge cleanup(name);
    SharedFrameWriter writer;
    ASSERT_EQ(writer.create(name, 4, 3, 87), "");
    auto first = ramp(48, 1);
    ASSERT_TRUE(writer.publish(first.data(), 16, false));
    SharedFrameReader reader;
    ASSERT_EQ(reader.open(name), "");
    std::vector<uint8_t> got;
    ASSERT_EQ(reader.read(got), Result::NewFrame);
    // After the writer closes, daemon creates a segment under the same name, with a frame number
    // the reader has not seen.
    writer.close();
    test::ForgedHeader next;
    next.frame = 5;
    ASSERT_EQ(test::runAs(test::kDaemon, [&] { return test::makeSegmentFile(name, 0644, next); }).said, "");
    EXPECT_EQ(reader.read(got), Result::Gone);
    EXPECT_EQ(reader.getError(), "its segment was replaced: it is a file of another user (daemon, uid 1); only "
                                 "senders of this user are taken");
    // The last frame read stays in got, and none of daemon's bytes replaces it.
    EXPECT_EQ(got, first) << "nothing of the other user's reached the caller";
}

TEST(OtherUsers, AWriterLeavesAnotherUsersFileOrLinkUnderItsNameAndSaysWhy) {
    OTHER_USERS_TEST();
    struct Entry {
        const char* what;
        std::string (*make)(const std::string& name);
        const char* kind;
    };
    // Three kinds of entry by daemon take the name: a segment that looks live, a garbage file and
    // a symbolic link.
    const Entry entries[] = {
        {"a live sender's segment", [](const std::string& n) { return test::makeSegmentFile(n, 0644); }, "a file"},
        {"garbage", test::makeGarbageFile, "a file"},
        {"a link", [](const std::string& n) { return test::makeSegmentLink(n, "/etc/passwd"); }, "a link"},
    };
    for (const Entry& e : entries)
        for (uid_t writerUser : {uid_t(0), test::kNobody}) {
            SCOPED_TRACE(std::string(e.what) + (writerUser ? ", written as nobody" : ", written as root"));
            std::string name = test::uniqueSenderName("taken");
            test::SegmentForge cleanup(name);
            ASSERT_EQ(test::runAs(test::kDaemon, [&] { return e.make(name); }).said, "");
            auto create = [&] {
                SharedFrameWriter writer;
                std::string why = writer.create(name, 4, 4, 87);
                // The expected text has no suffix, so even a live-looking segment of another user
                // must not be reported as a live sender.
                return why + (writer.refusedForLiveSender() ? " (a live sender)" : "");
            };
            // As root, the create runs in this process; as nobody, it runs through runAs.
            test::AsUser run = writerUser ? test::runAs(writerUser, create) : test::AsUser{true, create()};
            ASSERT_TRUE(run.ran) << run.said;
            EXPECT_EQ(run.said, "the name is taken by " + std::string(e.kind) +
                                    " of another user (daemon, uid 1), which is left alone");
            // Whoever writes, the entry stays owned by daemon.
            EXPECT_EQ(test::ownerOfName(name), long(test::kDaemon)) << "the other user's entry stays";
        }
}

// [SECTION] limits of the receiving side and buffers

TEST(FrameLimits, AFrameBeyondTheLimitsIsRefusedLeavingTheLastFrameUntilOneFitsAgain) {
    struct Case {
        const char* what;
        spout::FrameLimits limits;
        bool taken;
    };
    // The cases show that the first limit caps a side and the second the pixel count. A 4 x 3
    // frame fails a side of 3 or a count of 11 (it has 12), and passes at exactly 4 and 12.
    const Case cases[] = {
        {"a side too long", {3, 1000}, false},
        {"too many pixels", {16, 11}, false},
        {"exactly at the limits", {4, 12}, true},
    };
    for (const Case& c : cases) {
        std::string name = test::uniqueSenderName("limits");
        test::SegmentForge forge(name);
        test::ForgedHeader header; // 4 x 3
        forge.write(header, ramp(48, 1));
        SharedFrameReader reader;
        ASSERT_EQ(reader.open(name), "");
        std::vector<uint8_t> got;
        ASSERT_EQ(reader.read(got), Result::NewFrame);

        // Frame 2 has other bytes, so it is clear whether got was overwritten.
        header.frame = 2;
        forge.write(header, ramp(48, 50));
        reader.setLimits(c.limits);
        if (c.taken) {
            EXPECT_EQ(reader.read(got), Result::NewFrame) << c.what;
            EXPECT_EQ(got, ramp(48, 50)) << c.what;
            continue;
        }
        EXPECT_EQ(reader.read(got), Result::Refused) << c.what;
        // The refusal repeats on each read, and the reader stays open at frame 1 with the old
        // bytes in got.
        EXPECT_EQ(reader.read(got), Result::Refused) << c.what;
        EXPECT_EQ(got, ramp(48, 1)) << c.what;
        EXPECT_TRUE(reader.isOpen()) << c.what;
        EXPECT_EQ(reader.getFrame(), 1u) << c.what;
        EXPECT_EQ(reader.getWidth(), 4u) << c.what;
        EXPECT_NE(reader.getError().find("a frame of 4x3 is larger than the receiver can use"), std::string::npos)
            << reader.getError();
        // Default limits take the same frame again, since the reader never gave it up.
        reader.setLimits({});
        EXPECT_EQ(reader.read(got), Result::NewFrame) << c.what;
        EXPECT_EQ(got, ramp(48, 50)) << c.what;
    }
}

TEST(FrameLimits, AHeaderClaimingGigabytesIsRefusedWithoutAllocatingAndStaysListed) {
    // Both are valid headers on sparse segments: 16384 x 16384 claims 1 GiB, and 8193 x 8192
    // is just over the 8192 x 8192 that a receiver takes in all.
    for (auto [w, h] : {std::pair<uint32_t, uint32_t>{16384, 16384}, {8193, 8192}}) {
        std::string name = test::uniqueSenderName("huge");
        test::SegmentForge forge(name);
        test::ForgedHeader header;
        // A sparse file of the header's full size makes a valid segment without using the memory
        // it claims.
        forge.writeSparse(header.size(w, h));
        SharedFrameReader reader;
        ASSERT_EQ(reader.open(name), "") << "a live sender, if too large for this receiver";
        // Too large to read, but still a live sender, so it stays listed with its size.
        EXPECT_TRUE(test::isListed(name, w, h));
        std::vector<uint8_t> got;
        uint64_t allocations = test::largeAllocations();
        EXPECT_EQ(reader.read(got), Result::Refused) << w << "x" << h;
        // The refusal comes before any buffer is made: no large allocation happens, and got keeps
        // no capacity.
        EXPECT_EQ(test::largeAllocations(), allocations);
        EXPECT_EQ(got.capacity(), 0u);
    }
    // 16384 x 4096 and 8192 x 8192 are both 2^26 pixels and pass the defaults. 8193 x 8192 is 8192
    // pixels over and is refused, so a side may reach 16384 while the count stays within 8192 x
    // 8192.
    EXPECT_EQ(spout::exceedsLimits(8192, 8192, {}), "");
    EXPECT_EQ(spout::exceedsLimits(16384, 4096, {}), "");
}

TEST(FrameBuffers, AStreamOfOneSizeAllocatesNothingPerFrame) {
    std::string name = test::uniqueSenderName("steady");
    constexpr uint32_t kSide = 128; // 64 KiB frames
    SharedFrameWriter writer;
    ASSERT_EQ(writer.create(name, kSide, kSide, 87), "");
    SharedFrameReader reader;
    ASSERT_EQ(reader.open(name), "");
    std::vector<uint8_t> frame(size_t(kSide) * kSide * 4), got;
    uint64_t allocations = 0;
    for (int i = 1; i <= 20; ++i) {
        std::fill(frame.begin(), frame.end(), uint8_t(i));
        // Each frame is one byte value, i, so a stale or partial copy fails the comparison.
        ASSERT_TRUE(writer.publish(frame.data(), kSide * 4, false));
        uint64_t before = test::largeAllocations();
        ASSERT_EQ(reader.read(got), Result::NewFrame);
        ASSERT_EQ(got, frame);
        if (i > 2) // the reader's buffer and the caller's are made at the first two frames
            allocations += test::largeAllocations() - before;
    }
    // Each read after the second reuses both buffers.
    EXPECT_EQ(allocations, 0u);
}

// [SECTION] registry

TEST(SenderRegistry, ListsLiveSendersWithTheirSizesInNameOrder) {
    std::string base = test::uniqueSenderName("reg");
    SharedFrameWriter b, a, c;
    ASSERT_EQ(b.create(base + "-b", 8, 2, 87), "");
    ASSERT_EQ(a.create(base + "-a", 4, 4, 87), "");
    // Format 28 is taken as well as 87.
    ASSERT_EQ(c.create(base + "-c", 2, 8, 28), "");
    std::vector<spout::SenderInfo> ours;
    for (auto& s : spout::listLiveSenders())
        if (s.name.rfind(base, 0) == 0)
            ours.push_back(s);
    // They were created as b, a, c but are listed as a, b, c, in name order.
    ASSERT_EQ(ours.size(), 3u);
    EXPECT_EQ(ours[0].name, base + "-a");
    EXPECT_EQ(ours[1].name, base + "-b");
    EXPECT_EQ(ours[1].width, 8u);
    EXPECT_EQ(ours[1].height, 2u);
    EXPECT_EQ(ours[2].name, base + "-c");
    c.close();
    // A closed writer's name leaves the list.
    EXPECT_FALSE(test::isListed(base + "-c"));
}
