// The platform's sender and receiver moving GL textures through shared memory: colours and
// byte order, rows, sizes, bad textures and names, the sender selection lines.

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "GLTextures.h"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "ForeignSegments.h"
#include "LargeAllocations.h"
#include "OtherUser.h"
#include "SegmentForge.h"
#include "SenderName.h"
#include "SharedFrame.h"
#include "SharedFrameReader.h"
#include "ShmOpens.h"
#include "ShmToItself.h"
#include "SpoutReceiver.h"
#include "SpoutSender.h"
#include "TexturePixels.h"
#include "UserLookups.h"

namespace {

// Every test connects through this fixture: connect fills nameBuffer and the size w, h, and the
// tests pass those same variables on to ReceiveTexture, so each receive sees the size that the
// receiver last reported.
class SpoutTextureTest : public test::GLTest {
protected:
    // A receiver connected to `name`, its size in w, h.
    bool connect(SpoutReceiver& receiver, const std::string& senderName) {
        // Copying at most sizeof nameBuffer - 1 bytes never touches the last byte, which the
        // initializer set to zero, so the buffer stays terminated even for a name of 255 bytes or
        // more. strncpy also pads a shorter name with zeros, so nothing of an earlier, longer name
        // is left behind it.
        std::strncpy(nameBuffer, senderName.c_str(), sizeof nameBuffer - 1);
        // CreateReceiver writes the sender's size into w and h, and may write a learned name back
        // into nameBuffer.
        return receiver.CreateReceiver(nameBuffer, w, h);
    }

    // The buffer is zero at construction, and connect never overwrites its last byte.
    char nameBuffer[256] = {};
    unsigned int w = 0, h = 0;
};

// A forged frame in R, G, B, A byte order, so that the texture reads back the same bytes.
test::ForgedHeader rgbaHeader(uint32_t width, uint32_t height, uint64_t frame) {
    // The result keeps every other field of a default ForgedHeader; only the size, the format and
    // the frame number are set.
    test::ForgedHeader header;
    header.size(width, height);
    header.format = 28;
    // The tests give each forged write its own increasing frame number (1, 2, 3, 4).
    header.frame = frame;
    return header;
}

// How many of the lines printed hold the text.
size_t linesWith(const std::string& printed, const std::string& text) {
    // The count is of matches, not lines. The search restarts one byte past each match, so
    // overlapping matches count too: "aa" is found twice in "aaa". An empty text matches at every
    // offset and gives printed.size() + 1.
    size_t n = 0;
    for (size_t at = printed.find(text); at != std::string::npos; at = printed.find(text, at + 1))
        ++n;
    return n;
}

// Pixels as the segment holds them, read without the receiver.
std::vector<uint8_t> segmentPixels(const std::string& name) {
    // The reader opens the segment directly, so the bytes are checked as stored, before the
    // receiver converts them.
    spout::SharedFrameReader reader;
    std::vector<uint8_t> pixels;
    // open returns an empty string on success and a reason otherwise. On failure pixels stays
    // empty, and the caller's size check then fails instead of indexing past the end.
    if (reader.open(name).empty())
        reader.read(pixels);
    return pixels;
}

} // namespace

TEST_F(SpoutTextureTest, ATextureArrivesWithItsColoursInBothByteOrders) {
    // 6 x 4 pixels at 4 bytes each is 96 bytes, and each pixel's bytes differ, so a swap of any
    // two channels shows.
    const auto source = test::distinctRGBA(6, 4);
    // 0 is included to check which byte order the sender uses when it is given no format.
    for (uint32_t format : {87u, 28u, 0u}) {
        // Each format gets its own name, and the sender made in one pass is destroyed at the end
        // of that pass.
        std::string name = test::uniqueSenderName("colours");
        test::Texture sent(6, 4, &source);
        SpoutSender sender;
        ASSERT_TRUE(sender.CreateSender(name.c_str(), 6, 4, format));
        ASSERT_TRUE(sender.SendTexture(sent.id, GL_TEXTURE_2D, 6, 4, false, 0));

        // The segment holds B, G, R, A for 87 (and for 0, the default), R, G, B, A for 28.
        auto bytes = segmentPixels(name);
        // The segment holds tight rows: 96 bytes for 96 source bytes, with no padding.
        ASSERT_EQ(bytes.size(), source.size());
        // p steps one pixel (4 bytes) at a time. Green and alpha keep their places in every
        // format, and only bytes 0 and 2 may trade.
        for (size_t p = 0; p < bytes.size(); p += 4) {
            // Every format other than 28, including 0, is expected in swapped order: source byte 2
            // lands in segment byte 0.
            bool bgra = format != 28;
            EXPECT_EQ(bytes[p + 0], source[p + (bgra ? 2 : 0)]);
            EXPECT_EQ(bytes[p + 1], source[p + 1]);
            EXPECT_EQ(bytes[p + 2], source[p + (bgra ? 0 : 2)]);
            EXPECT_EQ(bytes[p + 3], source[p + 3]);
        }

        SpoutReceiver receiver;
        ASSERT_TRUE(connect(receiver, name));
        EXPECT_EQ(w, 6u);
        EXPECT_EQ(h, 4u);
        test::Texture received(6, 4);
        ASSERT_TRUE(receiver.ReceiveTexture(nameBuffer, w, h, received.id, GL_TEXTURE_2D, false, 0));
        // Whatever the segment's byte order, the receiver converts back, so all three formats give
        // the source bytes exactly.
        EXPECT_EQ(received.rgba(), source) << "format " << format;
        EXPECT_GL_OK();
    }
}

