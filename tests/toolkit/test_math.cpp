/*
 * Checks the toolkit's math types against fixed expected values: matrix products, rotation
 * direction, inversion, the text form of matrices and rectangles, hex colors, and seeded random
 * numbers. Each test stands alone. The random test is the only one that depends on call order,
 * because reseeding has to reproduce the first draw.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "ofColor.h"
#include "ofMath.h"
#include "ofMatrix4x4.h"
#include "ofRectangle.h"

TEST(Matrix, RowVectorsMultiplyFromTheLeft) {
    ofMatrix4x4 translate = ofMatrix4x4::newTranslationMatrix(10, 20, 30);
    ofMatrix4x4 scale = ofMatrix4x4::newScaleMatrix(2, 2, 2);
    // With a row vector, the left factor acts first. Translate then scale: (1,1,1)+(10,20,30) =
    // (11,21,31), times 2 gives (22,42,62). Scale then translate: (2,2,2)+(10,20,30) gives
    // (12,22,32).
    ofVec3f p(1, 1, 1);
    // translate first, then scale
    EXPECT_EQ(p * (translate * scale), ofVec3f(22, 42, 62));
    // scale first, then translate
    EXPECT_EQ(p * (scale * translate), ofVec3f(12, 22, 32));
    // Under the row-vector convention, the x offset sits at row 3, column 0.
    EXPECT_FLOAT_EQ(translate(3, 0), 10.f) << "translation lives in the last row";
}

TEST(Matrix, RotationTurnsCounterClockwiseAboutZ) {
    // Turning 90 degrees about +z carries the x axis onto the y axis. The tolerance absorbs float
    // error in the sine and cosine.
    ofVec3f p = ofVec3f(1, 0, 0) * ofMatrix4x4::newRotationMatrix(90, 0, 0, 1);
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, 1, 1e-6);
}

TEST(Matrix, InverseUndoesAndSingularGivesIdentity) {
    ofMatrix4x4 m = ofMatrix4x4::newRotationMatrix(30, 1, 2, 3) * ofMatrix4x4::newTranslationMatrix(1, -2, 0.5f) *
                    ofMatrix4x4::newScaleMatrix(2, 3, 4);
    ofMatrix4x4 id = m * m.getInverse();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(id(r, c), r == c ? 1 : 0, 1e-5);
    // A zero y scale makes the determinant zero, so there is no inverse, and the test expects
    // identity instead.
    ofMatrix4x4 singular = ofMatrix4x4::newScaleMatrix(1, 0, 1);
    EXPECT_FALSE(singular.isInvertible());
    EXPECT_TRUE(singular.getInverse().isIdentity());
}

TEST(Matrix, StreamFormRightAlignsInEightAndRoundTrips) {
    // The constructor takes values row by row, so the last row holds the translation. Every value
    // is exact in binary, so the round trip can compare with ==.
    ofMatrix4x4 m(1, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.25f, 1.5f, -2, 1);
    std::ostringstream out;
    out << m;
    EXPECT_EQ(out.str(), "       1,        0,        0,        0\n"
                         "       0,     -0.5,        0,        0\n"
                         "       0,        0,        1,        0\n"
                         "    0.25,      1.5,       -2,        1");
    ofMatrix4x4 back;
    std::istringstream in(out.str());
    in >> back;
    EXPECT_TRUE(bool(in));
    EXPECT_EQ(back, m);
}

TEST(Matrix, ShortTextLeavesTheMatrixAlone) {
    ofMatrix4x4 m = ofMatrix4x4::newTranslationMatrix(1, 2, 3);
    // This text holds only five of the sixteen numbers. Extraction must fail and leave m
    // unchanged.
    std::istringstream in("1, 0, 0\n0, 1");
    in >> m;
    EXPECT_FALSE(bool(in));
    EXPECT_EQ(m, ofMatrix4x4::newTranslationMatrix(1, 2, 3));
}

TEST(Rectangle, EdgesWhateverTheSign) {
    // Width -4 from x 10 spans 6 to 10. Height 6 spans y 10 to 16, so (8,12) is inside.
    ofRectangle r(10, 10, -4, 6);
    EXPECT_FLOAT_EQ(r.getMinX(), 6);
    EXPECT_FLOAT_EQ(r.getMaxX(), 10);
    EXPECT_TRUE(r.inside(8, 12));
    std::istringstream in("0.25, 0.25, 0.5, 0.5");
    in >> r;
    EXPECT_EQ(r, ofRectangle(0.25f, 0.25f, 0.5f, 0.5f));
}

TEST(Color, HexRoundTripsAndFloatChannels) {
    // 0xFF0099 splits into red FF, green 00 and blue 99, and alpha defaults to 255.
    ofColor c = ofColor::fromHex(0xFF0099);
    EXPECT_EQ(c, ofColor(255, 0, 0x99, 255));
    EXPECT_EQ(c.getHex(), 0xFF0099);
    // Float channels map 0–255 onto 0–1, so FF blue reads as 1.
    ofFloatColor f = ofFloatColor::fromHex(0x0000FF);
    EXPECT_FLOAT_EQ(f.b, 1.f);
    EXPECT_FLOAT_EQ(f.r, 0.f);
    EXPECT_EQ(ofColor().a, 255);
}

TEST(Random, StaysInTheHalfOpenRangeAndIsSeedable) {
    // Seed 7 must give the same first draw again after 10000 further draws. Every draw has to stay
    // within [0, 255).
    ofSeedRandom(7);
    float first = ofRandom(0, 255);
    for (int i = 0; i < 10000; ++i) {
        float v = ofRandom(0, 255);
        ASSERT_GE(v, 0.f);
        ASSERT_LT(v, 255.f);
    }
    ofSeedRandom(7);
    EXPECT_EQ(ofRandom(0, 255), first);
    // 5 lies above the range, so the upper bound 1 comes back.
    EXPECT_FLOAT_EQ(ofClamp(5, 0, 1), 1);
}
