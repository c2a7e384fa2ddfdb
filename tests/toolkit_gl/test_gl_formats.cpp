/*
 * Checks the format helpers of ofGLUtils without a GL context: the sized format, pixel format,
 * type and channel count stored per internal format; the internal format chosen for pixel buffers
 * and for format/type pairs; and the row alignment chosen for a byte width.
 */
#include <gtest/gtest.h>

#include "ofGLUtils.h"

TEST(GLFormats, TableDescribesTheFormatsInUse) {
    struct Case {
        GLint internal;
        GLint sized;
        GLenum format;
        GLenum type;
        int channels;
    };
    // GL_RGBA is the one unsized entry, and its row checks that the table maps it to GL_RGBA8.
    const Case cases[] = {
        {GL_R8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1},
        {GL_R16, GL_R16, GL_RED, GL_UNSIGNED_SHORT, 1},
        {GL_R32F, GL_R32F, GL_RED, GL_FLOAT, 1},
        {GL_RGB8, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 3},
        {GL_RGBA8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
        {GL_RGBA, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
        {GL_RG8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2},
    };
    for (const Case& c : cases) {
        const ofGLFormatInfo* f = ofGetGLFormatInfo(c.internal);
        ASSERT_NE(f, nullptr) << ofGetGLInternalFormatName(c.internal);
        EXPECT_EQ(f->sizedFormat, c.sized);
        EXPECT_EQ(f->format, c.format);
        EXPECT_EQ(f->type, c.type);
        EXPECT_EQ(f->channels, c.channels);
        EXPECT_TRUE(ofIsGLColorFormat(c.internal));
    }
    EXPECT_EQ(ofGetGLFormatInfo(0x1909), nullptr) << "GL_LUMINANCE is not a core format";
    EXPECT_FALSE(ofIsGLColorFormat(GL_DEPTH_COMPONENT24));
    EXPECT_EQ(ofGetGLInternalFormatName(GL_R16), "GL_R16");
    // A value with no known name is spelled out in hexadecimal.
    EXPECT_EQ(ofGetGLInternalFormatName(0x1234), "0x1234");
}

TEST(GLFormats, PixelsChooseTheirFormat) {
    EXPECT_EQ(ofGetGLInternalFormat(ofPixels(2, 2, 1)), GL_R8);
    EXPECT_EQ(ofGetGLInternalFormat(ofPixels(2, 2, 3)), GL_RGB8);
    EXPECT_EQ(ofGetGLInternalFormat(ofShortPixels(2, 2, 1)), GL_R16);
    EXPECT_EQ(ofGetGLInternalFormat(ofShortPixels(2, 2, 4)), GL_RGBA16);
    EXPECT_EQ(ofGetGLInternalFormat(ofFloatPixels(2, 2, 1)), GL_R32F);
    // Five channels, or an int type, match no format, and 0 stands for none.
    EXPECT_EQ(ofGetGLInternalFormat(ofPixels(2, 2, 5)), 0);
    EXPECT_EQ(ofGetGLInternalFormatFromFormatAndType(GL_RED, GL_UNSIGNED_SHORT), GL_R16);
    EXPECT_EQ(ofGetGLInternalFormatFromFormatAndType(GL_RGB, GL_UNSIGNED_BYTE), GL_RGB8);
    EXPECT_EQ(ofGetGLInternalFormatFromFormatAndType(GL_RGB, GL_INT), 0);
}

TEST(GLFormats, AlignmentLetsRowsLieWithoutPadding) {
    // The largest of 8, 4, 2 and 1 that divides the row's byte count: 640 divides by 8, 12 by 4, 6
    // by 2, and 21 only by 1.
    EXPECT_EQ(ofGetGLAlignment(640), 8);
    EXPECT_EQ(ofGetGLAlignment(12), 4);
    EXPECT_EQ(ofGetGLAlignment(6), 2);
    EXPECT_EQ(ofGetGLAlignment(3 * 7), 1);
}