TEST_F(SpoutTextureTest, InvertFlipsTheRowsOnEitherSide) {
    std::string name = test::uniqueSenderName("invert");
    const auto source = test::distinctRGBA(3, 5);
    // The rectangle texture starts with no data. It shows that GL_TEXTURE_RECTANGLE is accepted as
    // a receiving target.
    test::Texture sent(3, 5, &source), received(3, 5), rectangle(3, 5, nullptr, GL_TEXTURE_RECTANGLE);
    SpoutSender sender;
    ASSERT_TRUE(sender.CreateSender(name.c_str(), 3, 5, 87));
    SpoutReceiver receiver;
    // The frame is published before any receiver exists, and a receiver that connects later still
    // gets it.
    ASSERT_TRUE(sender.SendTexture(sent.id, GL_TEXTURE_2D, 3, 5, true, 0));
    ASSERT_TRUE(connect(receiver, name));
    ASSERT_TRUE(receiver.ReceiveTexture(nameBuffer, w, h, received.id, GL_TEXTURE_2D, false, 0));
    // With 5 rows, the sender's invert moves row 0 to row 4 and row 1 to row 3, and leaves row 2
    // in place.
    EXPECT_EQ(received.rgba(), test::flipRows(source, 3, 5));
    // Inverting again on the receiving side undoes the sender's flip, so the rectangle holds the
    // source as it was.
    ASSERT_TRUE(receiver.ReceiveTexture(nameBuffer, w, h, rectangle.id, GL_TEXTURE_RECTANGLE, true, 0));
    EXPECT_EQ(rectangle.rgba(), source);
    EXPECT_GL_OK();
}

TEST_F(SpoutTextureTest, NewFramesReplaceOldOnesAndAQuietSenderChangesNothing) {
    std::string name = test::uniqueSenderName("frames");
    const auto first = test::distinctRGBA(4, 4, 1), second = test::distinctRGBA(4, 4, 77);
    test::Texture a(4, 4, &first), b(4, 4, &second), received(4, 4);
    SpoutSender sender;
    ASSERT_TRUE(sender.CreateSender(name.c_str(), 4, 4, 87));
    SpoutReceiver receiver;
    ASSERT_TRUE(connect(receiver, name));
    // The texture is filled with known bytes first, so any copy into it, even of zeros, would
    // show.
    test::Texture untouched(4, 4, &second);
    // The call must return true even though SendTexture was never called. Returning false would
    // read as a sender that is gone.
    EXPECT_TRUE(receiver.ReceiveTexture(nameBuffer, w, h, untouched.id, GL_TEXTURE_2D, false, 0))
        << "a sender that has published nothing is still there";
    EXPECT_EQ(untouched.rgba(), second);

    // Each send replaces the whole frame. The second receive must show only the second texture's
    // bytes.
    ASSERT_TRUE(sender.SendTexture(a.id, GL_TEXTURE_2D, 4, 4, false, 0));
    ASSERT_TRUE(receiver.ReceiveTexture(nameBuffer, w, h, received.id, GL_TEXTURE_2D, false, 0));
    EXPECT_EQ(received.rgba(), first);
    ASSERT_TRUE(sender.SendTexture(b.id, GL_TEXTURE_2D, 4, 4, false, 0));
    ASSERT_TRUE(receiver.ReceiveTexture(nameBuffer, w, h, received.id, GL_TEXTURE_2D, false, 0));
    EXPECT_EQ(received.rgba(), second);
    EXPECT_GL_OK();
}

TEST_F(SpoutTextureTest, ASizeChangeIsReportedBeforeAnyPixelIsCopied) {
    std::string name = test::uniqueSenderName("resize");
    const auto small = test::distinctRGBA(4, 4, 3), big = test::distinctRGBA(8, 6, 9);
    test::Texture smallTexture(4, 4, &small), bigTexture(8, 6, &big);
    SpoutSender sender;
    ASSERT_TRUE(sender.CreateSender(name.c_str(), 4, 4, 87));
    // The small frame is published before the receiver connects, so the first receive has pixels
    // to copy.
    ASSERT_TRUE(sender.SendTexture(smallTexture.id, GL_TEXTURE_2D, 4, 4, false, 0));
    SpoutReceiver receiver;
    ASSERT_TRUE(connect(receiver, name));
    test::Texture received(4, 4);
    ASSERT_TRUE(receiver.ReceiveTexture(nameBuffer, w, h, received.id, GL_TEXTURE_2D, false, 0));

    // The sender is made again at the new size, as its owner does on a size change.
    sender.ReleaseSender(0);
    // Recreating under the same name right after ReleaseSender shows that the release freed the
    // name.
    ASSERT_TRUE(sender.CreateSender(name.c_str(), 8, 6, 87));
    ASSERT_TRUE(sender.SendTexture(bigTexture.id, GL_TEXTURE_2D, 8, 6, false, 0));
    // This receive reports 8 x 6 through w and h and still returns true. The 4 x 4 texture it was
    // given is too small, so it gets no pixels, and the caller must make a texture of the new
    // size.
    ASSERT_TRUE(receiver.ReceiveTexture(nameBuffer, w, h, received.id, GL_TEXTURE_2D, false, 0));
    EXPECT_EQ(w, 8u);
    EXPECT_EQ(h, 6u);
    EXPECT_EQ(received.rgba(), small) << "the old texture is left alone";

    // Only a texture of the reported size, passed on the next call, receives the 8 x 6 frame (48
    // pixels, 192 bytes).
    test::Texture reallocated(8, 6);
    ASSERT_TRUE(receiver.ReceiveTexture(nameBuffer, w, h, reallocated.id, GL_TEXTURE_2D, false, 0));
    EXPECT_EQ(reallocated.rgba(), big);
    EXPECT_GL_OK();
}

