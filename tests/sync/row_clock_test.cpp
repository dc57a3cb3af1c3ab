// The row clock: the song's rows in the order they are played, timed and
// heard as libopenmpt plays them, across a speed change, a tempo change, a
// pattern break and a pattern loop; seeking, pausing and the engine clock.
// The expected rows and times are worked out by hand from the song below.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "buffered_output.h"
#include "music/it_writer.h"
#include "sound/song_rows.h"
#include "sound/sound_device.h"
#include "sound/sound_library.h"
#include "sync/row_clock.h"
#include "sync/sync_tracks.h"
#include "system/system.h"
#include "captured_lines.h"
#include "test_editor.h"

namespace {

constexpr uint32_t Rate = 44100;

uint32_t Pos(uint32_t order, uint32_t row) { return order | row << 16; }

// Order 0 (8 rows): speed 6 and tempo 125 (120 ms a row), A03 on row 2
// (60 ms a row from there), T150 on row 5 (50 ms), C02 on row 6: a break to
// the next order's row 2. Order 1 (4 rows) plays rows 2 and 3. Order 2 (4
// rows): SB0 on row 0, SB1 on row 1: rows 0, 1, 0, 1, 2, 3. Then the end.
std::vector<uint8_t> Song() {
    music::ItSong song;
    song.channels = 1;
    song.initialSpeed = 6;
    song.initialTempo = 125;
    music::ItPattern p0(8, 1), p1(4, 1), p2(4, 1);
    p0.At(2, 0) = music::Fx(music::Effect::SetSpeed, 3);
    p0.At(5, 0) = music::Fx(music::Effect::SetTempo, 150);
    p0.At(6, 0) = music::Fx(music::Effect::PatternBreak, 2);
    p2.At(0, 0) = music::Fx(music::Effect::Special, 0xB0);
    p2.At(1, 0) = music::Fx(music::Effect::Special, 0xB1);
    song.patterns = {p0, p1, p2};
    song.orders = {0, 1, 2};
    return music::WriteIt(song);
}

struct Expected {
    uint32_t position;
    double start;  // seconds
};

const std::vector<Expected> Rows = {
    {Pos(0, 0), 0.00}, {Pos(0, 1), 0.12}, {Pos(0, 2), 0.24}, {Pos(0, 3), 0.30}, {Pos(0, 4), 0.36},
    {Pos(0, 5), 0.42}, {Pos(0, 6), 0.47}, {Pos(1, 2), 0.52}, {Pos(1, 3), 0.57}, {Pos(2, 0), 0.62},
    {Pos(2, 1), 0.67}, {Pos(2, 0), 0.72}, {Pos(2, 1), 0.77}, {Pos(2, 2), 0.82}, {Pos(2, 3), 0.87},
};
constexpr double SongEnd = 0.92;
// A row start is seen within a slice of the mix (or a step of the timing).
constexpr double Tolerance = snd::SongRows::kPrecisionSeconds + 0.0005;

TEST(SongRows, EveryRowInPlayingOrderAtItsTime) {
    const std::vector<uint8_t> bytes = Song();
    auto rows = snd::SongRows::Build(bytes.data(), bytes.size());
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->Count(), Rows.size());
    for (size_t i = 0; i < Rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows->Row(i).position, Rows[i].position);
        EXPECT_NEAR(rows->Row(i).seconds, Rows[i].start, Tolerance);
    }
    EXPECT_NEAR(rows->EndSeconds(), SongEnd, Tolerance);
    EXPECT_NEAR(rows->RowSeconds(0), 0.12, Tolerance);
    EXPECT_NEAR(rows->RowSeconds(14), 0.05, Tolerance);
    EXPECT_EQ(rows->FirstIndexOf(Pos(2, 0)), 9u);
    EXPECT_EQ(rows->FirstIndexOf(Pos(1, 0)), std::nullopt) << "skipped by the break";
    const uint8_t junk[] = {1, 2, 3};
    EXPECT_FALSE(snd::SongRows::Build(junk, sizeof junk));
}

