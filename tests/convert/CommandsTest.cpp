// The four commands up to the engine call: the type checks (letter case
// ignored), nothing without a file, the stop question's two answers, the
// Save-As dialog and its cancel.
#include <QSignalSpy>
#include <sndfile.h>

#include <cmath>
#include <vector>

#include "ConvertFixture.h"
#include "EngineCalls.h"
#include "common/SaveAsDialog.h"
#include "player/Transport.h"

using namespace converttest;
using common::Answer;

namespace
{

// The commands as plain functions: tables compare and call them directly.
using Command = void (*)(Conversions &);
// The method is a template argument, so each command gets a function of its own whose address
// identifies it. A capturing lambda could not be converted to Command or compared like this.
template <void (Conversions::*M)()> void command(Conversions &c)
{
    (c.*M)();
}

// name only labels failures; stopTitle is the title expected on the question asked while a track
// plays.
struct Named {
    const char *name;
    Command run;
    const char *stopTitle;
};
// The two changes share the decode title; only encode has a different one.
const Named Commands[] = {
    {"encode", &command<&Conversions::mFileEncode>, "エンコードエラー"},
    {"decode", &command<&Conversions::mFileDecode>, "デコードエラー"},
    {"change to RMP", &command<&Conversions::mFileChangeRMP>, "デコードエラー"},
    {"change to MP3", &command<&Conversions::mFileChangeMP3>, "デコードエラー"},
};

} // namespace

TEST_F(ConvertTest, WithNoFileOpenNothingHappens)
{
    testsupport::EngineCalls<&common::EngineFunctions::encodeOpen> encodes(p->engine);
    testsupport::EngineCalls<&common::EngineFunctions::decodeWave> decodes(p->engine);
    testsupport::EngineCalls<&common::EngineFunctions::changeRmp> toRmp(p->engine);
    testsupport::EngineCalls<&common::EngineFunctions::changeMp3> toMp3(p->engine);
    QSignalSpy started(c, &Conversions::jobStarted);
    for (const Named &n : Commands) {
        SCOPED_TRACE(n.name);
        n.run(*c);
    }
    EXPECT_TRUE(p->prompts.boxes.isEmpty());
    EXPECT_TRUE(p->prompts.dialogs.isEmpty());
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(encodes.calls() + decodes.calls() + toRmp.calls() + toMp3.calls(), 0);
}