TEST_F(SpoutTextureTest, AFrameLargerThanTheReceiverCanUseChangesNothingAndIsReportedOncePerEpisode) {
    std::string name = test::uniqueSenderName("bounded");
    // The forge writes the segment itself, so headers that no SpoutSender would produce can be
    // tested. It also removes the segment when the test ends.
    test::SegmentForge forge(name);
    const auto first = test::distinctRGBA(4, 4, 1), later = test::distinctRGBA(4, 4, 99);
    forge.write(rgbaHeader(4, 4, 1), first);
    SpoutReceiver receiver;
    ASSERT_TRUE(connect(receiver, name));
    test::Texture received(4, 4);
    ASSERT_TRUE(receiver.ReceiveTexture(nameBuffer, w, h, received.id, GL_TEXTURE_2D, false, 0));
    ASSERT_EQ(received.rgba(), first);

    // The sender claims 1 GiB a frame: nothing is taken, the caller keeps size and texture.
    const std::string refusal = "[SpoutReceiver] '" + name + "': a frame of 16384x16384 is larger than the "
                                "receiver can use (at most 16384 pixels a side and 67108864 pixels in all)\n";
    // 16384 x 16384 = 268435456 pixels, four times the 67108864 allowed, although each side is
    // within its bound. At 4 bytes a pixel that is 1 GiB. The write is sparse, so the header
    // claims that much without the test filling it.
    forge.writeSparse(rgbaHeader(16384, 16384, 2));
    ::testing::internal::CaptureStdout();
    // Three receives during one refusal: each returns true, since the sender is still there, and
    // none of them makes a large allocation.
    for (int i = 0; i < 3; ++i) {
        uint64_t allocations = test::largeAllocations();
        EXPECT_TRUE(receiver.ReceiveTexture(nameBuffer, w, h, received.id, GL_TEXTURE_2D, false, 0));
        // A receiver that sized a buffer from the header before refusing the frame would raise
        // this count.
        EXPECT_EQ(test::largeAllocations(), allocations);
    }
    std::string printed = ::testing::internal::GetCapturedStdout();
    // The three calls together print exactly one line, not one per call.
    EXPECT_EQ(printed, refusal) << "once for the whole episode";
    EXPECT_EQ(w, 4u);
    EXPECT_EQ(h, 4u);
    // The texture still holds the last frame that was accepted, and w, h stay at 4 x 4.
    EXPECT_EQ(received.rgba(), first);
    EXPECT_TRUE(receiver.IsConnected());

    // Back at a usable size the frames arrive again, and a later refusal is a new episode.
    forge.write(rgbaHeader(4, 4, 3), later);
    // One frame of a usable size ends the episode: it is copied in, and the receiver forgets that
    // it already spoke.
    ASSERT_TRUE(receiver.ReceiveTexture(nameBuffer, w, h, received.id, GL_TEXTURE_2D, false, 0));
    EXPECT_EQ(received.rgba(), later);
    forge.writeSparse(rgbaHeader(16384, 16384, 4));
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(receiver.ReceiveTexture(nameBuffer, w, h, received.id, GL_TEXTURE_2D, false, 0));
    // The fresh refusal prints the same line once more, which shows that the once-only rule is per
    // episode, not per receiver.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), refusal);
    EXPECT_GL_OK();
}

