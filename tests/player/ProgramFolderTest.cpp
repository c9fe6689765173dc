// The whole program's logic around its folder: what the main window shows of
// the song list, and a program folder that disappears while the program runs.
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ProgramFixture.h"

using namespace playertest;
using player::Startup;

TEST(ProgramFolderTest, AClearedListReadsTheSameCounterInTheMainWindow)
{
    ProgramFolder folder;
    folder.write("AllList.dat", "\"a\"\r\n\"/m/a.mp3\"\r\n\"b\"\r\n\"/m/b.mp3\"\r\n");
    Program p(folder);
    ASSERT_EQ(p.start(), Startup::Result::Running);
    p.songs.SelectEntry(1);
    EXPECT_EQ(p.label(13), p.songs.counterText());
    EXPECT_EQ(p.label(13), QStringLiteral("0002/0002"));
    p.prompts.answers.enqueue(common::Answer::Yes);
    p.songs.clearAll();
    EXPECT_EQ(p.songs.counterText(), QStringLiteral("0000/00000"));
    EXPECT_EQ(p.label(13), QStringLiteral("0000/00000"));
}

TEST(ProgramFolderTest, AVanishedFolderLosesNoPlayAndEndsCleanly)
{
    QTemporaryDir music;
    const QString song = QDir(music.path()).filePath("song.wav");
    ASSERT_TRUE(writeToneWav(song, 2));
    auto folder = std::make_unique<ProgramFolder>();
    Program p(*folder);
    ASSERT_EQ(p.start(), Startup::Result::Running);
    p.open(song);
    EXPECT_EQ(p.label(15), QStringLiteral("001C"));

    const QString gone = folder->path();
    folder.reset(); // the folder and every data file in it are gone
    ASSERT_FALSE(QFileInfo::exists(gone));

    // The track still opens and plays; its count goes on in memory.
    p.open(song);
    EXPECT_EQ(p.state().CurrentTrackPath, song);
    EXPECT_EQ(p.label(15), QStringLiteral("002C"));
    p.player.transport().playPause();
    EXPECT_EQ(p.state().EngineState, 1);

    QSignalSpy quit(&p.startup, &Startup::quitRequested);
    p.startup.exitProgram();
    EXPECT_EQ(quit.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(gone)) << "nothing recreates the folder behind the user's back";
    EXPECT_TRUE(QFileInfo::exists(song)) << "the sound file is never touched";
}