// Each row opens a file and runs one command with no file name queued. A row therefore ends either
// at the type message or at a cancelled dialog, and no job starts in either case.
TEST_F(ConvertTest, TypeChecksIgnoreLetterCaseAndTheChangesCheckNone)
{
    const QString wavText = QStringLiteral("[wav]以外のファイルはエンコード出来ません。");
    const QString mp3Text = QStringLiteral("[mp3]以外のファイルはデコード出来ません。");
    const struct {
        const char *file;
        Command run;
        const char *refusal; // the type message's title, or nullptr when the dialog follows
        const char *filter;  // the dialog's one filter
    } Cases[] = {
        {"tone.wav", &command<&Conversions::mFileEncode>, nullptr, "MP3サウンド形式(*.mp3) (*.mp3)"},
        {"tone.WAV", &command<&Conversions::mFileEncode>, nullptr, "MP3サウンド形式(*.mp3) (*.mp3)"},
        {"tone.Wav", &command<&Conversions::mFileEncode>, nullptr, "MP3サウンド形式(*.mp3) (*.mp3)"},
        {"song.mp3", &command<&Conversions::mFileEncode>, "エンコードエラー", nullptr},
        {"song.mp3", &command<&Conversions::mFileDecode>, nullptr, "waveサウンド形式(*.wav) (*.wav)"},
        {"song.MP3", &command<&Conversions::mFileDecode>, nullptr, "waveサウンド形式(*.wav) (*.wav)"},
        {"song.Mp3", &command<&Conversions::mFileDecode>, nullptr, "waveサウンド形式(*.wav) (*.wav)"},
        {"tone.wav", &command<&Conversions::mFileDecode>, "デコードエラー", nullptr},
    };
    for (const auto &k : Cases) {
        const QString name = QString::fromUtf8(k.file);
        SCOPED_TRACE(k.file);
        // song.mp3 appears in two rows and is made only once, since each MP3 costs a real encode.
        // New names starting with "tone" become WAV files, the others MP3s.
        const QString path = QFileInfo::exists(file(name))            ? file(name)
                             : name.startsWith(QLatin1String("tone")) ? wav(name)
                                                                      : mp3(name);
        open(path);
        // Cleared after opening, so only what the command itself shows is counted.
        p->prompts.boxes.clear();
        p->prompts.dialogs.clear();
        QSignalSpy started(c, &Conversions::jobStarted);
        k.run(*c); // the dialog is cancelled
        // The type check comes before the dialog: a refused file gives one message and no dialog.
        if (k.refusal) {
            ASSERT_EQ(p->prompts.boxes.size(), 1);
            EXPECT_EQ(p->prompts.boxes[0].title, QString::fromUtf8(k.refusal));
            // The text follows the command, which is found by comparing function addresses.
            EXPECT_EQ(p->prompts.boxes[0].lines,
                      QStringList{k.run == &command<&Conversions::mFileEncode> ? wavText : mp3Text});
            EXPECT_EQ(p->prompts.boxes[0].icon, common::MessageBox::Icon::None);
            EXPECT_TRUE(p->prompts.dialogs.isEmpty());
        } else {
            EXPECT_TRUE(p->prompts.boxes.isEmpty());
            ASSERT_EQ(p->prompts.dialogs.size(), 1);
            EXPECT_EQ(p->prompts.dialogs[0].title, QStringLiteral("名前付けて保存"));
            EXPECT_EQ(p->prompts.dialogs[0].filters, QStringList{QString::fromUtf8(k.filter)});
            EXPECT_EQ(p->prompts.dialogs[0].owner, common::FileDialog::Owner::MainWindow);
        }
        EXPECT_EQ(started.count(), 0) << "a cancelled dialog starts nothing";
    }

    // The changes never look at the name and never ask for one: the engine
    // looks at the content and refuses a file that is not what it needs.
    for (const Command run :
         {&command<&Conversions::mFileChangeRMP>, &command<&Conversions::mFileChangeMP3>}) {
        // Reuses the WAV made by the first row of the table, which is the wrong content for both
        // changes.
        open(file(QStringLiteral("tone.wav")));
        p->prompts.boxes.clear();
        p->prompts.dialogs.clear();
        run(*c);
        EXPECT_TRUE(p->prompts.boxes.isEmpty());
        EXPECT_TRUE(p->prompts.dialogs.isEmpty());
        // The refusal is recorded in the job, without a message box, and is there as soon as the
        // command returns.
        EXPECT_EQ(c->job().outcome, Outcome::Refused);
    }
}

// Runs eight rounds, four commands with two answers each. The sources are long, 30 and 600
// seconds, so that playback cannot reach its end before the command asks.
TEST_F(ConvertTest, StopQuestionNoKeepsPlayingAndYesStopsFirst)
{
    const QString song = mp3(QStringLiteral("long.mp3"), 30);
    const QString tone = file(QStringLiteral("long.wav"));
    ASSERT_TRUE(playertest::writeSilentWav(tone, 600));
    for (const Named &n : Commands) {
        for (const Answer answer : {Answer::No, Answer::Yes}) {
            SCOPED_TRACE(std::string(n.name) + (answer == Answer::Yes ? ", Yes" : ", No"));
            p->engine.setOutput("null");
            // Encode needs a WAV to pass its type check; the other three get the MP3.
            open(n.run == &command<&Conversions::mFileEncode> ? tone : song);
            p->player.transport().playPause();
            ASSERT_EQ(p->state().EngineState, 1);
            p->prompts.boxes.clear();
            p->prompts.dialogs.clear();
            // Only the stop question gets an answer. With no file name queued, a dialog that
            // follows Yes is cancelled.
            p->prompts.answers.enqueue(answer);
            QSignalSpy started(c, &Conversions::jobStarted);
            n.run(*c);
            ASSERT_EQ(p->prompts.boxes.size(), 1);
            const common::MessageBox &box = p->prompts.boxes[0];
            EXPECT_EQ(box.title, QString::fromUtf8(n.stopTitle));
            EXPECT_EQ(box.lines, (QStringList{QStringLiteral("停止状態で実行してください。"),
                                              QStringLiteral("停止状態にしますか？")}));
            EXPECT_EQ(box.icon, common::MessageBox::Icon::Warning);
            EXPECT_EQ(box.buttons, common::MessageBox::Buttons::YesNo);
            // getState needs somewhere to put the position; only its return value matters here.
            int position = 0;
            if (answer == Answer::No) {
                // Both the program's state and the engine's own are checked, since one could
                // change without the other.
                EXPECT_EQ(p->state().EngineState, 1);
                EXPECT_EQ(p->engine.getState(&position), 1) << "playback goes on";
                EXPECT_TRUE(p->prompts.dialogs.isEmpty());
                EXPECT_EQ(started.count(), 0);
            } else {
                EXPECT_EQ(p->state().EngineState, 0);
                EXPECT_EQ(p->engine.getState(&position), 0) << "the stop command ran";
                EXPECT_FALSE(p->state().PlayRequested);
                // Encode and decode go on to the dialog (cancelled here), the
                // changes straight to the engine.
                const bool dialog = n.run == &command<&Conversions::mFileEncode> ||
                                    n.run == &command<&Conversions::mFileDecode>;
                EXPECT_EQ(p->prompts.dialogs.size(), dialog ? 1 : 0);
            }
            // After Yes the two changes go to the engine, so a running job has to end before the
            // next round opens a file.
            finish();
        }
    }
}