// The library mixed by the offline output: what was pulled is heard.
class OfflineMusic : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(snd::Init(snd::OfflineOutput, Rate, snd::kDeviceFlags));
        bytes = Song();
        music = snd::MusicLoad(bytes.data(), static_cast<uint32_t>(bytes.size()), snd::kMusicLoadFlags);
        ASSERT_NE(music, 0u);
    }
    void TearDown() override {
        snd::MusicFree(music);
        snd::Free();
    }
    // Pulls `seconds` of the mix; returns the seconds pulled since the play.
    double Pull(double seconds) {
        const uint32_t frames = static_cast<uint32_t>(std::lround(seconds * Rate));
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(snd::MixOffline(out.data(), frames));
        pulled += frames;
        return static_cast<double>(pulled) / Rate;
    }
    snd::HeardRow Heard() {
        snd::HeardRow row;
        EXPECT_TRUE(snd::MusicGetHeardRow(music, &row));
        return row;
    }

    std::vector<uint8_t> bytes;
    snd::Handle music = 0;
    uint64_t pulled = 0;
};

// The expected row and fraction at `t` seconds into the song; false within
// the tolerance of a row's start, where either answer is right.
bool ExpectedAt(double t, size_t* index, double* fraction) {
    for (size_t i = Rows.size(); i > 0; --i) {
        const Expected& row = Rows[i - 1];
        if (t < row.start) continue;
        if (t - row.start < Tolerance) return false;
        const double end = i < Rows.size() ? Rows[i].start : SongEnd;
        if (end - t < Tolerance) return false;
        *index = i - 1;
        *fraction = (t - row.start) / (end - row.start);
        return true;
    }
    return false;
}

TEST_F(OfflineMusic, HeardRowsCountEveryRowAsPlayedWithTheFractionOfItsTime) {
    for (bool timed : {false, true}) {
        SCOPED_TRACE(timed ? "rows timed" : "rows not timed");
        if (timed) {
            ASSERT_TRUE(snd::MusicTimeRows(music));
        }
        pulled = 0;
        ASSERT_TRUE(snd::MusicPlayEx(music, 0, snd::kMusicPlayFlags, false));
        EXPECT_EQ(Heard().index, 0u);
        EXPECT_TRUE(Heard().known);
        int checked = 0;
        // 7 ms steps: every row is seen at several fractions.
        for (double t = Pull(0.007); t < SongEnd - 0.01; t = Pull(0.007)) {
            size_t index;
            double fraction;
            if (!ExpectedAt(t, &index, &fraction)) continue;
            const snd::HeardRow row = Heard();
            SCOPED_TRACE(t);
            ASSERT_EQ(row.index, index);
            EXPECT_EQ(row.position, Rows[index].position);
            const double length = (index + 1 < Rows.size() ? Rows[index + 1].start : SongEnd) - Rows[index].start;
            EXPECT_NEAR(row.fraction, fraction, Tolerance / length);
            ++checked;
        }
        EXPECT_GT(checked, 100);
    }
}

// Played through an output that holds three buffers ahead, as a sound card
// does: the row is the one at the frame heard, not the one last mixed.
TEST(BufferedMusic, TheHeardRowTrailsTheMixByTheOutputsBuffers) {
    const std::vector<uint8_t> bytes = Song();
    const snd::Handle music = snd::MusicLoad(bytes.data(), static_cast<uint32_t>(bytes.size()), snd::kMusicLoadFlags);
    ASSERT_NE(music, 0u);
    ASSERT_TRUE(snd::MusicTimeRows(music));
    soundtest::BufferedOutput output(Rate, 3, 1024);
    ASSERT_TRUE(snd::MusicPlayEx(music, 0, snd::kMusicPlayFlags, false));
    int checked = 0;
    while (output.Heard() < static_cast<int64_t>((SongEnd - 0.01) * Rate)) {
        output.Pull();
        snd::HeardRow row;
        ASSERT_TRUE(snd::MusicGetHeardRow(music, &row));
        if (output.Heard() < 0) {
            EXPECT_EQ(row.index, 0u);
            EXPECT_EQ(row.fraction, 0.0) << "nothing of the song heard yet";
            continue;
        }
        size_t index;
        double fraction;
        if (!ExpectedAt(static_cast<double>(output.Heard()) / Rate, &index, &fraction)) continue;
        SCOPED_TRACE(output.Heard());
        EXPECT_EQ(row.index, index);
        EXPECT_EQ(row.position, Rows[index].position);
        EXPECT_NEAR(row.fraction, fraction, 0.05);
        ++checked;
    }
    EXPECT_GT(checked, 20);
    snd::MusicFree(music);
}

