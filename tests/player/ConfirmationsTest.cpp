// Which questions answer いいえ to Enter: every one whose はい loses something
// (a list, the play counts, a history, a file, a running conversion) or turns
// the sound up at once; the others keep はい as their default.
#include <QFile>
#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "convert/Conversions.h"
#include "player/Transport.h"
#include "settings/Options.h"
#include "songlist/GenreLists.h"
#include "songlist/SongList.h"
#include "tags/TagEditorCommands.h"

using namespace playertest;

namespace
{

// The program lives in a pointer so that SetUp can start it for each test; declared after folder,
// it is destroyed first.
struct Confirmations : ::testing::Test {
    ProgramFolder folder;
    std::unique_ptr<Program> p;
    void SetUp() override
    {
        p = std::make_unique<Program>(folder);
        ASSERT_EQ(p->start(), player::Startup::Result::Running);
        p->options.setOn(settings::Options::OpenFileFastPlay, false);
    }
};

TEST_F(Confirmations, LosingAnswersNoToEnter)
{
    const QString song = folder.file(QStringLiteral("a.wav"));
    ASSERT_TRUE(writeToneWav(song, 1));
    // The file must exist, even empty, or choosing it as a target would give no reason to ask
    // about overwriting.
    const QString existing = folder.file(QStringLiteral("old.txt"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    program::ProgramLogic &l = p->logic;
    // The cases run in this order on one program, so options, text and files set by one are still
    // there for the next. Each sets up what its own question needs before asking.
    const struct {
        const char *title;
        std::function<void()> ask;
        bool destructive;
    } Cases[] = {
        {"Song Listフォーマットの確認", [&] { l.songs.clearAll(); }, true},
        {"注意", [&] { l.player.transport().mEditLRDVolumeMAXValue(); }, true},
        {"注意", [&] { l.player.transport().mEditWaveVolumeMAXValue(); }, true},
        {"再生回数の初期化", [&] { l.player.mEditPlayCountAllCrear(); }, true},
        {"履歴の消去", [&] { l.tagCommands.deleteArtistHistory(); }, true},
        {"履歴の消去", [&] { l.histories.mEditAllHystoryFileDelete(); }, true},
        {"上書きの確認",
         [&] {
             l.saveAs.SaveAsFileType = common::SaveAsDialog::Txt;
             // Queued beforehand as the answer to the file dialog, which chooseTarget() then
             // takes.
             p->prompts.files.enqueue(existing);
             l.saveAs.chooseTarget();
         },
         true},
        {"Lirandel",
         [&] {
             // The question on closing depends on this option, and a song has to be open to be
             // closed.
             p->options.setOn(settings::Options::FileClseMsg, true);
             p->open(song);
             l.player.mFileClose();
         },
         false},
        {"ジャンルリスト追加の確認",
         [&] {
             l.genres.setText2(QStringLiteral("Rock"));
             l.genres.createGenre();
         },
         false},
    };
    for (const auto &c : Cases) {
        SCOPED_TRACE(c.title);
        p->prompts.boxes.clear();
        c.ask(); // answered No: nothing is lost
        // Exactly one box: a missing question stops the test before boxes[0] is read, and a second
        // question fails it too.
        ASSERT_EQ(p->prompts.boxes.size(), 1);
        EXPECT_EQ(p->prompts.boxes[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(p->prompts.boxes[0].buttons, common::MessageBox::Buttons::YesNo);
        EXPECT_EQ(p->prompts.boxes[0].destructive, c.destructive);
    }
}

} // namespace
