// The picture rectangle's rules for anydisk's view (320 x 256 at frame
// position 9, 19) and the frame clock's decisions, without a window.
#include <gtest/gtest.h>

#include "host/config/settings.h"
#include "host/platform/pacing.h"
#include "host/platform/video.h"

namespace {

TEST(VideoRect, ScalingRules) {
    struct Case {
        const char* what;
        int scale_setting, forced, W, H;
        struct { int x, y, w, h; } want; // the picture's place in the window
    } cases[] = {
        {"integer at 3x", 0, 0, 960, 768, {0, 0, 960, 768}},
        {"integer, a larger window keeps 3x centred", 0, 0, 1000, 800, {20, 16, 960, 768}},
        {"integer, smaller than the view: 1x", 0, 0, 200, 100, {-60, -78, 320, 256}},
        {"float, wider than the view's shape", 1, 0, 1920, 1080, {285, 0, 1350, 1080}},
        {"float, taller", 1, 0, 640, 1000, {0, 244, 640, 512}},
        {"--scale 2 keeps 2x though 4x fits", 1, 2, 1920, 1080, {640, 284, 640, 512}},
        {"--scale 5 is capped at what fits", 1, 5, 1000, 800, {20, 16, 960, 768}},
    };
    for (const Case& c : cases) {
        sdl_setting_override(SETTING_SCALE, c.scale_setting);
        sdl_scale_force(c.forced);
        VideoRect r;
        ASSERT_EQ(sdl_video_rect_for(c.W, c.H, &r), 0) << c.what;
        EXPECT_EQ(r.x, c.want.x) << c.what;
        EXPECT_EQ(r.y, c.want.y) << c.what;
        EXPECT_EQ(r.w, c.want.w) << c.what;
        EXPECT_EQ(r.h, c.want.h) << c.what;
        EXPECT_EQ(r.view.x, 9);
        EXPECT_EQ(r.view.y, 19);
    }
    sdl_scale_force(0);
    VideoRect r;
    EXPECT_EQ(sdl_video_rect_for(0, 600, &r), -1) << "a window without pixels";
}

TEST(VideoRect, ChoosingAScaleValueEndsTheOverride) {
    sdl_scale_force(2);
    sdl_settings_choose(nullptr, nullptr, 0, SETTING_SCALE, 1);
    EXPECT_EQ(sdl_scale_forced(), 0);
}

TEST(Pacing, SleepsToTheDeadlineAndRestartsWhenFarBehind) {
    Pacing p = {1000000000, 0};
    EXPECT_EQ(sdl_pacing_settle(&p, 990000000), 10000000u);
    EXPECT_EQ(sdl_pacing_settle(&p, 1000000000 + PACING_RESTART_NS - 1), 0u);
    EXPECT_EQ(p.next, 1000000000u) << "ten frames late: caught up frame by frame";
    EXPECT_EQ(sdl_pacing_settle(&p, 1000000000 + PACING_RESTART_NS), 0u);
    EXPECT_EQ(p.next, 1000000000 + PACING_RESTART_NS) << "more: the schedule starts again from now";
    EXPECT_EQ(p.restarts, 1u);
    sdl_pacing_advance(&p);
    EXPECT_EQ(p.next, 1000000000 + PACING_RESTART_NS + 20031887);
}

// GLSL sources are ASCII: a driver may refuse any other byte, even in a
// comment, and the CRT look would then fall back to the plain picture.
TEST(VideoShaders, TextIsAscii) {
    const VideoShader& s = sdl_video_shaders[0];
    ASSERT_GT(s.length, 0);
    for (int i = 0; i < s.length; i++) ASSERT_LT(static_cast<unsigned char>(s.text[i]), 0x80) << "byte " << i;
}

}  // namespace
