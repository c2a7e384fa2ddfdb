// The application's named senders and receivers: when the platform sender is made again,
// the console lines, size changes, a sender that goes and comes back, names.

#include <epoxy/gl.h>

#include <cstring>

#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "OtherUser.h"
#include "SegmentForge.h"
#include "SharedFrameReader.h"
#include "ShmToItself.h"
#include "SpoutLib.h"
#include "ofTexture.h"

namespace {

// Each test gets a fresh sender name from test::uniqueSenderName and a test::SegmentForge built on
// that name, both kept as fields so they live for the whole test.
class SpoutLibTest : public test::GLTest {
protected:
    // What the call printed on the console.
    template <class F>
    static std::string printed(F&& call) {
        ::testing::internal::CaptureStdout();
        // Only what the call writes to stdout between these two calls is returned, so the tests
        // compare exact console lines and an empty string means the call printed nothing.
        call();
        return ::testing::internal::GetCapturedStdout();
    }

    // A w x h RGBA8 texture of distinct pixels.
    static void fill(ofTexture& texture, int w, int h, int seed) {
        ofPixels pixels;
        pixels.allocate(size_t(w), size_t(h), 4);
        // Bytes are seed + 11·i modulo 256; since 11 and 256 share no factor, the first 256 bytes
        // all differ. The 8 x 6 texture needs 192 bytes, so a wrong or shifted copy shows up as a
        // mismatch.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(seed + i * 11);
        // The texture is allocated at w x h RGBA8 before loading, so the 4-channel pixels upload
        // at that size.
        texture.allocate(w, h, GL_RGBA8);
        texture.loadData(pixels);
    }

    static ofPixels contents(ofTexture& texture) {
        ofPixels pixels;
        texture.readToPixels(pixels);
        return pixels;
    }

    std::string name = test::uniqueSenderName("lib");
    test::SegmentForge cleanup{name};
};

// Width, height and channels are compared before memcmp, so by the time a.size() bytes are
// compared, b holds the same number.
bool samePixels(const ofPixels& a, const ofPixels& b) {
    return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight() &&
           a.getNumChannels() == b.getNumChannels() && std::memcmp(a.getData(), b.getData(), a.size()) == 0;
}

} // namespace

// The console line appears only when the platform sender is (re)made: at the first send, at a new
// size, and after release. A send at the same size prints nothing.
TEST_F(SpoutLibTest, TheSenderIsMadeAtTheFirstSendAndAgainAtEachNewSize) {
    auto sender = SpoutLib::Sender::create(name);
    EXPECT_FALSE(test::isListed(name)) << "nothing before the first send";
    ofTexture small, big;
    fill(small, 4, 4, 1);
    fill(big, 8, 6, 2);
    const std::string line = "[SpoutLib::Sender] '" + name + "' is created\n";

    EXPECT_EQ(printed([&] { sender->send(small, false, 87); }), line);
    EXPECT_TRUE(test::isListed(name, 4, 4));
    EXPECT_EQ(printed([&] { sender->send(small, false, 87); }), "") << "same size: the same sender";
    EXPECT_EQ(printed([&] { sender->send(big, false, 87); }), line);
    EXPECT_TRUE(test::isListed(name, 8, 6));

    // After release the name is unlisted, and the next send prints the creation line again.
    sender->release();
    EXPECT_FALSE(test::isListed(name));
    EXPECT_EQ(printed([&] { sender->send(big, false, 87); }), line) << "a released sender starts afresh";
    sender.reset();
    EXPECT_FALSE(test::isListed(name)) << "destruction releases";
    EXPECT_GL_OK();
}

// An unallocated texture prints one message and leaves the existing 4 x 4 sender listed and
// reused. A sender that never sent prints the same message.
TEST_F(SpoutLibTest, AnUnallocatedTextureIsReportedAndChangesNothing) {
    auto sender = SpoutLib::Sender::create(name);
    ofTexture texture, empty;
    fill(texture, 4, 4, 5);
    sender->send(texture, false, 87);
    EXPECT_EQ(printed([&] { sender->send(empty, false, 87); }), "[SpoutLib::Sender] texture is not allocated\n");
    EXPECT_TRUE(test::isListed(name, 4, 4));
    EXPECT_EQ(printed([&] { sender->send(texture, false, 87); }), "") << "the existing sender is used";

    auto fresh = SpoutLib::Sender::create(test::uniqueSenderName("fresh"));
    EXPECT_EQ(printed([&] { fresh->send(empty, false, 87); }), "[SpoutLib::Sender] texture is not allocated\n");
    EXPECT_GL_OK();
}

