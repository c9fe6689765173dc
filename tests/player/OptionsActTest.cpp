// The tag editor and the options as the whole program runs them: mTagEdit,
// edits kept over a change of track, the close question, the sub-windows
// hidden at the next start, the cursor of an added song and the leading
// silence cut.
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <vector>

#include "ProgramFixture.h"
#include "player/Monitor.h"
#include "tags/TagEditorCommands.h"

using namespace playertest;
using settings::Options;
using settings::WindowPlaces;

namespace
{

// Each test starts the program in a fresh folder. Play on opening is switched off, so open leaves
// a track loaded but stopped and a test decides itself when it plays.
struct OptionsAct : ::testing::Test {
    ProgramFolder folder;
    std::unique_ptr<Program> p;
    void SetUp() override
    {
        p = std::make_unique<Program>(folder);
        ASSERT_EQ(p->start(), player::Startup::Result::Running);
        p->options.setOn(Options::OpenFileFastPlay, false);
    }
    // Makes an untagged one-second WAV. The check is not fatal because a function that returns a
    // value cannot use ASSERT.
    QString tone(const char *name)
    {
        const QString path = folder.file(QString::fromLatin1(name));
        EXPECT_TRUE(writeToneWav(path, 1));
        return path;
    }
};

TEST_F(OptionsAct, TagEditOpensOnlyWithATrackAndReadsItsTag)
{
    QSignalSpy shown(&p->tagEditor, &tags::TagEditorModel::showRequested);
    p->player.mTagEdit();
    EXPECT_EQ(shown.count(), 0) << "no current file: nothing";
    const QString a = tone("a.wav");
    p->open(a);
    p->player.mTagEdit();
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(p->tagEditor.filledFor(), a);
    EXPECT_EQ(p->tagEditor.genreEntries().size(), 256);
    // With the title hidden the strip reads the program's name; "Title取得"
    // still takes the file's own.
    p->player.mViewNoTitle();
    ASSERT_EQ(p->label(16), QStringLiteral("Lirandel"));
    p->logic.tagCommands.takeTitle();
    // The file has no title tag, so its title is the file name without the ending, and not the
    // "Lirandel" the strip shows.
    EXPECT_EQ(p->tagEditor.fields().title, QStringLiteral("a"));
}

TEST_F(OptionsAct, EditsSurviveAChangeOfTrackAndAreNotWrittenIntoTheNewOne)
{
    const QString a = tone("a.wav"), b = tone("b.wav");
    p->open(a);
    p->player.mTagEdit();
    // The title is the first of the six fields; the others are left empty.
    p->tagEditor.editFields({QStringLiteral("Typed for a"), {}, {}, {}, {}, {}});
    p->open(b); // the monitor moved on, or the user opened another file
    EXPECT_EQ(p->tagEditor.fields().title, QStringLiteral("Typed for a"));
    EXPECT_EQ(p->label(19), QStringLiteral("-----")) << "b's own (missing) tag gives the genre label";
    const QByteArray before = folder.read("b.wav");
    // The editor was filled for a while b is the open track, so registering is refused: it returns
    // false, tells the user in one box and leaves b's bytes as they were.
    EXPECT_FALSE(p->logic.tagCommands.registerTag());
    ASSERT_EQ(p->prompts.boxes.size(), 1);
    EXPECT_EQ(folder.read("b.wav"), before);
    // Once the editor was closed, the next open fills it again.
    p->tagEditor.windowClosed();
    p->open(a);
    // Empty because a.wav has no title of its own and the typed one was never written to it.
    EXPECT_EQ(p->tagEditor.fields().title, QString());
    EXPECT_EQ(p->tagEditor.filledFor(), a);
}

TEST_F(OptionsAct, FileCloseAsksOnlyWhenTheOptionIsOnAndOnlyForTheMenu)
{
    const QString a = tone("a.wav"), b = tone("b.wav");
    // With the option off the track closes unasked, and the queued No plays no part. With it on
    // there is one question, and No keeps the track open.
    const struct {
        bool option;
        common::Answer answer;
        bool closed;
        int questions;
    } Cases[] = {{false, common::Answer::No, true, 0},
                 {true, common::Answer::No, false, 1},
                 {true, common::Answer::Yes, true, 1}};
    for (const auto &c : Cases) {
        p->options.setOn(Options::FileClseMsg, c.option);
        p->open(a);
        p->open(b); // opening another file closes the first without asking
        // Cleared after both opens, so only what mFileClose asks is counted.
        p->prompts.boxes.clear();
        p->prompts.answers << c.answer;
        p->player.mFileClose();
        EXPECT_EQ(p->state().CurrentTrackPath.isEmpty(), c.closed);
        ASSERT_EQ(p->prompts.boxes.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(p->prompts.boxes[0].buttons, common::MessageBox::Buttons::YesNo);
            EXPECT_EQ(p->prompts.boxes[0].icon, common::MessageBox::Icon::Question);
        }
        // Drops the answer that the case without a question left in the queue; otherwise the next
        // case would take it in place of its own.
        p->prompts.answers.clear();
    }
    // Exit closes the track without a question.
    p->options.setOn(Options::FileClseMsg, true);
    p->open(a);
    p->prompts.boxes.clear();
    p->startup.exitProgram();
    EXPECT_TRUE(p->prompts.boxes.isEmpty());
}

TEST_F(OptionsAct, HideSubWindowsSavesTheirOpenFlagsAsZeroAtExit)
{
    for (bool hide : {false, true}) {
        // Each pass has its own folder, and the inner block ends the first run before the second
        // starts there. Flags seen by the second run therefore come from what exitProgram saved,
        // not from memory.
        ProgramFolder f;
        {
            Program run(f);
            ASSERT_EQ(run.start(), player::Startup::Result::Running);
            for (auto w :
                 {WindowPlaces::Property, WindowPlaces::Graphic, WindowPlaces::Tag, WindowPlaces::Version})
                run.places.setOpenFlag(w, 1);
            run.options.setOn(Options::HideSubWindows, hide);
            run.startup.exitProgram();
        }
        Program next(f);
        ASSERT_EQ(next.start(), player::Startup::Result::Running);
        // The option was on in the second pass, yet it must not carry over: it acts on one exit
        // only.
        EXPECT_FALSE(next.options.isOn(Options::HideSubWindows)) << "off at every start";
        for (auto w :
             {WindowPlaces::Property, WindowPlaces::Graphic, WindowPlaces::Tag, WindowPlaces::Version})
            EXPECT_EQ(next.places.openFlag(w), hide ? 0 : 1) << hide << " " << int(w);
    }
}

TEST_F(OptionsAct, AddCursorDecidesWhetherAnAddedSongIsSelected)
{
    const QString a = tone("a.wav"), b = tone("b.wav");
    ASSERT_TRUE(p->songs.appendEntry({QStringLiteral("a"), a}));
    p->songs.SelectEntry(0);
    // The order matters: with the option off the selection must still be on entry 0, which a pass
    // with it on would have moved to the end of the list.
    for (bool cursor : {false, true}) {
        p->options.setOn(Options::AddCursor, cursor);
        p->prompts.fileLists << QStringList{b};
        p->songs.addSongs();
        EXPECT_EQ(p->songs.selectedIndex(), cursor ? p->songs.count() - 1 : 0) << cursor;
    }
}

// The first sample above -70 dBFS in a float WAV; -1 when none or unreadable.
long firstSound(const QString &path, long *frames)
{
    // Zeroed because libsndfile wants the format field to be 0 when it opens a file for reading.
    SF_INFO info{};
    SNDFILE *f = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
    if (!f)
        return -1;
    std::vector<float> s(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(f, s.data(), info.frames);
    sf_close(f);
    *frames = static_cast<long>(info.frames);
    // Runs over interleaved samples, so the index is divided by the channel count to give a frame.
    // A silent file also returns -1, but with its frame count set; an unreadable one leaves the
    // count untouched.
    for (size_t i = 0; i < s.size(); ++i)
        if (std::fabs(s[i]) > 3.2e-4f)
            return static_cast<long>(i / static_cast<size_t>(info.channels));
    return -1;
}

TEST_F(OptionsAct, NothingBufferPlayStartsAtTheFirstSound)
{
    // 2 s of digital silence, then 1 s of tone, at 8 kHz mono.
    const QString song = folder.file(QStringLiteral("late.wav"));
    {
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE *f = sf_open(song.toLocal8Bit().constData(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        std::vector<float> s(24000, 0.0f);
        // The sine starts at sample 16000 with a whole number of periods behind it (440 Hz times 2
        // s), so that sample is itself zero and the first one heard is 16001.
        for (size_t i = 16000; i < s.size(); ++i)
            s[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440 * double(i) / 8000));
        sf_writef_float(f, s.data(), static_cast<sf_count_t>(s.size()));
        sf_close(f);
    }
    for (bool cut : {false, true}) {
        const QString heard = folder.file(QStringLiteral("heard%1.wav").arg(cut));
        p->options.setOn(Options::NothingBufferPlay, cut);
        // Records what is played into a WAV file, one for each pass, so the cut can be checked to
        // the sample.
        p->engine.setOutput("wav:" + heard);
        p->open(song);
        p->engine.play();
        int position = 0;
        // Waits for the state to return to 0 at the song's end, for at least 10 s of polling
        // before giving up. The track is then closed before the recording is read.
        for (int i = 0; i < 2000 && p->engine.getState(&position) != 0; ++i)
            QThread::msleep(5);
        p->engine.close();
        p->engine.setOutput("null-fast");
        long frames = 0;
        const long first = firstSound(heard, &frames);
        // Uncut, all 24000 frames are there and sound begins at 16001. Cut, the 16001 silent
        // frames are gone, which leaves 7999 and puts the first sound at 0.
        EXPECT_EQ(frames, cut ? 8000 - 1 : 24000) << cut;
        EXPECT_EQ(first, cut ? 0 : 16001) << cut;
    }
}

} // namespace