TEST_F(OfflineMusic, PlayingARowFindsItsOwnTurnOfALoop) {
    ASSERT_TRUE(snd::MusicTimeRows(music));
    EXPECT_NEAR(snd::MusicRowSeconds(music, 11), 0.72, Tolerance);
    EXPECT_EQ(snd::MusicRowSeconds(music, 15), -1.0);
    EXPECT_FALSE(snd::MusicPlayRow(music, 15, snd::kMusicPlayFlags));
    // Row 11 is order 2's row 0 the second time: after it come rows 1, 2.
    ASSERT_TRUE(snd::MusicPlayRow(music, 11, snd::kMusicPlayFlags));
    EXPECT_EQ(Heard().index, 11u);
    EXPECT_EQ(Heard().position, Pos(2, 0));
    Pull(0.025);
    EXPECT_EQ(Heard().index, 11u);
    EXPECT_NEAR(Heard().fraction, 0.5, 0.03);
    Pull(0.05);
    EXPECT_EQ(Heard().index, 12u);
    EXPECT_EQ(Heard().position, Pos(2, 1));
    Pull(0.05);
    EXPECT_EQ(Heard().index, 13u);
    EXPECT_EQ(Heard().position, Pos(2, 2)) << "the loop is not played a third time";
}

TEST_F(OfflineMusic, APlayFromAnOrderIsPlacedInTheSongOnceItsRowsAreTimed) {
    ASSERT_TRUE(snd::MusicPlayEx(music, Pos(1, 2), snd::kMusicPlayFlags, false));
    EXPECT_FALSE(Heard().known);
    Pull(0.06);
    EXPECT_EQ(Heard().index, 1u) << "one row since the play";
    ASSERT_TRUE(snd::MusicTimeRows(music));
    EXPECT_TRUE(Heard().known);
    EXPECT_EQ(Heard().index, 8u);
    EXPECT_EQ(Heard().position, Pos(1, 3));
}

TEST_F(OfflineMusic, PausedTheRowStandsAndGoesOnFromThereWhenResumed) {
    ASSERT_TRUE(snd::MusicTimeRows(music));
    ASSERT_TRUE(snd::MusicPlayEx(music, 0, snd::kMusicPlayFlags, false));
    Pull(0.03);  // a quarter into row 0
    ASSERT_TRUE(snd::MusicSetPaused(music, true));
    const snd::HeardRow paused = Heard();
    EXPECT_EQ(paused.index, 0u);
    EXPECT_NEAR(paused.fraction, 0.25, 0.01);
    Pull(0.5);
    EXPECT_EQ(Heard().index, paused.index);
    EXPECT_EQ(Heard().fraction, paused.fraction);
    ASSERT_TRUE(snd::MusicSetPaused(music, false));
    Pull(0.06);
    EXPECT_EQ(Heard().index, 0u);
    EXPECT_NEAR(Heard().fraction, 0.75, 0.01);
    Pull(0.06);
    EXPECT_EQ(Heard().index, 1u);
    EXPECT_NEAR(Heard().fraction, 0.25, 0.01);
    // A seek while paused: it stands at the new row's start until resumed.
    ASSERT_TRUE(snd::MusicSetPaused(music, true));
    ASSERT_TRUE(snd::MusicPlayRow(music, 9, snd::kMusicPlayFlags));
    Pull(0.1);
    EXPECT_EQ(Heard().index, 9u);
    EXPECT_EQ(Heard().fraction, 0.0);
    EXPECT_EQ(Heard().position, Pos(2, 0));
    ASSERT_TRUE(snd::MusicSetPaused(music, false));
    Pull(0.025);
    EXPECT_EQ(Heard().index, 9u);
    EXPECT_NEAR(Heard().fraction, 0.5, 0.03);
}