// While another SpoutSender holds the name, each send fails without a line. The first send after
// the rival releases creates the sender and prints the usual line.
TEST_F(SpoutLibTest, ARefusedCreationPrintsNothingAndIsTriedAgainAtTheNextSend) {
    SpoutSender rival; // holds the name in the meantime
    ASSERT_TRUE(rival.CreateSender(name.c_str(), 2, 2, 87));
    auto sender = SpoutLib::Sender::create(name);
    ofTexture texture;
    fill(texture, 4, 4, 9);
    EXPECT_EQ(printed([&] { sender->send(texture, false, 87); }), "");
    EXPECT_EQ(printed([&] { sender->send(texture, false, 87); }), "");
    rival.ReleaseSender(0);
    EXPECT_EQ(printed([&] { sender->send(texture, false, 87); }), "[SpoutLib::Sender] '" + name + "' is created\n");
    EXPECT_TRUE(test::isListed(name, 4, 4));
    EXPECT_GL_OK();
}

TEST_F(SpoutLibTest, ANameThatAnotherUsersFileOrLinkHoldsIsLeftAloneAndSaidOnce) {
    OTHER_USERS_TEST();
    struct Case {
        const char* kind;
        std::string (*make)(const std::string& name);
    };
    // Each case puts something under the name as the daemon user: a plain file, or a link to
    // another path.
    const Case cases[] = {
        {"a file", test::makeGarbageFile},
        {"a link", [](const std::string& n) { return test::makeSegmentLink(n, "/etc/passwd"); }},
    };
    ofTexture texture;
    fill(texture, 4, 4, 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string taken = test::uniqueSenderName("taken");
        test::SegmentForge entry(taken);
        // The entry must be made with nothing reported, so the checks below test the sender and
        // not the setup.
        ASSERT_EQ(test::runAs(test::kDaemon, [&] { return c.make(taken); }).said, "");
        auto sender = SpoutLib::Sender::create(taken);
        EXPECT_EQ(printed([&] { sender->send(texture, false, 87); }),
                  "[SpoutLib::Sender] '" + taken + "' cannot be created: the name is taken by " + c.kind +
                      " of another user (daemon, uid 1), which is left alone\n");
        // After the one refusal message, three more sends print nothing, so the refusal is not
        // repeated each frame.
        EXPECT_EQ(printed([&] {
                      for (int frame = 0; frame < 3; ++frame)
                          sender->send(texture, false, 87);
                  }),
                  "") << "said once, not every frame";
        // The entry still belongs to the daemon user after the sends, so it was left alone.
        EXPECT_EQ(test::ownerOfName(taken), long(test::kDaemon));
        // Once the other user's entry is gone, the next send creates the sender normally.
        entry.remove();
        EXPECT_EQ(printed([&] { sender->send(texture, false, 87); }), "[SpoutLib::Sender] '" + taken + "' is created\n");
        EXPECT_TRUE(test::isListed(taken, 4, 4));
    }
    EXPECT_GL_OK();
}

// A depth texture is allocated but has no colour to publish. The creation line still prints each
// time, because the failed send drops the platform sender and the next send makes it again.
TEST_F(SpoutLibTest, AFailedSendDropsThePlatformSenderSoTheNextSendMakesItAgain) {
    auto sender = SpoutLib::Sender::create(name);
    ofTexture depth; // allocated, but no colour the platform sender can publish
    depth.allocate(4, 4, GL_DEPTH_COMPONENT24);
    ASSERT_TRUE(depth.isAllocated());
    const std::string line = "[SpoutLib::Sender] '" + name + "' is created\n";
    EXPECT_EQ(printed([&] { sender->send(depth, false, 87); }), line);
    EXPECT_FALSE(test::isListed(name)) << "released after the failed send";
    EXPECT_EQ(printed([&] { sender->send(depth, false, 87); }), line);
    EXPECT_GL_OK();
}