TEST_F(SpoutTextureTest, AStreamOfOneSizeAllocatesNothingPerFrame) {
    std::string name = test::uniqueSenderName("stream");
    // 128 x 128 x 4 bytes is 65536 bytes a frame, large enough to register in largeAllocations.
    constexpr int kSide = 128; // 64 KiB frames
    SpoutSender sender;
    ASSERT_TRUE(sender.CreateSender(name.c_str(), kSide, kSide, 87));
    SpoutReceiver receiver;
    ASSERT_TRUE(connect(receiver, name));
    test::Texture received(kSide, kSide);
    uint64_t allocations = 0;
    for (int i = 1; i <= 12; ++i) {
        const auto pixels = test::distinctRGBA(kSide, kSide, i);
        // A new sent texture is made each frame. Its allocation falls outside the measured window,
        // because before is read only after SendTexture.
        test::Texture sent(kSide, kSide, &pixels);
        ASSERT_TRUE(sender.SendTexture(sent.id, GL_TEXTURE_2D, kSide, kSide, false, 0));
        // Only allocations inside ReceiveTexture are counted.
        uint64_t before = test::largeAllocations();
        ASSERT_TRUE(receiver.ReceiveTexture(nameBuffer, w, h, received.id, GL_TEXTURE_2D, true, 0));
        // Frames 1 and 2 may allocate. From frame 3 to frame 12, any large allocation at all fails
        // the test.
        if (i > 2) // the buffers are made at the first two frames
            allocations += test::largeAllocations() - before;
        ASSERT_EQ(received.rgba(), test::flipRows(pixels, kSide, kSide));
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_GL_OK();
}

TEST_F(SpoutTextureTest, ASenderTooLargeIsNotConnectedToAndIsReportedOnce) {
    std::string name = test::uniqueSenderName("toolarge");
    test::SegmentForge forge(name);
    // 8193 x 8192 = 67117056 pixels, 8192 more than 8192 x 8192 = 67108864. Each side is small
    // enough on its own; only the total is over.
    forge.writeSparse(rgbaHeader(8193, 8192, 1)); // just over 8192 x 8192 in all
    SpoutReceiver receiver;
    ::testing::internal::CaptureStdout();
    // Each of the three attempts is refused before connecting, and together they print one line.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(connect(receiver, name));
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(linesWith(printed, "a frame of 8193x8192 is larger than the receiver can use"), 1u) << printed;
    EXPECT_FALSE(receiver.IsConnected());
    // A too-large sender is still listed with its size; only the receiver declines to connect to
    // it.
    EXPECT_TRUE(test::isListed(name, 8193, 8192)) << "the sender is alive, only too large";
}

TEST_F(SpoutTextureTest, TheLongestSideIsTheContextsLargestTextureAndAFixedOneWithoutAContext) {
    GLint largest = 0;
    // With a context current, maxTextureSide must equal GL_MAX_TEXTURE_SIZE.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    EXPECT_EQ(spout::maxTextureSide(), uint32_t(largest));
    // The test relies on the context allowing a side wider than the fixed bound, so that one
    // segment is refused without a context and taken with one.
    ASSERT_GT(largest, int(SpoutReceiver::kMaxSideWithoutContext)) << "this test needs a wider texture";

    std::string name = test::uniqueSenderName("wide");
    test::SegmentForge forge(name);
    // A single row one pixel wider than the fixed bound, at 4 bytes a pixel, every byte 7.
    forge.write(rgbaHeader(SpoutReceiver::kMaxSideWithoutContext + 1, 1, 1),
                std::vector<uint8_t>(size_t(SpoutReceiver::kMaxSideWithoutContext + 1) * 4, 7));
    SpoutReceiver receiver;
    // With no current context, maxTextureSide reports 0, and the receiver falls back to
    // kMaxSideWithoutContext.
    glfwMakeContextCurrent(nullptr);
    EXPECT_EQ(spout::maxTextureSide(), 0u);
    ::testing::internal::CaptureStdout();
    bool connectedWithoutContext = connect(receiver, name);
    std::string printed = ::testing::internal::GetCapturedStdout();
    // The context is made current again before any assertion, so an early return cannot leave
    // later tests without one.
    glfwMakeContextCurrent(test::GLTestContext::get()->window());
    EXPECT_FALSE(connectedWithoutContext);
    // The refusal names the fixed bound, not the context's larger one.
    EXPECT_EQ(linesWith(printed, "(at most 8192 pixels a side"), 1u) << printed;

    // Once the context is back, the same receiver connects to the same segment and reports its
    // full width.
    ASSERT_TRUE(connect(receiver, name)) << "the context holds textures that wide";
    EXPECT_EQ(w, SpoutReceiver::kMaxSideWithoutContext + 1);
    EXPECT_GL_OK();
}

TEST_F(SpoutTextureTest, TexturesThatDoNotFitAreRefusedAndTheCallersStateIsKept) {
    std::string name = test::uniqueSenderName("refuse");
    const auto source = test::distinctRGBA(4, 4), other = test::distinctRGBA(5, 4, 50);
    // wrong differs in width alone. bound is bound by the caller, to check that the binding
    // survives.
    test::Texture right(4, 4, &source), wrong(5, 4, &other), bound(2, 2);
    SpoutSender sender, rival;
    // A sender that was never created refuses to send.
    EXPECT_FALSE(sender.SendTexture(right.id, GL_TEXTURE_2D, 4, 4, false, 0)) << "not created";
    ASSERT_TRUE(sender.CreateSender(name.c_str(), 4, 4, 87));
    // While sender holds the name, a second sender cannot take it.
    EXPECT_FALSE(rival.CreateSender(name.c_str(), 4, 4, 87)) << "only one live sender per name";
    SpoutReceiver receiver;
    ASSERT_TRUE(connect(receiver, name));

    glBindTexture(GL_TEXTURE_2D, bound.id);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    // The texture is 5 x 4, but the call says 4 x 4, which is the sender's size.
    EXPECT_FALSE(sender.SendTexture(wrong.id, GL_TEXTURE_2D, 4, 4, false, 0));
    // Here the texture is right, but the declared 5 x 4 differs from the 4 x 4 the sender was
    // created with.
    EXPECT_FALSE(sender.SendTexture(right.id, GL_TEXTURE_2D, 5, 4, false, 0));
    EXPECT_FALSE(sender.SendTexture(0, GL_TEXTURE_2D, 4, 4, false, 0));
    // No texture was ever generated with this id.
    EXPECT_FALSE(sender.SendTexture(987654, GL_TEXTURE_2D, 4, 4, false, 0));
    // Only 2D and rectangle targets are used elsewhere in these tests, and a 3D target is refused
    // here.
    EXPECT_FALSE(sender.SendTexture(right.id, GL_TEXTURE_3D, 4, 4, false, 0));
    // Formats that do not convert to bytes: GL would refuse the transfer with an error.
    GLuint odd[2];
    glGenTextures(2, odd);
    glBindTexture(GL_TEXTURE_2D, odd[0]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8UI, 4, 4, 0, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, odd[1]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 4, 4, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glBindTexture(GL_TEXTURE_2D, bound.id);
    for (GLuint texture : odd)
        EXPECT_FALSE(sender.SendTexture(texture, GL_TEXTURE_2D, 4, 4, false, 0));
    // A good frame is published so that the receives below have something they could copy.
    ASSERT_TRUE(sender.SendTexture(right.id, GL_TEXTURE_2D, 4, 4, false, 0));
    for (GLuint texture : odd)
        EXPECT_TRUE(receiver.ReceiveTexture(nameBuffer, w, h, texture, GL_TEXTURE_2D, false, 0));
    EXPECT_TRUE(receiver.ReceiveTexture(nameBuffer, w, h, wrong.id, GL_TEXTURE_2D, false, 0))
        << "the sender is there; the texture is not its size and gets nothing";
    EXPECT_TRUE(receiver.ReceiveTexture(nameBuffer, w, h, 987654, GL_TEXTURE_2D, false, 0));

    GLint binding = 0, pack = 0, unpack = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    // All the refused and accepted calls above left the caller's binding and alignments as they
    // were.
    EXPECT_EQ(GLuint(binding), bound.id);
    EXPECT_EQ(pack, 1);
    EXPECT_EQ(unpack, 2);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The refused transfers wrote nothing into the 5 x 4 texture.
    EXPECT_EQ(wrong.rgba(), other) << "untouched";
    glDeleteTextures(2, odd);
    EXPECT_GL_OK();
}

// A caller's pixel store and pixel buffers that would spoil a transfer of tight rows from or to
// memory (the rows 8 bytes apart, within the 24 bytes of the image either way; or into and out
// of a buffer object): each transfer sets its own, moves the right bytes and puts the caller's back.
TEST_F(SpoutTextureTest, TransfersMoveTightRowsWhateverTheCallersPixelStoreAndLeaveItAsItWas) {
    // 3 x 2 pixels make rows of 12 bytes and an image of 24. With alignment 8, rows would be
    // padded to 16 bytes, and the second row would end at byte 28. With row length 2, rows would
    // sit 8 bytes apart. Either way, the wrong bytes would move.
    const auto source = test::distinctRGBA(3, 2), replacement = test::distinctRGBA(3, 2, 90);
    test::Texture texture(3, 2, &source), bound(2, 2);
    // One buffer is bound for packing and one for unpacking. A transfer that used them would move
    // the bytes into a buffer instead of the caller's memory.
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    // name is what gets set, query is what glGetIntegerv reads back, and value is what both the
    // setting and the read-back use.
    const struct {
        GLenum name, query;
        GLint value;
    } state[] = {{GL_PACK_ALIGNMENT, GL_PACK_ALIGNMENT, 8},
                 {GL_UNPACK_ALIGNMENT, GL_UNPACK_ALIGNMENT, 8},
                 {GL_PACK_ROW_LENGTH, GL_PACK_ROW_LENGTH, 2},
                 {GL_UNPACK_ROW_LENGTH, GL_UNPACK_ROW_LENGTH, 2},
                 {GL_PIXEL_PACK_BUFFER, GL_PIXEL_PACK_BUFFER_BINDING, GLint(buffers[0])},
                 {GL_PIXEL_UNPACK_BUFFER, GL_PIXEL_UNPACK_BUFFER_BINDING, GLint(buffers[1])},
                 {GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, GLint(bound.id)}};
    for (const auto& s : state) {
        // Buffer bindings are read back through their own query enums. The buffers are given
        // storage so that a misrouted transfer would go through quietly and be caught only by the
        // byte check.
        if (s.name == GL_PIXEL_PACK_BUFFER || s.name == GL_PIXEL_UNPACK_BUFFER) {
            glBindBuffer(s.name, GLuint(s.value));
            // 64 bytes is more than the 24-byte image, so a transfer into or out of either buffer
            // has room.
            glBufferData(s.name, 64, nullptr, GL_STREAM_COPY);
        } else if (s.name == GL_TEXTURE_2D) {
            glBindTexture(s.name, GLuint(s.value));
        } else {
            glPixelStorei(s.name, s.value);
        }
    }
    // After each transfer, every listed setting is checked against the value the caller set.
    auto expectCallersState = [&](const char* after) {
        for (const auto& s : state) {
            GLint value = -1;
            glGetIntegerv(s.query, &value);
            EXPECT_EQ(value, s.value) << "after the " << after << ", state 0x" << std::hex << s.query;
        }
    };
    std::vector<uint8_t> read;
    // Tight RGBA bytes come back, 24 of them, equal to the source, even with the padding and
    // row-length settings in force.
    ASSERT_TRUE(spout::readTexturePixels(texture.id, GL_TEXTURE_2D, 3, 2, spout::kFormatRGBA8, read));
    EXPECT_EQ(read, source);
    expectCallersState("read-back");
    // The upload must read the replacement's 24 bytes tightly from memory, not from the bound
    // unpack buffer.
    ASSERT_TRUE(
        spout::writeTexturePixels(texture.id, GL_TEXTURE_2D, 3, 2, spout::kFormatRGBA8, replacement.data()));
    expectCallersState("upload");

    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glDeleteBuffers(2, buffers);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The upload wrote the replacement's bytes into the texture in the right rows.
    EXPECT_EQ(texture.rgba(), replacement);
    EXPECT_GL_OK();
}

TEST_F(SpoutTextureTest, AGoneSenderIsReportedOnceAndCanBeJoinedAgainWhenBack) {
    std::string name = test::uniqueSenderName("back");
    SpoutSender sender;
    ASSERT_TRUE(sender.CreateSender(name.c_str(), 4, 4, 87));
    SpoutReceiver receiver;
    ASSERT_TRUE(connect(receiver, name));
    test::Texture received(4, 4);
    sender.ReleaseSender(0);
    // The first receive after the release notices that the sender is gone and disconnects.
    EXPECT_FALSE(receiver.ReceiveTexture(nameBuffer, w, h, received.id, GL_TEXTURE_2D, false, 0));
    EXPECT_FALSE(receiver.IsConnected());
    // Later receives keep failing without a reconnection.
    EXPECT_FALSE(receiver.ReceiveTexture(nameBuffer, w, h, received.id, GL_TEXTURE_2D, false, 0));
    // Until a sender exists under the name again, connecting fails.
    EXPECT_FALSE(connect(receiver, name));

    // The sender comes back at a different size, and reconnecting learns the new size.
    ASSERT_TRUE(sender.CreateSender(name.c_str(), 2, 3, 87));
    ASSERT_TRUE(connect(receiver, name));
    EXPECT_EQ(w, 2u);
    EXPECT_EQ(h, 3u);
    EXPECT_GL_OK();
}

TEST_F(SpoutTextureTest, AnEmptyNameJoinsTheFirstLiveSenderAndLearnsItsName) {
    // "\x01" sorts before every name other tests publish; ctest keeps out the other tests
    // that rely on it.
    test::ShmToItself shm;
    // The test fails rather than skips when /dev/shm is not held, because another test's senders
    // could sort first.
    ASSERT_TRUE(shm.held()) << shm.why();
    // Both stand for senders of other processes: this process's own are never joined so.
    std::string first = "\x01" + test::uniqueSenderName("first"), second = "\x02" + test::uniqueSenderName("2nd");
    // Stride is width x 4 and the pixel count follows from it: 5 x 2 gives 20 and 40 bytes, 3 x 7
    // gives 12 and 84.
    auto forge = [](test::SegmentForge& segment, uint32_t width, uint32_t height) {
        test::ForgedHeader header;
        header.width = width, header.height = height, header.stride = width * 4;
        header.pixelBytes = uint64_t(header.stride) * height;
        segment.write(header, std::vector<uint8_t>(header.pixelBytes, 9));
    };
    // second is forged before first, so the choice cannot come from creation order. The first name
    // in sort order must win.
    test::SegmentForge b(second), a(first);
    forge(b, 5, 2);
    forge(a, 3, 7);
    SpoutReceiver receiver;
    // An empty name asks for any sender. CreateReceiver writes the chosen name into this buffer.
    char name[256] = "";
    ASSERT_TRUE(receiver.CreateReceiver(name, w, h));
    EXPECT_EQ(std::string(name), first);
    EXPECT_EQ(w, 3u);
    // The size reported is first's own, 3 x 7, not second's.
    EXPECT_EQ(h, 7u);
}

TEST_F(SpoutTextureTest, NamesThatCannotBeSendersAreRefused) {
    SpoutReceiver receiver;
    SpoutSender sender;
    // No byte of the buffer is zero, so it holds no terminated name.
    char unterminated[256];
    std::memset(unterminated, 'x', sizeof unterminated);
    EXPECT_FALSE(receiver.CreateReceiver(unterminated, w, h));
    EXPECT_FALSE(receiver.CreateReceiver(nullptr, w, h));
    // 255 bytes plus the terminator fill the 256-byte buffer exactly.
    std::string longest(255, '.'); // fits the buffer, but not one file name once escaped
    char buffer[256];
    // Copying all 256 bytes takes the terminator along.
    std::memcpy(buffer, longest.c_str(), 256);
    EXPECT_FALSE(receiver.CreateReceiver(buffer, w, h));
    // The refusal leaves the caller's buffer untouched.
    EXPECT_EQ(std::string(buffer), longest) << "a refused name is left as it was";
    EXPECT_FALSE(sender.CreateSender(longest.c_str(), 4, 4, 87));
    EXPECT_FALSE(sender.CreateSender(nullptr, 4, 4, 87));
    // An empty name means "any" to a receiver, but a sender cannot publish under it.
    EXPECT_FALSE(sender.CreateSender("", 4, 4, 87));
    // None of the refused calls leaves a half-made receiver or sender.
    EXPECT_FALSE(receiver.IsConnected());
    EXPECT_FALSE(sender.IsCreated());
}

TEST_F(SpoutTextureTest, TheSelectionPanelListsLiveSendersAndDefusesTheirNames) {
    std::string plain = test::uniqueSenderName("listed");
    // The last five bytes start with a newline and a 0x1B byte, then three printable ones.
    std::string hostile = test::uniqueSenderName("evil") + "\n\x1b[2J";
    SpoutSender a, b;
    ASSERT_TRUE(a.CreateSender(plain.c_str(), 12, 34, 87));
    ASSERT_TRUE(b.CreateSender(hostile.c_str(), 5, 6, 87));
    SpoutReceiver receiver;
    ::testing::internal::CaptureStdout();
    // With no window given, the panel prints its listing to standard output and still returns
    // true.
    EXPECT_TRUE(receiver.SelectSenderPanel(nullptr));
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[SpoutReceiver] live senders:\n"), std::string::npos) << out;
    EXPECT_NE(out.find("'" + plain + "' 12x34\n"), std::string::npos) << out;
    // The five appended bytes are dropped and rebuilt escaped: the two control bytes become \x0A
    // and \x1B, and the printable three stay as they are.
    std::string defused = hostile.substr(0, hostile.size() - 5) + "\\x0A\\x1B[2J";
    EXPECT_NE(out.find("'" + defused + "' 5x6\n"), std::string::npos) << out;
    // No raw 0x1B byte appears anywhere in what was printed.
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
}

TEST_F(SpoutTextureTest, AnEmptyNamePassesOverOtherUsersSendersAndSaysSoOncePerName) {
    OTHER_USERS_TEST();
    // The other user's sender sorts first, and is readable by everyone.
    std::string foreign = "\x01" + test::uniqueSenderName("daemons"), own = "\x02" + test::uniqueSenderName("ours");
    test::SegmentForge foreignCleanup(foreign), ownSegment(own);
    // The segment is made by the daemon user with mode 0644, so this user can read it but does not
    // own it. An empty said means it was made.
    ASSERT_EQ(test::runAs(test::kDaemon, [&] { return test::makeSegmentFile(foreign, 0644); }).said, "");
    // The default header's 4 x 3 pixels at 4 bytes each need the 48 bytes given here.
    ownSegment.write(test::ForgedHeader{}, std::vector<uint8_t>(48, 9));
    const std::string passedOver = "[SpoutReceiver] '\\x01" + foreign.substr(1) +
                                   "' is passed over: it is a file of another user (daemon, uid 1); only "
                                   "senders of this user are taken\n";

    SpoutReceiver receiver;
    char name[256] = "";
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(receiver.CreateReceiver(name, w, h));
    // Tests running beside this one may leave other users' segments too.
    EXPECT_EQ(linesWith(::testing::internal::GetCapturedStdout(), passedOver), 1u);
    // Although foreign sorts first and is readable, the receiver skips it and takes this user's
    // own segment.
    EXPECT_EQ(std::string(name), own);
    // The buffer is emptied again, or the next call would connect by name instead of searching.
    name[0] = 0;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(receiver.CreateReceiver(name, w, h));
    receiver.SelectSenderPanel(nullptr);
    std::string again = ::testing::internal::GetCapturedStdout();
    // This receiver has already said its line for that name, and its panel does not list the other
    // user's sender.
    EXPECT_EQ(again.find("daemons"), std::string::npos) << "said once per name, and not listed: " << again;

    SpoutReceiver other; // the Space key's listing says it too
    ::testing::internal::CaptureStdout();
    // A receiver that has said nothing yet prints the line once in its listing.
    other.SelectSenderPanel(nullptr);
    std::string listing = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(linesWith(listing, passedOver), 1u) << listing;
    // The passed-over line comes before the listing's heading.
    EXPECT_LT(listing.find(passedOver), listing.find("live senders:")) << listing;
    // Only this user's segment is listed, escaped and with its default 4 x 3 size.
    EXPECT_NE(listing.find("'\\x02" + own.substr(1) + "' 4x3\n"), std::string::npos) << listing;
}

TEST_F(SpoutTextureTest, AnEmptyNameLooksPastAFloodOfAnotherUsersEntriesOpeningNoneAndNamingTheOwnerOnlyToSayIt) {
    OTHER_USERS_TEST();
    // 300 segments owned by daemon stand between the search and this user's segment.
    test::ForeignSegments flood(test::kDaemon, 300);
    ASSERT_TRUE(flood.made()) << flood.error();
    const std::string own = "\x01" + test::uniqueSenderName("ours");
    test::SegmentForge ownSegment(own);
    ownSegment.write(test::ForgedHeader{}, std::vector<uint8_t>(48, 9));
    test::ShmOpens opens;
    ASSERT_TRUE(opens.watching());
    // take returns the files opened since the last call. Only files that decode to a name in the
    // flood are counted.
    auto floodOpened = [&] {
        size_t n = 0;
        for (const std::string& file : opens.take())
            if (auto name = spout::decodeSegmentFileName(file); name && flood.holds(*name))
                ++n;
        return n;
    };

    SpoutReceiver receiver;
    char name[256] = "";
    // One look is one call; a folder fuller than one look's share takes more of them.
    auto connectUnderAnEmptyName = [&] {
        // The search moves on with each call. 1000 calls bound it, so a receiver that never gets
        // past the flood fails the test instead of hanging.
        for (int look = 0; look < 1000; ++look) {
            name[0] = 0;
            if (receiver.CreateReceiver(name, w, h))
                return true;
        }
        return false;
    };
    // Owner lookups are counted from here, to compare with the lines printed.
    uint64_t lookups = test::userLookups();
    ::testing::internal::CaptureStdout();
    const bool connected = connectUnderAnEmptyName();
    const std::string said = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(connected);
    EXPECT_EQ(std::string(name), own);
    const size_t lines = linesWith(said, "' is passed over: ");
    EXPECT_GT(lines, 0u);
    // Each printed line costs exactly one lookup, and a passed-over entry that is not printed
    // costs none.
    EXPECT_EQ(test::userLookups() - lookups, lines) << "an owner is looked up for a line that is said, only";
    // The flood's owners were judged without opening a single one of their files.
    EXPECT_EQ(floodOpened(), 0u);

    // Later looks say nothing more of the same names and look no one up.
    lookups = test::userLookups();
    ::testing::internal::CaptureStdout();
    // Three more searches and a listing, all with the same receiver.
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_TRUE(connectUnderAnEmptyName());
    receiver.SelectSenderPanel(nullptr);
    const std::string again = ::testing::internal::GetCapturedStdout();
    // Any new lines, such as those for other tests' segments, still cost one lookup each.
    EXPECT_EQ(test::userLookups() - lookups, linesWith(again, "' is passed over: "));
    EXPECT_EQ(again.find("flood-"), std::string::npos) << again;
    EXPECT_EQ(floodOpened(), 0u);
    // The watch did not overflow, so the zero counts above cover every open that happened.
    ASSERT_FALSE(opens.overflowed());
}

TEST_F(SpoutTextureTest, ANamedSenderThatIsNotTakenIsToldOnceWithTheReason) {
    struct Case {
        const char* what;
        // Each change spoils one field of an otherwise valid default header.
        void (*change)(test::ForgedHeader&);
        const char* said;
    };
    // With width, stride and pixel bytes zeroed, the message reads 0x3, taking the default height
    // of 3.
    const Case cases[] = {
        {"bad magic", [](test::ForgedHeader& h) { h.magic = 0x12345678; }, "not a shared frame (bad magic number)"},
        {"bad size", [](test::ForgedHeader& h) { h.width = 0, h.stride = 0, h.pixelBytes = 0; }, "bad size 0x3"},
        {"bad format", [](test::ForgedHeader& h) { h.format = 2; }, "unsupported format 2"},
        {"future stamp", [](test::ForgedHeader& h) { h.publishedNanos += 60'000'000'000ull; },
         "its time stamp lies in the future"},
        {"odd sequence", [](test::ForgedHeader& h) { h.sequence = 7; },
         "it shows no whole frame (its sequence number stays odd, as while a frame is written)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = test::uniqueSenderName("garbage");
        test::SegmentForge forge(name);
        test::ForgedHeader header;
        c.change(header);
        forge.write(header, std::vector<uint8_t>(48, 1));
        SpoutReceiver receiver;
        ::testing::internal::CaptureStdout();
        // Three refused attempts print one line between them.
        for (int attempt = 0; attempt < 3; ++attempt)
            EXPECT_FALSE(connect(receiver, name));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[SpoutReceiver] '" + name + "' is not taken: " + c.said + "\n");
        EXPECT_FALSE(receiver.IsConnected());
    }
    // A link is never followed; a name under which nothing exists, or a sender that stopped
    // (said when it went), is only waited for.
    std::string linked = test::uniqueSenderName("link"), absent = test::uniqueSenderName("absent"),
                stopped = test::uniqueSenderName("stopped");
    test::SegmentForge link(linked), dead(stopped);
    // The name is made a symbolic link to a system file, and the receiver must refuse it without
    // following it.
    ASSERT_EQ(test::makeSegmentLink(linked, "/etc/passwd"), "");
    test::ForgedHeader stale;
    // The time stamp is pushed 3 seconds into the past, so the segment reads as a sender that has
    // stopped.
    stale.publishedNanos -= 3'000'000'000ull;
    dead.write(stale, std::vector<uint8_t>(48, 1));
    SpoutReceiver receiver;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(connect(receiver, linked));
    EXPECT_FALSE(connect(receiver, absent));
    EXPECT_FALSE(connect(receiver, stopped));
    // Of the three, only the link prints a line. The absent and stopped names are silent.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[SpoutReceiver] '" + linked + "' is not taken: the name holds a link, not a segment\n");
}

TEST_F(SpoutTextureTest, ANamedSenderOfAnotherUserIsNotTakenAndSaysWhyOnce) {
    OTHER_USERS_TEST();
    std::string name = test::uniqueSenderName("theirs");
    test::SegmentForge cleanup(name);
    // The file is owned by nobody with mode 0600.
    ASSERT_EQ(test::runAs(test::kNobody, [&] { return test::makeSegmentFile(name, 0600); }).said, "");
    SpoutReceiver receiver;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(connect(receiver, name));
    EXPECT_FALSE(connect(receiver, name));
    // Two refusals print one line, which names the owner and its uid.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[SpoutReceiver] '" + name + "' is not taken: it is a file of another user (nobody, uid 65534); only "
              "senders of this user are taken\n");
}

// A segment of this user's own that its group or others may write could hold anyone's frames:
// it is not taken, with one line, when it is found so or made so after the receiver connected.
TEST_F(SpoutTextureTest, ASegmentOfThisUserThatOthersMayWriteIsNotTaken) {
    struct Case {
        mode_t mode;
        const char* writers; // "" when taken
    };
    // 0400 and 0644 are taken because no one but the owner may write. Any group or other write bit
    // gets a refusal.
    const Case cases[] = {{0600, ""},       {0644, ""},       {0400, ""},
                          {0666, "others"}, {0602, "others"}, {0620, "its group"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::string name = test::uniqueSenderName("mode");
        test::SegmentForge forge(name);
        forge.write(test::ForgedHeader{}, std::vector<uint8_t>(48, 5));
        const std::string path = "/dev/shm" + test::shmNameOf(name);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        char bits[8];
        // %04o prints the mode as four octal digits, 0620 becomes "0620", and it fits the 8-byte
        // buffer with its terminator.
        std::snprintf(bits, sizeof bits, "%04o", unsigned(c.mode));
        const std::string why = std::string(c.writers) + " can write into it (mode " + bits +
                                "); only a segment that this user alone can write is taken";
        SpoutReceiver receiver;
        ::testing::internal::CaptureStdout();
        const bool taken = connect(receiver, name);
        // A second connect gives the same answer and prints nothing more.
        const bool again = connect(receiver, name);
        const std::string said = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(taken, *c.writers == 0);
        EXPECT_EQ(again, taken);
        EXPECT_EQ(said, *c.writers ? "[SpoutReceiver] '" + name + "' is not taken: " + why + "\n" : "")
            << "said once";
        // The listing check agrees with connecting: a refused segment is not listed either.
        EXPECT_EQ(test::isListed(name), taken) << "a look for senders passes it over too";
    }

    std::string name = test::uniqueSenderName("made-writable");
    test::SegmentForge forge(name);
    forge.write(test::ForgedHeader{}, std::vector<uint8_t>(48, 5));
    SpoutReceiver receiver;
    ASSERT_TRUE(connect(receiver, name));
    // Write access for others is granted only after the receiver connected.
    ASSERT_EQ(::chmod(("/dev/shm" + test::shmNameOf(name)).c_str(), 0666), 0);
    test::Texture texture(4, 3);
    ::testing::internal::CaptureStdout();
    // The next receive checks the mode again, drops the sender and prints that it is gone, with
    // the reason.
    EXPECT_FALSE(receiver.ReceiveTexture(nameBuffer, w, h, texture.id, GL_TEXTURE_2D, false, 0));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[SpoutReceiver] '" + name +
                  "' is gone: others can write into it (mode 0666); only a segment that this user alone can "
                  "write is taken\n");
    EXPECT_FALSE(receiver.IsConnected());
    EXPECT_GL_OK();
}