TEST_F(OfflineMusic, TheMusicClockSeeksMusicAndEngineClockAndHoldsBothWhenPaused) {
    System system;
    system.SetFrameRate(50);  // 20 ms engine frames
    ASSERT_TRUE(snd::MusicPlayEx(music, 0, snd::kMusicPlayFlags, false));
    synctrack::MusicRowClock clock(music, &system);
    clock.Seek(9);
    clock.Update();
    EXPECT_NEAR(clock.Row(), 9.0, 1e-9);
    EXPECT_NEAR(system.GetTime() * 0.02, 0.62, 0.001);
    Pull(0.025);
    EXPECT_NEAR(clock.Row(), 9.5, 0.03);
    clock.SetPaused(true);
    EXPECT_TRUE(clock.Paused());
    const float held = system.GetTime();
    system.SetTime(held + 100.0f);  // frames go by
    Pull(0.2);
    clock.Update();
    EXPECT_EQ(system.GetTime(), held);
    EXPECT_NEAR(clock.Row(), 9.5, 0.03);
    clock.SetPaused(false);
    Pull(0.05);
    EXPECT_NEAR(clock.Row(), 10.5, 0.03);
}

// The editor's cursor and Space move the music itself.
TEST_F(OfflineMusic, TheEditorSeeksAndPausesTheMusic) {
    System system;
    system.SetFrameRate(50);
    ASSERT_TRUE(snd::MusicPlayEx(music, 0, snd::kMusicPlayFlags, false));
    synctrack::MusicRowClock clock(music, &system);
    testeditor::CapturedLines messages;
    synctrack::SyncTracks tracks(messages.File());
    testeditor::TestEditor editor;
    tracks.ConnectEditor("127.0.0.1", editor.Port());
    const auto frame = [&] { tracks.Update(clock); };
    ASSERT_TRUE(editor.WaitConnected(frame));
    editor.SendSetRow(11);
    ASSERT_TRUE(editor.WaitFor([&] { return tracks.Row() == 11.0; }, frame));
    EXPECT_EQ(Heard().position, Pos(2, 0));
    EXPECT_NEAR(system.GetTime() * 0.02, 0.72, Tolerance);
    Pull(0.05);
    frame();
    EXPECT_EQ(Heard().index, 12u);
    editor.SendPause(true);
    ASSERT_TRUE(editor.WaitFor([&] { return clock.Paused(); }, frame));
    const double row = Heard().index + Heard().fraction;
    Pull(0.2);
    frame();
    EXPECT_EQ(tracks.Row(), row) << "the music stands";
}

TEST(FixedRateRowClock, CountsRowsOnTheEngineClockSeeksAndHolds) {
    System system;
    system.SetFrameRate(50);
    synctrack::FixedRateRowClock clock(8.0, &system);
    system.SetTime(100.0f);  // 2 s
    clock.Update();
    EXPECT_NEAR(clock.Row(), 16.0, 1e-4);
    clock.Seek(40);  // 5 s
    EXPECT_NEAR(system.GetTime(), 250.0f, 1e-3);
    EXPECT_NEAR(clock.Row(), 40.0, 1e-4);
    clock.SetPaused(true);
    system.SetTime(300.0f);
    clock.Update();
    EXPECT_NEAR(clock.Row(), 40.0, 1e-4);
    clock.SetPaused(false);
    EXPECT_FALSE(clock.Paused());
}

}  // namespace