TEST_F(SpoutLibTest, TheReceiverConnectsFollowsSizesAndReconnectsAfterTheSenderIsBack) {
    auto receiver = SpoutLib::Receiver::create(name, GL_RGBA8);
    EXPECT_EQ(receiver->getName(), name);
    // With no sender, receive returns false, prints nothing and leaves the texture unallocated.
    EXPECT_EQ(printed([&] { EXPECT_FALSE(receiver->receive(false)); }), "") << "no sender yet: silent";
    EXPECT_FALSE(receiver->texture.isAllocated());

    auto sender = SpoutLib::Sender::create(name);
    ofTexture small, big;
    fill(small, 4, 4, 3);
    fill(big, 8, 6, 4);
    printed([&] { sender->send(small, false, 87); });
    EXPECT_EQ(printed([&] { EXPECT_TRUE(receiver->receive(false)); }),
              "[SpoutLib::Receiver] '" + name + "' is created 4x4\n");
    ASSERT_TRUE(receiver->texture.isAllocated());
    EXPECT_EQ(receiver->texture.getWidth(), 4);
    // The first receive connects and allocates 4 x 4; the pixels are compared after a second
    // receive.
    EXPECT_TRUE(receiver->receive(false));
    EXPECT_TRUE(samePixels(contents(receiver->texture), contents(small)));

    printed([&] { sender->send(big, false, 87); });
    // After the sender grows to 8 x 6, two receives succeed without a line and the texture takes
    // the new size and pixels.
    EXPECT_EQ(printed([&] {
                  EXPECT_TRUE(receiver->receive(false));
                  EXPECT_TRUE(receiver->receive(false));
              }),
              "") << "a size change reallocates without a line";
    EXPECT_EQ(receiver->texture.getWidth(), 8);
    EXPECT_EQ(receiver->texture.getHeight(), 6);
    EXPECT_TRUE(samePixels(contents(receiver->texture), contents(big)));

    // A released sender makes receive return false and deallocates the texture; later receives
    // stay false until the sender sends again.
    sender->release();
    EXPECT_FALSE(receiver->receive(false));
    EXPECT_FALSE(receiver->texture.isAllocated()) << "a lost sender clears the texture";
    EXPECT_FALSE(receiver->receive(false)) << "and it is not back yet";

    printed([&] { sender->send(small, false, 87); });
    EXPECT_EQ(printed([&] { EXPECT_TRUE(receiver->receive(false)); }),
              "[SpoutLib::Receiver] '" + name + "' is created 4x4\n");
    EXPECT_GL_OK();
}

TEST_F(SpoutLibTest, NamesAreKeptCutOrLearned) {
    // A 300-character name is cut to 255 characters.
    auto longName = SpoutLib::Receiver::create(std::string(300, 'n'), GL_RGBA8);
    EXPECT_EQ(longName->getName(), std::string(255, 'n'));
    EXPECT_FALSE(longName->receive(false)) << "no sender could have it";

    // An empty name joins the first live sender of another process, whose name the receiver
    // then reports; this process's own sender sorts before it and is passed over.
    test::ShmToItself shm;
    ASSERT_TRUE(shm.held()) << shm.why();
    // The control-byte prefixes make this process's own sender sort before the other one. Stdout
    // shows the \x01 escaped as "\x01". The other segment's 48 bytes make one 4 x 3 RGBA frame
    // (4·3·4 = 48), which is the size the receiver reports.
    std::string own = "\x01\x01" + name, other = "\x01" + name;
    test::SegmentForge ownCleanup(own);
    auto sender = SpoutLib::Sender::create(own);
    ofTexture texture;
    fill(texture, 3, 2, 1);
    printed([&] { sender->send(texture, false, 87); });
    ASSERT_TRUE(test::isListed(own, 3, 2));
    test::SegmentForge otherProcess(other);
    otherProcess.write(test::ForgedHeader{}, std::vector<uint8_t>(48, 200));
    auto anyone = SpoutLib::Receiver::create("", GL_RGBA8);
    EXPECT_EQ(printed([&] { EXPECT_TRUE(anyone->receive(false)); }),
              "[SpoutLib::Receiver] '\\x01" + name + "' is created 4x3\n");
    EXPECT_EQ(anyone->getName(), other);

    // Without the other, it still never joins its own (other tests' senders may be live).
    otherProcess.remove();
    // Once the other segment is removed, an empty-name receiver may join some other live sender,
    // but never this process's own.
    auto nobody = SpoutLib::Receiver::create("", GL_RGBA8);
    nobody->receive(false);
    EXPECT_NE(nobody->getName(), own);
    EXPECT_GL_OK();
}
