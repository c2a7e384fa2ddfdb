/*
 * Tests OSC encoding and UDP sending against the tests' own decoder and receiver. Bundles of
 * ofxOscMessage values go through ofxOscEncode and osctest::decode and must come back field for
 * field. ofxOscEncodedSize must equal the encoded length for string lengths and argument counts
 * around the 4-byte padding. The sender tests require setup before any send succeeds and one
 * datagram per sendBundle call. Refused destinations must be reported through getError without
 * throwing, and an oversized bundle must fail without stopping later sends.
 */
#include <gtest/gtest.h>

#include <string>

#include "OscDecoder.h"
#include "OscPeers.h"
#include "ofxOscPacket.h"
#include "ofxOscSender.h"

namespace {

// Adds one string, one int and one float argument, so the type tags read "sif".
ofxOscMessage message(const std::string& address, const std::string& text, int32_t i, float f) {
    ofxOscMessage m;
    m.setAddress(address);
    m.addStringArg(text);
    m.addIntArg(i);
    m.addFloatArg(f);
    return m;
}

} // namespace

TEST(OscPacket, BundlesDecodeToWhatWasPut) {
    ofxOscBundle bundle;
    bundle.addMessage(message("/a", "set", -7, 0.25f));
    // Edge values: an empty string, the largest int32 and a small negative float must all survive
    // the round trip exactly.
    bundle.addMessage(message("/tuio/2Dblb", "", 2147483647, -1e-3f));
    std::vector<char> bytes;
    size_t length = ofxOscEncode(bundle, bytes);
    ASSERT_EQ(length, bytes.size());
    ASSERT_GT(length, 0u);

    osctest::Packet packet = osctest::decode(bytes);
    EXPECT_TRUE(packet.bundle);
    EXPECT_EQ(packet.timeTag, 1u) << "immediately";
    ASSERT_EQ(packet.messages.size(), 2u);
    const osctest::Message& first = packet.messages[0];
    EXPECT_EQ(first.address, "/a");
    EXPECT_EQ(first.typeTags, "sif");
    EXPECT_EQ(first.args[0].s, "set");
    EXPECT_EQ(first.args[1].i, -7);
    EXPECT_EQ(first.args[2].f, 0.25f);
    const osctest::Message& second = packet.messages[1];
    EXPECT_EQ(second.args[0].s, "");
    EXPECT_EQ(second.args[1].i, 2147483647);
    EXPECT_EQ(second.args[2].f, -1e-3f);
}

TEST(OscPacket, PlannedSizesEqualTheEncodedLength) {
    // Strings of every length around the 4-byte padding, and argument counts around it too.
    for (size_t length = 0; length < 9; ++length) {
        for (int ints = 0; ints < 6; ++ints) {
            ofxOscMessage m;
            m.setAddress("/" + std::string(length, 'x'));
            m.addStringArg(std::string(length, 'y'));
            for (int i = 0; i < ints; ++i)
                m.addIntArg(i);
            ofxOscBundle bundle;
            bundle.addMessage(m);
            bundle.addMessage(m);
            std::vector<char> bytes;
            ASSERT_EQ(ofxOscEncode(bundle, bytes), ofxOscEncodedSize(bundle)) << length << " " << ints;
            // The bundle head is 16 bytes: "#bundle" with its null, then an 8-byte time tag. Each
            // element then adds a 4-byte size before the message.
            EXPECT_EQ(ofxOscEncodedSize(bundle), 16 + 2 * (4 + ofxOscEncodedSize(m)));
            EXPECT_NO_THROW(osctest::decode(bytes));
        }
    }
    ofxOscMessage m;
    m.setAddress("/tuio/2Dblb");
    m.addStringArg("fseq");
    m.addIntArg(1);
    // Worked size: "/tuio/2Dblb" with its null is 12 bytes, ",si" pads to 4, "fseq" pads to 8, and
    // the int takes 4.
    EXPECT_EQ(ofxOscEncodedSize(m), 12u + 4 + 8 + 4);
}

