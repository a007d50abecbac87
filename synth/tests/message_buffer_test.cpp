/*
 * Checks MessageBuffer's text operations. append and appendf add to the text, set replaces it, and
 * clear empties it. Text that fits exactly in kCapacity is kept unmarked. Overflow cuts the text,
 * ends it with kTruncatedMarker and drops later appends until clear. The cut falls before a
 * two-byte CP932 character rather than inside it.
 */
#include "synth/message_buffer.h"

#include <gtest/gtest.h>

using synth::MessageBuffer;

TEST(SynthMessageBuffer, AppendsFormattedDiagnostics) {
    MessageBuffer m;
    m.appendf("ERROR! Unable to open %s\n", "a.mid");
    m.append("This is FORMAT 0 file.\n");
    EXPECT_EQ(m.text(), "ERROR! Unable to open a.mid\nThis is FORMAT 0 file.\n");
    EXPECT_FALSE(m.truncated());
    m.set("Pass 1 : Play time= 3 second");
    EXPECT_EQ(m.text(), "Pass 1 : Play time= 3 second");
    m.clear();
    EXPECT_TRUE(m.empty());
}

// A text of exactly kCapacity bytes is the largest that fits unmarked.
TEST(SynthMessageBuffer, FillsExactlyToCapacityWithoutMarker) {
    MessageBuffer m;
    m.append(std::string(MessageBuffer::kCapacity, 'x'));
    EXPECT_EQ(m.text().size(), MessageBuffer::kCapacity);
    EXPECT_FALSE(m.truncated());
}

// A long run of diagnostics once overflowed the 8192-byte buffer; now it is cut and marked.
TEST(SynthMessageBuffer, OverflowIsCutAndMarkedAndLaterAppendsAreDropped) {
    MessageBuffer m;
    // At 22 or more bytes per line, 1000 lines come to well over 22000 bytes, far past the
    // capacity.
    for (int i = 0; i < 1000; ++i) m.appendf("line %d: unknown event\n", i);
    EXPECT_TRUE(m.truncated());
    EXPECT_LE(m.text().size(), MessageBuffer::kCapacity);
    EXPECT_TRUE(m.text().ends_with(MessageBuffer::kTruncatedMarker));
    EXPECT_TRUE(m.text().starts_with("line 0: unknown event\n"));
    const std::string before = m.text();
    m.append("more");
    // Once the text is marked, appends are dropped until clear resets the buffer.
    EXPECT_EQ(m.text(), before);
    m.clear();
    m.append("fresh");
    EXPECT_EQ(m.text(), "fresh");
}

TEST(SynthMessageBuffer, CutNeverSplitsADoubleByteCharacter) {
    MessageBuffer m;
    // Filling to room - 1 leaves one free byte, too few for a two-byte character. The cut falls
    // before the first character and the marker follows, giving room - 1 plus the marker's size.
    const std::size_t room = MessageBuffer::kCapacity - MessageBuffer::kTruncatedMarker.size();
    m.append(std::string(room - 1, 'a'));
    std::string kana;
    for (int i = 0; i < 20; ++i) kana += "\x82\xA0";  // CP932 characters; one byte of room is left
    m.append(kana);
    EXPECT_TRUE(m.truncated());
    EXPECT_EQ(m.text().size(), room - 1 + MessageBuffer::kTruncatedMarker.size());
}