// The typed name and the written name are checked apart: for "out", SaveAsPath stays "out" while
// the job's target is out.mp3. The last row takes a comma, quotes and a line break through the
// dialog, the engine and the status text.
TEST_F(ConvertTest, EncodeWritesTheChosenNameWithItsExtensionOnce)
{
    const QString source = wav(QStringLiteral("tone.wav"), 2.0);
    const struct {
        const char *typed;
        const char *written;
    } Cases[] = {
        {"out", "out.mp3"},
        {"twice.mp3", "twice.mp3"},
        {"UPPER.MP3", "UPPER.MP3"},
        {"名前, \"引用\"\n二行目", "名前, \"引用\"\n二行目.mp3"},
    };
    for (const auto &k : Cases) {
        SCOPED_TRACE(k.typed);
        open(source);
        // Must be queued before the command, because the dialog takes its answer while mFileEncode
        // runs.
        p->prompts.files.enqueue(file(QString::fromUtf8(k.typed)));
        c->mFileEncode();
        EXPECT_EQ(p->logic.saveAs.SaveAsPath, file(QString::fromUtf8(k.typed)));
        ASSERT_EQ(finish(), Outcome::Done) << c->job().status.toStdString();
        const QString target = file(QString::fromUtf8(k.written));
        EXPECT_EQ(c->job().target, target);
        EXPECT_EQ(c->job().percent, 100);
        EXPECT_EQ(c->job().status, QStringLiteral("完了しました：") + QString::fromUtf8(k.written));
        // Opening the result shows that it is a playable file, not just a file with the right
        // name.
        open(target);
        EXPECT_EQ(p->label(5), QStringLiteral("0002")) << "the MP3 holds the two seconds";
    }
    // One source and four outputs make five names. names() lists hidden files too, so a leftover
    // working file would show up here.
    EXPECT_EQ(names().size(), 1 + int(std::size(Cases))) << names().join(QLatin1Char('|')).toStdString();
}

// The typed "back" gets .wav from the decode command, and the result is opened to check its type
// and its length of three seconds.
TEST_F(ConvertTest, DecodeWritesAWavOfTheOpenMp3)
{
    const QString song = mp3(QStringLiteral("song.mp3"), 3.0);
    open(song);
    p->prompts.files.enqueue(file(QStringLiteral("back")));
    c->mFileDecode();
    ASSERT_EQ(finish(), Outcome::Done) << c->job().status.toStdString();
    // Checked before the target is opened, while song is still the current track.
    EXPECT_EQ(c->job().source, song);
    const QString target = file(QStringLiteral("back.wav"));
    EXPECT_EQ(c->job().target, target);
    open(target);
    EXPECT_EQ(p->label(12), QStringLiteral("wav"));
    EXPECT_EQ(p->label(5), QStringLiteral("0003"));
}