TEST(OscMessage, ReportsItsArgumentTypes) {
    ofxOscMessage m = message("/x", "s", 1, 2);
    EXPECT_EQ(m.getArgType(0), 's');
    EXPECT_EQ(m.getArgType(1), 'i');
    EXPECT_EQ(m.getArgType(2), 'f');
    // An index past the last argument must give 0 rather than throw.
    EXPECT_EQ(m.getArgType(3), 0);
    m.clear();
    EXPECT_EQ(m.getNumArgs(), 0u);
    EXPECT_EQ(m.getAddress(), "");
}

TEST(OscSender, SendsOneDatagramPerBundle) {
    osctest::UdpReceiver receiver;
    ofxOscSender sender;
    EXPECT_FALSE(sender.isReady());
    ofxOscBundle bundle;
    bundle.addMessage(message("/ping", "hello", 42, 1.5f));
    EXPECT_FALSE(sender.sendBundle(bundle)) << "nothing to send to before set-up";

    // Spaces around the host must still be accepted. The port is the receiver's, so the datagrams
    // stay on loopback.
    ASSERT_TRUE(sender.setup(" 127.0.0.1 ", receiver.port())) << sender.getError();
    EXPECT_TRUE(sender.isReady());
    EXPECT_TRUE(sender.sendBundle(bundle));
    EXPECT_TRUE(sender.sendBundle(bundle));
    // Each receive takes one datagram, so the second receive succeeding shows that the two sends
    // made separate datagrams.
    auto datagram = receiver.receive();
    ASSERT_TRUE(datagram);
    osctest::Packet packet = osctest::decode(*datagram);
    ASSERT_EQ(packet.messages.size(), 1u);
    EXPECT_EQ(packet.messages[0].args[0].s, "hello");
    EXPECT_TRUE(receiver.receive());
}

TEST(OscSender, RefusesDestinationsItCannotUseWithoutThrowing) {
    struct Case {
        const char* host;
        int port;
    } cases[] = {
        {"127.0.0.1", 0},     {"127.0.0.1", -1},         {"127.0.0.1", 65536},
        {"0.0.0.0", 3333},    {"255.255.255.255", 3333}, {"no such host", 3333},
        {"bad_host!", 3333},  {"", 3333},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + ":" + std::to_string(c.port));
        ofxOscSender sender;
        bool ok = true;
        // ok starts true, so EXPECT_FALSE passes only when setup really returns false, not when it
        // throws.
        EXPECT_NO_THROW(ok = sender.setup(c.host, c.port));
        EXPECT_FALSE(ok);
        EXPECT_FALSE(sender.isReady());
        EXPECT_FALSE(sender.getError().empty());
        ofxOscBundle bundle;
        EXPECT_FALSE(sender.sendBundle(bundle));
    }
}

TEST(OscSender, RefusesABundleLongerThanADatagram) {
    osctest::UdpReceiver receiver;
    ofxOscSender sender;
    ASSERT_TRUE(sender.setup("127.0.0.1", receiver.port()));
    ofxOscMessage big;
    big.setAddress("/big");
    // 70000 bytes exceed the 65507-byte payload limit of an IPv4 UDP datagram.
    big.addStringArg(std::string(70000, 'x'));
    ofxOscBundle bundle;
    bundle.addMessage(big);
    EXPECT_FALSE(sender.sendBundle(bundle));
    EXPECT_FALSE(sender.getError().empty());
    ofxOscBundle small;
    small.addMessage(message("/after", "", 1, 1));
    EXPECT_TRUE(sender.sendBundle(small)) << "the sender goes on";
    auto datagram = receiver.receive();
    ASSERT_TRUE(datagram);
    // The first datagram received is the small bundle, so nothing of the big one went out.
    EXPECT_EQ(osctest::decode(*datagram).messages.at(0).address, "/after");
}
