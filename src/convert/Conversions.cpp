/*
 * Runs one conversion at a time through the engine and keeps its state in a single job record. The
 * four menu commands meet in run, which checks the track, settles the target, lets begin record
 * the job and start the timer, and only then calls the engine. From there poll reads the engine's
 * state and hands a final one to end, which stops the timer and writes the status text. A start
 * the engine refuses passes through begin and end as well, so listeners see it as a job that
 * ended. Listeners get no data with the signals and read job() instead.
 */
#include "Conversions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/Engine.h"
#include "common/FailureReason.h"
#include "common/Format.h"
#include "common/Prompts.h"
#include "common/SaveAsDialog.h"

namespace convert
{

using common::Answer;
using common::MessageBox;

namespace
{

const QString EncodeTitle = QStringLiteral("エンコードエラー");
const QString DecodeTitle = QStringLiteral("デコードエラー");

Answer tell(common::Prompts &prompts, const QString &title, const QStringList &lines,
            MessageBox::Icon icon = MessageBox::Icon::None,
            MessageBox::Buttons buttons = MessageBox::Buttons::Ok)
{
    return prompts.message(MessageBox{title, lines, icon, buttons});
}

// A name beside target that no file has: the engine writes there when the
// user agreed to replace target, and the finished file is renamed over it.
QString freshNameBeside(const QString &target)
{
    const QFileInfo t(target);
    for (;;) {
        // For "song.mp3" this gives a name such as ".song.0012ab34.part.mp3": the random number is
        // padded to eight hex digits and the suffix stays last. The name stays in the target's
        // folder because a rename cannot cross file systems.
        const QString name = QStringLiteral(".%1.%2.part%3")
                                 .arg(t.completeBaseName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                                 .arg(t.suffix().isEmpty() ? QString() : QLatin1Char('.') + t.suffix());
        const QString path = t.dir().filePath(name);
        // exists() is false for a link without a target, so links are ruled out separately. A
        // taken name leads to another round with a new random number.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
}

} // namespace

Conversions::Conversions(const Parts &parts, QObject *parent) : QObject(parent), p(parts)
{
    // Only the interval is set here; begin starts the timer and end stops it, so it ticks only
    // during a job.
    timer.setInterval(PollMs);
    connect(&timer, &QTimer::timeout, this, &Conversions::poll);
}

QString Conversions::caption(Kind kind)
{
    switch (kind) {
    case Kind::Encode:
        return QStringLiteral("ファイルのエンコード");
    case Kind::Decode:
        return QStringLiteral("ファイルのデコード");
    case Kind::ChangeRmp:
        return QStringLiteral("MP3形式をRMP形式に変更");
    case Kind::ChangeMp3:
        return QStringLiteral("RMP形式をMP3形式に変更");
    }
    return {};
}

QString Conversions::sibling(const QString &path, const QString &extension)
{
    // As the engine names it: a dot that begins the name is no extension.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // The dot must lie in the last component and not begin it. "/my.music/song" has its dot at 3
    // and its slash at 9, so it becomes "/my.music/song.rmp"; "/music/.hidden" has them at 7 and
    // 6, so the extension is added there too.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot >= 0 && dot > slash + 1;
    return (hasExtension ? path.left(dot) : path) + extension;
}

bool Conversions::mayStart(Kind kind, const QString &title)
{
    // The job may have ended since the last tick. Looking now records that end, so a finished job
    // does not block the new one.
    poll();
    if (isRunning()) {
        // Before the stop question: its Yes would end the running encode.
        tell(p.prompts, title,
             {QStringLiteral("別のファイルを変換しています。"),
              QStringLiteral("変換が終わってから実行してください。")},
             MessageBox::Icon::Warning);
        return false;
    }
    // Any state but 0 brings the stop question. Without a Yes the request ends here and playback
    // is left alone.
    if (p.EngineState() != 0) {
        const Answer a =
            tell(p.prompts, kind == Kind::Encode ? EncodeTitle : DecodeTitle,
                 {QStringLiteral("停止状態で実行してください。"), QStringLiteral("停止状態にしますか？")},
                 MessageBox::Icon::Warning, MessageBox::Buttons::YesNo);
        if (a != Answer::Yes)
            return false;
        p.stopCommand();
    }
    return true;
}

void Conversions::mFileEncode()
{
    run(Kind::Encode);
}

void Conversions::mFileDecode()
{
    run(Kind::Decode);
}

void Conversions::mFileChangeRMP()
{
    run(Kind::ChangeRmp);
}

void Conversions::mFileChangeMP3()
{
    run(Kind::ChangeMp3);
}

void Conversions::run(Kind kind)
{
    const QString source = p.CurrentTrackPath();
    // Without a loaded track the command does nothing and shows no message.
    if (source.isEmpty() || !p.engine.isLoaded())
        return;
    const bool encode = kind == Kind::Encode;
    const QString title = encode ? EncodeTitle : DecodeTitle;
    // Encode and decode check the type and ask for the target; the changes
    // write beside the file whatever its name says.
    const bool named = encode || kind == Kind::Decode;
    if (named && p.fileType().compare(QLatin1String(encode ? "wav" : "mp3"), Qt::CaseInsensitive) != 0) {
        tell(p.prompts, title,
             {encode ? QStringLiteral("[wav]以外のファイルはエンコード出来ません。")
                     : QStringLiteral("[mp3]以外のファイルはデコード出来ません。")});
        return;
    }
    // The changes between MP3 and RMP are for MPEG audio; a FLAC, Ogg Vorbis
    // or Opus file is none, whatever the engine would make of it.
    static const QStringList openFormats{QStringLiteral("flac"), QStringLiteral("ogg"), QStringLiteral("oga"),
                                         QStringLiteral("opus")};
    if (!named && openFormats.contains(p.fileType(), Qt::CaseInsensitive)) {
        tell(p.prompts, caption(kind),
             {QStringLiteral("[%1]のファイルにはこの変換は使えません。").arg(p.fileType().toLower())});
        return;
    }
    // Comes after the type checks, so playback is not stopped for a file that cannot be converted.
    // It comes before the dialog, so playback stays stopped even if the user then cancels the
    // choice of a file.
    if (!mayStart(kind, title))
        return;
    QString target, written;
    if (named) {
        p.saveAs.SaveAsFileType = encode ? common::SaveAsDialog::Mp3 : common::SaveAsDialog::Wav;
        p.saveAs.SaveAsOwner = common::SaveAsDialog::MainWindow;
        target = p.saveAs.chooseTarget();
        if (target.isEmpty())
            return;
        if (selectWaveform)
            selectWaveform();
        // By now chooseTarget has asked about replacing an existing file, so one found here gets a
        // separate name to write to. A link without a target counts as existing, as it does there.
        const QFileInfo existing(target);
        written = existing.exists() || existing.isSymLink() ? freshNameBeside(target) : target;
    } else {
        // startEngine gives the engine only the source for these kinds, so this name has to match
        // the one the engine forms itself. It serves the status text and the failure reason, and
        // because both names are equal poll has nothing to rename.
        target = written =
            sibling(source, kind == Kind::ChangeRmp ? QStringLiteral(".rmp") : QStringLiteral(".mp3"));
    }
    // The job is recorded before the engine is called, so that a refusal ends this job and not the
    // previous one.
    begin(kind, source, target, written);
    if (const common::Engine::Result started = startEngine(kind, source, written); !started)
        refuse(started.sentence, started.noted);
}

common::Engine::Result Conversions::startEngine(Kind kind, const QString &source, const QString &written)
{
    common::Engine &e = p.engine;
    switch (kind) {
    case Kind::Encode: {
        // The settings record: four zeros, read by the engine, not read back here.
        int settings[4] = {0, 0, 0, 0};
        // Encoding takes two calls, and a failed open returns its own reason without trying to
        // start.
        if (common::Engine::Result opened = e.encodeOpen(source, settings); !opened)
            return opened;
        return e.encodeStart(written);
    }
    case Kind::Decode:
        // The engine decodes the file it has open: the current track.
        return e.decodeWave(written);
    case Kind::ChangeRmp:
        return e.changeRmp(source);
    case Kind::ChangeMp3:
        return e.changeMp3(source);
    }
    // Reached only by a value outside the enumeration, since each case above returns.
    return e.lastFailure();
}

void Conversions::begin(Kind kind, const QString &source, const QString &target, const QString &written)
{
    // Starting from an empty record clears the percent, the status and the engine's sentence of
    // the previous job.
    current = Job{};
    current.kind = kind;
    current.source = source;
    current.target = target;
    current.written = written;
    current.outcome = Outcome::Running;
    switch (kind) {
    case Kind::Encode:
        current.status = QStringLiteral("エンコードしています…");
        break;
    case Kind::Decode:
        current.status = QStringLiteral("デコードしています…");
        break;
    case Kind::ChangeRmp:
        current.status = QStringLiteral("RMP形式に変更しています…");
        break;
    case Kind::ChangeMp3:
        current.status = QStringLiteral("MP3形式に変更しています…");
        break;
    }
    // Sent once the record is complete, because a directly connected slot reads job() at once.
    emit jobStarted();
    timer.start();
}

QString Conversions::reasonFor(const QString &sentence, common::FailureReason::SystemError noted) const
{
    // Takes its paths from the current job, so it must be called before another begin replaces the
    // record.
    return common::FailureReason::ofEngine(noted, sentence, QStringLiteral("原因は不明です。"),
                                           {current.written, current.target, current.source});
}

void Conversions::refuse(const QString &sentence, common::FailureReason::SystemError noted)
{
    end(Outcome::Refused, sentence, noted);
}

void Conversions::end(Outcome outcome, const QString &sentence, common::FailureReason::SystemError noted)
{
    timer.stop();
    // Set before the signal below, so a listener that asks isRunning() already gets false. The
    // sentence and the system error shape the status only for Failed and Refused.
    current.outcome = outcome;
    current.engineSentence = sentence;
    switch (outcome) {
    case Outcome::Done:
        // The last poll may have seen a smaller number. The other outcomes keep the percent they
        // had reached.
        current.percent = 100;
        current.status = QStringLiteral("完了しました：") + common::Format::fileName(current.target);
        break;
    case Outcome::Failed:
        current.status = QStringLiteral("変換に失敗しました：") + reasonFor(sentence, noted);
        break;
    case Outcome::Refused:
        current.status = QStringLiteral("変換できませんでした：") + reasonFor(sentence, noted);
        break;
    case Outcome::Stopped:
        current.status = QStringLiteral("中止しました。書きかけのファイルは削除されました。");
        break;
    case Outcome::None:
    case Outcome::Running:
        break;
    }
    emit jobChanged();
}

void Conversions::poll()
{
    // Menu commands, exit and the timer all call this, with or without a job. Without the return,
    // an idle engine would reach the default case and turn a job already Done into Stopped.
    if (!isRunning())
        return;
    int percent = 0;
    const int state = p.engine.getConvertState(&percent);
    switch (state) {
    case 1:
        // Listeners hear only of a changed percent, not of each tick.
        if (percent != current.percent) {
            current.percent = percent;
            emit jobChanged();
        }
        return;
    case 2:
        // Equal names mean the engine wrote the target directly and no rename is needed.
        if (current.written != current.target) {
            // The user agreed to replace the target: the complete file takes its place.
            if (std::rename(QFile::encodeName(current.written).constData(),
                            QFile::encodeName(current.target).constData()) != 0) {
                // errno is copied straight after the rename, before later calls can change it.
                const common::FailureReason::SystemError noted{errno, common::FailureReason::On::Folder};
                const QString why = QStringLiteral("Cannot replace the file: %1.")
                                        .arg(QString::fromLocal8Bit(std::strerror(noted.error)));
                // The failed rename left the old target in place; the converted file is removed so
                // that no hidden file stays behind.
                QFile::remove(current.written);
                end(Outcome::Failed, why, noted);
                return;
            }
        }
        end(Outcome::Done);
        return;
    case 3: {
        const common::Engine::Result failed = p.engine.lastFailure();
        end(Outcome::Failed, failed.sentence, failed.noted);
        return;
    }
    default:
        // Idle again: an encode ended by "中止", stop, close or exit.
        end(Outcome::Stopped);
        return;
    }
}

void Conversions::stopEncode()
{
    // Only an encode can be stopped here; for the other kinds the call does nothing.
    if (!isRunning() || current.kind != Kind::Encode)
        return;
    p.engine.encodeStop();
    // Shows the end at once instead of at the next tick. If the engine still reports work in
    // progress, the timer keeps following it.
    poll();
}

bool Conversions::confirmExit()
{
    // A job that ended since the last tick is recorded first, so exit does not ask about finished
    // work.
    poll();
    if (!isRunning())
        return true;
    // はい throws the work done so far away: Enter keeps the conversion going.
    return p.prompts.message(MessageBox{
               QStringLiteral("Lirandel"),
               {QStringLiteral("ファイルを変換しています。"), QStringLiteral("変換を中止して終了しますか？")},
               MessageBox::Icon::Question,
               MessageBox::Buttons::YesNo,
               true}) == Answer::Yes;
}

} // namespace convert
