/*
 * Checks qvTUIO from outside: its parameter group, its checks of address and port texts, and what
 * reaches UDP receivers when frames are sent, the destination is edited, sending stops or the
 * sender is destroyed. The Sending fixture points a set-up sender at a test receiver and reads
 * back the fseq of each bundle. TuioClientModel plays a TUIO client that keeps the live blobs and
 * counts late frames. The Dumping fixture puts oscdump between sender and test, so a client
 * outside this code parses the bundles and prints them as text lines. The port text and size are
 * set before setup, and frame numbers keep rising across edits, stops, destination changes and
 * sends that could not go out.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include <sstream>

#include "OscDecoder.h"
#include "OscPeers.h"
#include "TestSupport.h"
#include "TuioClientModel.h"
#include "TuioFrames.h"
#include "qvTUIO.h"

using tuiotest::blobAt;
using tuiotest::command;
using tuiotest::ints;
using tuiotest::receiveFrame;

// Parameters are read back by index, so the order of the names below is the order the panel shows.
// Both hot areas default to the whole unit square, with that square as the upper limit and an
// empty rectangle at the origin as the lower limit.
TEST(TuioSender, ParametersAsThePanelShowsThem) {
    qvTUIO tuio;
    ofParameterGroup& group = tuio.getParameters();
    EXPECT_EQ(group.getName(), "TUIO");
    const char* names[] = {"IP", "Port", "flip horizontally", "flip vertically", "hotarea 2d blb", "hotarea 2d obj"};
    ASSERT_EQ(group.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(group[i].getName(), names[i]);
    EXPECT_EQ(group.get<std::string>("IP").get(), "127.0.0.1");
    EXPECT_EQ(group.get<std::string>("Port").get(), "3333");
    EXPECT_FALSE(group.get<bool>("flip horizontally").get());
    EXPECT_FALSE(group.get<bool>("flip vertically").get());
    for (const char* name : {"hotarea 2d blb", "hotarea 2d obj"}) {
        auto& area = group.get<ofRectangle>(name);
        EXPECT_EQ(area.get(), ofRectangle(0, 0, 1, 1));
        EXPECT_EQ(area.getMin(), ofRectangle(0, 0, 0, 0));
        EXPECT_EQ(area.getMax(), ofRectangle(0, 0, 1, 1));
    }
}

// The cases pin the edges of the address check: leading spaces and a single trailing dot or letter
// pass, while three numbers, a fifth number, a second trailing dot, an empty part, 256, a sign or
// letters fail. Ports pass with a leading space, a leading zero or trailing letters, and fail when
// empty, signed, above 65535 or too large for an int.
TEST(TuioSender, AddressAndPortTexts) {
    struct Case {
        const char* text;
        bool ip;
    } ips[] = {
        {"10.0.0.2", true},    {" 10.0.0.2", true},  {"10.0.0.2.", true}, {"127.0.0.1", true},
        {"0.0.0.0", true},     {"255.255.255.255", true}, {"10.0.0.2x", true},
        {"10.0.0", false},     {"10.0.0.2.5", false}, {"10..0.2", false},  {"256.0.0.1", false},
        {"-1.0.0.1", false},   {"", false},           {".", false},        {"a.b.c.d", false},
        {"10.0.0.2..", false},
    };
    for (const Case& c : ips)
        EXPECT_EQ(qvTUIO::isValidIp(c.text), c.ip) << '"' << c.text << '"';
    struct PortCase {
        const char* text;
        bool port;
    } ports[] = {
        {"0", true},  {"3333", true}, {"3333x", true}, {" 3333", true}, {"65535", true}, {"03333", true},
        {"", false},  {"x", false},   {"-5", false},   {"65536", false}, {"99999999999", false},
    };
    for (const PortCase& c : ports)
        EXPECT_EQ(qvTUIO::isValidPort(c.text), c.port) << '"' << c.text << '"';
}

namespace {

// A TUIO sender pointed at a receiver of the test's own.
struct Sending : testing::Test {
    osctest::UdpReceiver receiver;
    qvTUIO tuio;
    test::LogCapture log;
    // Declared after receiver, so the receiver and its port already exist when this initializer
    // runs.
    std::string portText = std::to_string(receiver.port());

    void SetUp() override {
        tuio.portText = portText; // as a settings file would, before set-up
        tuio.setSize(640, 480);
        tuio.setup();
    }
    // Sends one frame and returns the fseq of the bundle that arrives, or -1.
    int sendAndReadFseq(const std::map<int, qvBlob>& blobs = {}) {
        tuio.send2Dblb(blobs);
        auto datagram = receiver.receive();
        if (!datagram)
            return -1;
        osctest::Packet p = osctest::decode(*datagram);
        // The fseq message closes each bundle, and its second argument, after the "fseq" string,
        // is the frame number.
        return p.messages.back().args.at(1).i;
    }
    // Counts the error entries tagged qvTUIO since the capture began; the tests use it to show
    // that an edit or a send logged nothing.
    size_t errors() const { return log.count(OF_LOG_ERROR, "qvTUIO"); }

    // Two touches, ids 200 and 201, for tests where a client must hold blobs that a later empty
    // frame then releases.
    const std::map<int, qvBlob> touches = {{200, blobAt(200, 320, 240)}, {201, blobAt(201, 100, 100)}};
};

} // namespace

// The first send after setup carries fseq 1, and a frame with no blobs still takes a number.
TEST_F(Sending, FramesCountFromOneAfterSetUp) {
    EXPECT_EQ(sendAndReadFseq(), 1);
    EXPECT_EQ(sendAndReadFseq(), 2);
    EXPECT_EQ(sendAndReadFseq({{200, blobAt(200, 320, 240)}}), 3);
    EXPECT_EQ(errors(), 0u);
}

// With port 3333, "03333" is a valid edit that names the same port. The sender writes "3333" back,
// and because the destination does not change, no releasing empty frame goes out.
TEST_F(Sending, APortEditIsAppliedAndWrittenBackInItsPlainForm) {
    EXPECT_EQ(sendAndReadFseq(touches), 1);
    tuio.portText = "0" + portText;
    EXPECT_EQ(tuio.portText.get(), portText);
    EXPECT_TRUE(receiver.drain().empty()) << "the same destination: its clients keep their touches";
    EXPECT_EQ(sendAndReadFseq(), 2) << "frames go on counting";
}

// An invalid edit, "10.0.0" or "x", is put back to the last value without a log entry, and fseq
// keeps counting: 3, then 4.
TEST_F(Sending, InvalidEditsArePutBackAndFramesGoOnCounting) {
    sendAndReadFseq();
    sendAndReadFseq();
    tuio.ipText = "10.0.0";
    EXPECT_EQ(tuio.ipText.get(), "127.0.0.1");
    EXPECT_EQ(sendAndReadFseq(), 3);
    tuio.portText = "x";
    EXPECT_EQ(tuio.portText.get(), portText);
    EXPECT_EQ(sendAndReadFseq(), 4);
    EXPECT_EQ(errors(), 0u) << "putting an edit back is silent";
}

// Frames 1 to 20 go to receiver. The port change sends empty frame 21 there, and frame 22 goes to
// other. Switching back sends empty frame 23 to other, so receiver next sees 24, which is above 21
// and therefore not late.
TEST_F(Sending, LeavingADestinationReleasesItsTouchesAndFramesCountOnAcrossDestinations) {
    osctest::UdpReceiver other;
    tuiotest::TuioClientModel here, there;
    // Twenty frames: a client that then saw fseq start again would drop the next 19 as late.
    for (int i = 0; i < 20; ++i) {
        tuio.send2Dblb(touches);
        ASSERT_TRUE(receiveFrame(receiver, here));
    }
    EXPECT_EQ(here.ids(), (std::vector<int>{200, 201}));

    tuio.portText = std::to_string(other.port());
    ASSERT_TRUE(receiveFrame(receiver, here)) << "an empty frame for the clients left behind";
    EXPECT_TRUE(here.blobs().empty());
    // Twenty frames, then the empty frame for the destination left behind: fseq 21.
    EXPECT_EQ(here.lastFseq(), 21);
    tuio.send2Dblb(touches);
    ASSERT_TRUE(receiveFrame(other, there));
    EXPECT_EQ(there.ids(), (std::vector<int>{200, 201}));
    EXPECT_EQ(there.lastFseq(), 22);

    tuio.portText = portText;
    ASSERT_TRUE(receiveFrame(other, there));
    EXPECT_TRUE(there.blobs().empty());
    tuio.send2Dblb(touches);
    ASSERT_TRUE(receiveFrame(receiver, here));
    EXPECT_EQ(here.ids(), (std::vector<int>{200, 201})) << "the first frame back is not late";
    // After 21 here, 22 and the empty frame 23 went to other, so this frame is 24.
    EXPECT_EQ(here.lastFseq(), 24);
    EXPECT_EQ(here.lateFrames() + there.lateFrames(), 0u);
    EXPECT_TRUE(receiver.drain().empty());
    EXPECT_TRUE(other.drain().empty());
}

// A stop with nothing sent emits nothing. After frame 1, two stops release the touches once with
// empty frame 2, and the next send resumes at 3.
TEST_F(Sending, StoppingReleasesTheTouchesOnceAndSendingCanStartAgain) {
    tuio.stopSending();
    EXPECT_TRUE(receiver.drain().empty()) << "nothing sent, nothing to release";
    tuiotest::TuioClientModel client;
    tuio.send2Dblb(touches);
    ASSERT_TRUE(receiveFrame(receiver, client));
    EXPECT_EQ(client.ids(), (std::vector<int>{200, 201}));

    tuio.stopSending();
    tuio.stopSending();
    ASSERT_TRUE(receiveFrame(receiver, client));
    EXPECT_TRUE(client.blobs().empty());
    EXPECT_EQ(client.lastFseq(), 2);
    EXPECT_TRUE(receiver.drain().empty()) << "one empty frame, however often it is asked for";

    tuio.send2Dblb(touches);
    ASSERT_TRUE(receiveFrame(receiver, client));
    EXPECT_EQ(client.ids(), (std::vector<int>{200, 201}));
    EXPECT_EQ(client.lastFseq(), 3);
}

TEST_F(Sending, AnUnusableDestinationIsReportedOnceAndSendingResumesLater) {
    struct Case {
        const char* field;
        const char* text;
    } cases[] = {{"Port", "0"}, {"IP", "0.0.0.0"}};
    int fseq = sendAndReadFseq(touches);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        log.clear();
        // A reference to the parameter itself, so assignments through it reach the sender's
        // listener just as a panel edit would.
        auto& field = std::string(c.field) == "IP" ? tuio.ipText : tuio.portText;
        std::string good = field.get();
        EXPECT_NO_THROW(field = c.text);
        EXPECT_EQ(field.get(), c.text) << "a valid text stays";
        EXPECT_EQ(errors(), 1u);
        auto left = receiver.drain();
        ASSERT_EQ(left.size(), 1u) << "the destination left gets an empty frame";
        osctest::Packet empty = osctest::decode(left[0]);
        ASSERT_EQ(empty.messages.size(), 2u);
        EXPECT_EQ(command(empty.messages[0]), "alive");
        EXPECT_EQ(empty.messages[0].args.size(), 1u);
        // The empty frame holds only the alive message, with just its command argument, and the
        // fseq message; it takes the next number.
        EXPECT_EQ(empty.messages[1].args.at(1).i, ++fseq);
        for (int i = 0; i < 5; ++i)
            EXPECT_NO_THROW(tuio.send2Dblb(touches));
        // The five frames that could not go out still used up five fseq numbers.
        fseq += 5;
        EXPECT_EQ(errors(), 1u) << "not once per frame";
        EXPECT_TRUE(receiver.drain().empty());
        field = good;
        EXPECT_TRUE(receiver.drain().empty()) << "nothing went out, so nothing is released";
        // One more than the five unsent frames: the number goes on from where the unsent frames
        // left it.
        EXPECT_EQ(sendAndReadFseq(touches), ++fseq) << "frames count on, also those that could not go out";
    }
}

TEST_F(Sending, EveryValidAddressTextReachesTheAddressItStandsFor) {
    int fseq = 0;
    for (const char* text : {" 127.0.0.1", "127.0.0.1.", "127.0.0.1x", "127.000.0.01"}) {
        SCOPED_TRACE(text);
        tuio.ipText = text;
        EXPECT_EQ(tuio.ipText.get(), text);
        EXPECT_EQ(sendAndReadFseq(touches), ++fseq) << "the same address: no empty frame between";
    }
    EXPECT_EQ(errors(), 0u);
}

// 2000 blobs need more than 16 datagrams of 4096 bytes, so only the 384 lowest identifiers, 200 to
// 583, go out. The warning is logged once while frames stay too large, and again after a frame of
// 10 blobs that fits ends the episode.
TEST_F(Sending, AFrameBeyondItsBudgetSendsTheOldestBlobsAndSaysSoOncePerEpisode) {
    const std::string said = "A frame holds 2000 blobs, more than 16 bundles of 4096 bytes carry: only the "
                             "384 with the oldest identifiers are sent, until all fit again";
    tuiotest::TuioClientModel client;
    auto flood = tuiotest::manyBlobs(2000);
    auto warnings = [&] { return log.count(OF_LOG_WARNING, "qvTUIO"); };
    for (int i = 0; i < 2; ++i) {
        tuio.send2Dblb(flood);
        ASSERT_TRUE(receiveFrame(receiver, client));
        ASSERT_EQ(client.blobs().size(), 384u);
        EXPECT_EQ(client.blobs().begin()->first, 200);
        EXPECT_EQ(client.blobs().rbegin()->first, 583);
    }
    EXPECT_EQ(warnings(), 1u);
    EXPECT_TRUE(log.contains(OF_LOG_WARNING, "qvTUIO", said));
    tuio.send2Dblb(tuiotest::manyBlobs(10));
    ASSERT_TRUE(receiveFrame(receiver, client));
    EXPECT_EQ(client.blobs().size(), 10u);
    tuio.send2Dblb(flood);
    ASSERT_TRUE(receiveFrame(receiver, client));
    EXPECT_EQ(warnings(), 2u) << "a new episode";
    // Even a cut-down frame must keep each datagram within 4096 bytes and stay readable to the
    // client model.
    EXPECT_LE(client.largestDatagram(), 4096u);
    EXPECT_EQ(client.problems(), std::vector<std::string>());
    EXPECT_TRUE(receiver.drain().empty());
    EXPECT_EQ(errors(), 0u);
}

// 300 blobs do not fit one datagram. Each bundle carries some set messages, then the alive message
// with all 300 ids and the fseq message, and every bundle of the frame carries fseq 1.
TEST_F(Sending, ALargeFrameArrivesAsDatagramsOfAtMost4096Bytes) {
    tuio.send2Dblb(tuiotest::manyBlobs(300));
    size_t sets = 0;
    while (sets < 300) {
        auto datagram = receiver.receive();
        ASSERT_TRUE(datagram) << "after " << sets << " sets";
        EXPECT_LE(datagram->size(), 4096u);
        osctest::Packet p = osctest::decode(*datagram);
        EXPECT_EQ(ints(p.messages[p.messages.size() - 2]).size(), 300u);
        EXPECT_EQ(p.messages.back().args.at(1).i, 1);
        // Every message but the last two, alive and fseq, is a set message; the loop stops once it
        // has counted 300 of them.
        sets += p.messages.size() - 2;
    }
    EXPECT_EQ(sets, 300u);
    EXPECT_TRUE(receiver.drain().empty());
}

// Texts loaded before setup are only checked: setup logs each bad one but leaves it as it is,
// unlike an edit made after setup, which is put back.
TEST(TuioSenderSetUp, LoadedTextsAreCheckedAndLoggedButNotCorrected) {
    test::LogCapture log;
    qvTUIO tuio;
    tuio.ipText = "10.0.0";
    tuio.portText = "70000";
    EXPECT_NO_THROW(tuio.setup());
    EXPECT_TRUE(log.contains(OF_LOG_ERROR, "qvTUIO", "Wrong IP format \"10.0.0\""));
    EXPECT_TRUE(log.contains(OF_LOG_ERROR, "qvTUIO", "Wrong range of port\"70000\""));
    EXPECT_EQ(tuio.ipText.get(), "10.0.0");
    EXPECT_EQ(tuio.portText.get(), "70000");
}

// "localhost" fails the address format and is logged once as an error, but setup still uses it as
// a host name. The notice tells the operator so, and the first frame does arrive, carrying fseq 1.
TEST(TuioSenderSetUp, AHostNameIsCalledNoIPYetUsedAsOneAndTheOperatorIsToldSo) {
    osctest::UdpReceiver receiver;
    test::LogCapture log;
    qvTUIO tuio;
    tuio.ipText = "localhost";
    tuio.portText = std::to_string(receiver.port());
    tuio.setup();
    EXPECT_TRUE(log.contains(OF_LOG_ERROR, "qvTUIO", "Wrong IP format \"localhost\""));
    EXPECT_TRUE(log.contains(OF_LOG_NOTICE, "qvTUIO",
                             "An IP is four numbers from 0 to 255 joined by \".\", such as 127.0.0.1; \"localhost\" "
                             "is used as it stands, as a host name for the system to look up, and TUIO goes to the "
                             "address that gives"));
    EXPECT_EQ(log.count(OF_LOG_ERROR, "qvTUIO"), 1u);
    tuio.send2Dblb({});
    auto datagram = receiver.receive();
    ASSERT_TRUE(datagram) << "what the notice says";
    EXPECT_EQ(osctest::decode(*datagram).messages.back().args.at(1).i, 1);
}

// A port text with no number is read as 0. The message quotes such a text and adds "(read as 0)",
// while "0" itself is shown bare. Each case logs exactly one error.
TEST(TuioSenderSetUp, APortTextThatIsNoNumberIsNamedWhenNothingCanBeSent) {
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {{"http", "\"http\" (read as 0)"}, {"", "\"\" (read as 0)"}, {"0", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test::LogCapture log;
        qvTUIO tuio;
        tuio.portText = c.text;
        tuio.setup();
        EXPECT_TRUE(log.contains(OF_LOG_ERROR, "qvTUIO",
                                 "Cannot send to \"127.0.0.1\" port " + std::string(c.shown) +
                                     ": port 0 is not a destination port (1 to 65535); nothing is sent until a "
                                     "usable destination is set"));
        EXPECT_EQ(log.count(OF_LOG_ERROR, "qvTUIO"), 1u);
    }
}

// The texts hold control characters. In the log these appear as \x escapes with upper-case hex
// digits, and every logged character must be printable ASCII from 0x20 to 0x7e.
TEST(TuioSenderSetUp, ControlCharactersInTheTextsReachTheLogEscaped) {
    test::LogCapture log;
    qvTUIO tuio;
    tuio.ipText = "\x1b]0;owned\x07";
    tuio.portText = "\x1b[2J"; // read as 0: nothing can be sent, and no host is looked up
    tuio.setup();
    EXPECT_TRUE(log.contains(OF_LOG_ERROR, "qvTUIO", "Wrong IP format \"\\x1B]0;owned\\x07\""));
    EXPECT_TRUE(log.contains(OF_LOG_ERROR, "qvTUIO",
                             "Cannot send to \"\\x1B]0;owned\\x07\" port \"\\x1B[2J\" (read as 0): port 0 is "
                             "not a destination port (1 to 65535); nothing is sent until a usable destination is set"));
    ASSERT_FALSE(log.entries().empty());
    // Checks every entry, not only the two expected ones, so no other message may carry a raw
    // control character either.
    for (const test::LogEntry& entry : log.entries())
        EXPECT_TRUE(std::all_of(entry.message.begin(), entry.message.end(),
                                [](unsigned char c) { return c >= 0x20 && c < 0x7f; }))
            << entry.message;
}

// A host that cannot be looked up gives two errors at setup. Five later sends log nothing more and
// put nothing on the wire. After a valid address edit, the next frame is 6: the five frames that
// could not go out, plus this one.
TEST(TuioSenderSetUp, AHostThatResolvesToNothingIsReportedOnce) {
    osctest::UdpReceiver receiver;
    test::LogCapture log;
    qvTUIO tuio;
    tuio.ipText = "no such host"; // as a settings file may hold it: checked only by the set-up
    tuio.portText = std::to_string(receiver.port());
    tuio.setup();
    EXPECT_TRUE(log.contains(OF_LOG_ERROR, "qvTUIO", "Wrong IP format \"no such host\""));
    EXPECT_EQ(log.count(OF_LOG_ERROR, "qvTUIO"), 2u) << "the format, and that nothing can be sent";
    for (int i = 0; i < 5; ++i)
        EXPECT_NO_THROW(tuio.send2Dblb({{200, blobAt(200, 320, 240)}}));
    EXPECT_EQ(log.count(OF_LOG_ERROR, "qvTUIO"), 2u);
    EXPECT_TRUE(receiver.drain().empty());
    tuio.ipText = "127.0.0.1";
    tuio.send2Dblb({});
    auto datagram = receiver.receive();
    ASSERT_TRUE(datagram);
    EXPECT_EQ(osctest::decode(*datagram).messages.back().args.at(1).i, 6) << "frames count on";
}

// With both texts invalid after setup, and the port text then reading "0", an invalid address edit
// is put back to "x" and triggers no new setup, so the log gains no entries.
TEST(TuioSenderSetUp, WithBothTextsInvalidAnEditChangesNothingElse) {
    test::LogCapture log;
    qvTUIO tuio;
    tuio.ipText = "x";
    tuio.portText = "y"; // read as port 0
    tuio.setup();
    EXPECT_TRUE(log.contains(OF_LOG_ERROR, "qvTUIO", "Wrong IP format \"x\""));
    size_t before = log.entries().size();
    tuio.ipText = "1.2";
    EXPECT_EQ(tuio.ipText.get(), "x");
    EXPECT_EQ(tuio.portText.get(), "0");
    EXPECT_EQ(log.entries().size(), before) << "no new set-up";
}

// Destroying a sender that had sent touches releases them with one empty frame, fseq 2. A sender
// that was already stopped sends nothing more when it is destroyed.
TEST(TuioSenderSetUp, ADestroyedSenderReleasesTheTouchesItSent) {
    osctest::UdpReceiver receiver;
    tuiotest::TuioClientModel client;
    {
        qvTUIO tuio;
        tuio.portText = std::to_string(receiver.port());
        tuio.setSize(640, 480);
        tuio.setup();
        tuio.send2Dblb({{200, blobAt(200, 320, 240)}});
        ASSERT_TRUE(receiveFrame(receiver, client));
        EXPECT_EQ(client.ids(), std::vector<int>{200});
    }
    ASSERT_TRUE(receiveFrame(receiver, client));
    EXPECT_TRUE(client.blobs().empty());
    EXPECT_EQ(client.lastFseq(), 2);
    {
        qvTUIO stopped;
        stopped.portText = std::to_string(receiver.port());
        stopped.setup();
        stopped.send2Dblb({});
        stopped.stopSending();
    }
    // Both first-block frames were already read, so this counts only the second sender's frame and
    // its one stop frame.
    EXPECT_EQ(receiver.drain().size(), 2u) << "a frame and one empty frame, none at destruction";
}

// The copied group refers to the same IP parameter. Setup registers one listener on it, and
// destroying the sender removes that listener, so a later edit of the kept parameter runs no code
// of the dead sender.
TEST(TuioSenderSetUp, ADestroyedSenderStopsListening) {
    ofParameterGroup kept;
    {
        qvTUIO tuio;
        tuio.setup();
        kept = tuio.getParameters(); // the panel keeps the parameters after the sender goes
        EXPECT_EQ(kept.get<std::string>("IP").getNumListeners(), 1u);
    }
    auto& ip = kept.get<std::string>("IP");
    EXPECT_EQ(ip.getNumListeners(), 0u);
    ip = "1.2"; // nothing may run on the destroyed sender
    EXPECT_EQ(ip.get(), "1.2");
}

namespace {

// One line of oscdump: time tag, address, type tags, then the arguments.
struct DumpLine {
    std::string address, types;
    std::vector<std::string> args;
};

// Tokens are split on whitespace, and string arguments keep the quotes oscdump prints, so the code
// compares against "\"fseq\"".
DumpLine parse(const std::string& line) {
    std::istringstream in(line);
    std::string timeTag;
    DumpLine d;
    in >> timeTag >> d.address >> d.types;
    for (std::string token; in >> token;)
        d.args.push_back(token);
    return d;
}

// Skips args[0], the command string, and reads every later token as an int; used on alive lines.
std::vector<int> dumpInts(const DumpLine& d) {
    std::vector<int> out;
    for (size_t i = 1; i < d.args.size(); ++i)
        out.push_back(std::stoi(d.args[i]));
    return out;
}

// oscdump on a free port, and a sender that knows it is listening.
struct Dumping : testing::Test {
    std::unique_ptr<osctest::OscDump> dump;
    qvTUIO tuio;
    int nextFseq = 0; // of the next frame sent

    void SetUp() override {
        // Returns null when oscdump cannot be started or cannot get a port.
        dump = osctest::OscDump::listening();
        ASSERT_TRUE(dump) << "oscdump (liblo-tools) is needed, listening on a port of its own";
        tuio.portText = std::to_string(dump->port());
        tuio.setSize(640, 480);
        tuio.setup();
        // Datagrams sent before oscdump listens are lost: send until one shows.
        int sent = 0;
        bool listening = false;
        while (sent < 100 && !listening) {
            tuio.send2Dblb({});
            ++sent;
            // Waits for one line, with a limit of 100 passed to readLine, so a silent oscdump
            // costs at most 100 such waits.
            listening = dump->readLine(100).has_value();
        }
        ASSERT_TRUE(listening) << "oscdump printed nothing";
        // Every frame after the first one shown reached it too; a pause in its printing (a
        // loaded machine) must not leave their lines for the test, so read up to the last fseq.
        for (bool last = false; !last;) {
            auto line = dump->readLine();
            ASSERT_TRUE(line) << "the fseq of frame " << sent << " never showed";
            DumpLine d = parse(*line);
            // Reaching the fseq line of the last warm-up frame means all warm-up output has been
            // read, so no test sees it.
            last = d.args.size() == 2 && d.args[0] == "\"fseq\"" && d.args[1] == std::to_string(sent);
        }
        // The warm-up frames used fseq 1 to sent, so the next frame a test sends carries sent + 1.
        nextFseq = sent + 1;
    }

    // The lines of one frame's bundles, up to and with the fseq line of the last bundle.
    std::vector<DumpLine> readBundle() {
        std::vector<DumpLine> lines;
        while (auto line = dump->readLine()) {
            lines.push_back(parse(*line));
            // An fseq line closes one bundle. A bundle of a multi-bundle frame ends here too, so
            // large frames need one call per bundle.
            if (!lines.back().args.empty() && lines.back().args[0] == "\"fseq\"")
                break;
        }
        return lines;
    }
};

} // namespace

// Blobs given as 205, 201 arrive as set lines sorted by id, followed by alive and fseq. The set of
// 205, at 320,120 in the 640×480 frame, carries x 0.5 = 320/640 and y 0.25 = 120/480; area-based
// values are divided by 307200 = 640×480.
TEST_F(Dumping, AnIndependentClientReadsTheFrame) {
    std::map<int, qvBlob> blobs = {{205, blobAt(205, 320, 120)}, {201, blobAt(201, 64, 48)}};
    tuio.send2Dblb(blobs);
    std::vector<DumpLine> lines = readBundle();
    ASSERT_EQ(lines.size(), 4u);
    for (const DumpLine& d : lines)
        EXPECT_EQ(d.address, "/tuio/2Dblb");
    EXPECT_EQ(lines[0].types, "sifffffffffff");
    EXPECT_EQ(lines[0].args[0], "\"set\"");
    EXPECT_EQ(lines[0].args[1], "201");
    EXPECT_EQ(lines[1].args[1], "205");
    const double expected[11] = {0.5, 0.25, 0.5, 0.1, 0.05, 1200.0 / 307200, 0.005, -0.01, 0, 0.96 / 307200, 0};
    ASSERT_EQ(lines[1].args.size(), 13u);
    for (int i = 0; i < 11; ++i)
        EXPECT_NEAR(std::stod(lines[1].args[size_t(2 + i)]), expected[i], 1e-6) << "argument " << i;
    EXPECT_EQ(lines[2].types, "sii");
    EXPECT_EQ(lines[2].args[0], "\"alive\"");
    EXPECT_EQ(dumpInts(lines[2]), (std::vector<int>{201, 205}));
    EXPECT_EQ(lines[3].types, "si");
    EXPECT_EQ(lines[3].args[1], std::to_string(nextFseq));

    // An empty frame is an alive message with no ids, followed by the next fseq.
    tuio.send2Dblb({});
    lines = readBundle();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].types, "s");
    EXPECT_EQ(lines[0].args, (std::vector<std::string>{"\"alive\""}));
    EXPECT_EQ(lines[1].args[1], std::to_string(nextFseq + 1));
}

// Each bundle of the frame repeats the full alive list and the same fseq. The set ids, gathered
// over all bundles in arrival order, must equal the map's ids in key order.
TEST_F(Dumping, ALargeFrameReachesTheClientWhole) {
    auto blobs = tuiotest::manyBlobs(300);
    std::vector<int> all;
    for (const auto& entry : blobs)
        all.push_back(entry.first);
    tuio.send2Dblb(blobs);
    std::vector<int> sets;
    int bundles = 0;
    while (sets.size() < 300) {
        std::vector<DumpLine> lines = readBundle();
        ASSERT_GE(lines.size(), 3u) << "after " << sets.size() << " sets";
        ++bundles;
        // Every line but the last two, alive and fseq, is a set line; its second argument is the
        // blob id.
        for (size_t i = 0; i + 2 < lines.size(); ++i)
            sets.push_back(std::stoi(lines[i].args.at(1)));
        EXPECT_EQ(dumpInts(lines[lines.size() - 2]), all);
        EXPECT_EQ(lines.back().args.at(1), std::to_string(nextFseq));
    }
    EXPECT_EQ(sets, all);
    EXPECT_GT(bundles, 1);
}