TEST_F(ConvertTest, CancelledDialogConvertsNothingAndAChosenPathShowsTheWaveformFirst)
{
    effects::EffectPanel &effects = p->logic.effects;
    for (const Command run : {&command<&Conversions::mFileEncode>, &command<&Conversions::mFileDecode>}) {
        const bool encode = run == &command<&Conversions::mFileEncode>;
        SCOPED_TRACE(encode ? "encode" : "decode");
        open(encode ? wav(QStringLiteral("tone.wav")) : mp3(QStringLiteral("song.mp3")));
        // Sets an effect other than the waveform, so that both a wrong reset on cancel and a
        // missing switch on a chosen path would be seen.
        effects.mViewEffect(3);
        const QStringList before = names();
        QSignalSpy started(c, &Conversions::jobStarted);
        run(*c); // no answer queued: the dialog is cancelled
        EXPECT_EQ(started.count(), 0);
        EXPECT_EQ(names(), before);
        EXPECT_EQ(effects.values().EqualizerType, 3) << "a cancel leaves the effect";
        EXPECT_TRUE(effects.effectChecked(3));

        // The effect is the waveform by the time the engine is called.
        int effectAtStart = 0;
        // The value is taken inside the signal because a check after the command could not tell
        // whether the effect changed before or after the start. It stays 0 if the signal never
        // comes.
        const auto seen = QObject::connect(c, &Conversions::jobStarted,
                                           [&] { effectAtStart = effects.values().EqualizerType; });
        // The same name works for both rounds: it becomes chosen.mp3, then chosen.wav, so no
        // overwrite question comes up.
        p->prompts.files.enqueue(file(QStringLiteral("chosen")));
        run(*c);
        // The lambda refers to a local variable of this round, so it must be disconnected before
        // the round ends.
        QObject::disconnect(seen);
        EXPECT_EQ(effectAtStart, 1);
        EXPECT_TRUE(effects.effectChecked(1));
        EXPECT_FALSE(effects.effectChecked(3));
        EXPECT_EQ(effects.background(), QColor(Qt::white));
        EXPECT_EQ(finish(), Outcome::Done);
    }
}

// FLAC, Ogg Vorbis and Opus play but convert to nothing: every command on one
// says so and starts nothing; encode and decode with their described
// messages, the changes with a message of their own naming the type.
TEST_F(ConvertTest, EveryCommandOnALosslessOrOpenFormatSaysItDoesNotApply)
{
    const struct {
        const char *name;
        int format;
    } Files[] = {{"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                 {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                 {"tone.Opus", SF_FORMAT_OGG | SF_FORMAT_OPUS}};
    testsupport::EngineCalls<&common::EngineFunctions::encodeOpen> encodes(p->engine);
    testsupport::EngineCalls<&common::EngineFunctions::decodeWave> decodes(p->engine);
    testsupport::EngineCalls<&common::EngineFunctions::changeRmp> toRmp(p->engine);
    testsupport::EngineCalls<&common::EngineFunctions::changeMp3> toMp3(p->engine);
    for (const auto &f : Files) {
        SCOPED_TRACE(f.name);
        const QString path = file(QString::fromUtf8(f.name));
        SF_INFO info{};
        info.samplerate = 48000;
        info.channels = 1;
        info.format = f.format;
        SNDFILE *out = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
        ASSERT_NE(out, nullptr);
        std::vector<float> tone(48000);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.3f * static_cast<float>(std::sin(2 * M_PI * 440 * static_cast<double>(i) / 48000));
        sf_writef_float(out, tone.data(), static_cast<sf_count_t>(tone.size()));
        sf_close(out);
        open(path);
        ASSERT_EQ(p->state().CurrentTrackPath, path);
        const QString type = QFileInfo(path).suffix().toLower();
        const struct {
            Command run;
            const char *title;
            QString line;
        } Expected[] = {
            {&command<&Conversions::mFileEncode>, "エンコードエラー",
             "[wav]以外のファイルはエンコード出来ません。"},
            {&command<&Conversions::mFileDecode>, "デコードエラー",
             "[mp3]以外のファイルはデコード出来ません。"},
            {&command<&Conversions::mFileChangeRMP>, "MP3形式をRMP形式に変更",
             "[" + type + "]のファイルにはこの変換は使えません。"},
            {&command<&Conversions::mFileChangeMP3>, "RMP形式をMP3形式に変更",
             "[" + type + "]のファイルにはこの変換は使えません。"},
        };
        for (const auto &e : Expected) {
            p->prompts.boxes.clear();
            p->prompts.dialogs.clear();
            e.run(*c);
            ASSERT_EQ(p->prompts.boxes.size(), 1);
            EXPECT_EQ(p->prompts.boxes[0].title, QString::fromUtf8(e.title));
            EXPECT_EQ(p->prompts.boxes[0].lines, QStringList{e.line});
            EXPECT_TRUE(p->prompts.dialogs.isEmpty());
        }
    }
    EXPECT_EQ(encodes.calls() + decodes.calls() + toRmp.calls() + toMp3.calls(), 0);
}
