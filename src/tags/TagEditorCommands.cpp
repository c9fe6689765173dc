/*
 * Turns the tag editor's boxes into a tag record, has the engine write it, and keeps the artist
 * and album histories on disk. The boxes, the path they were filled for and both histories live in
 * the model, which these commands read and change. A registration runs in a fixed order: check the
 * file, check the track number, write the tag, extend the histories, save them, close. Each step
 * that fails ends the run, so later steps can rely on the earlier ones. Deleting a history goes
 * through the same save and failure message as a registration.
 */
#include "TagEditorCommands.h"

#include <QFileInfo>

#include "TagEditorModel.h"
#include "common/DataFile.h"
#include "common/Engine.h"
#include "common/FailureReason.h"
#include "common/Format.h"
#include "common/Prompts.h"
#include "settings/ValueForm.h"

namespace tags
{

using common::MessageBox;

namespace
{
const QString AppTitle = QStringLiteral("Lirandel");

void warn(common::Prompts &prompts, const QString &title, const QStringList &lines)
{
    prompts.message(MessageBox{title, lines, MessageBox::Icon::Warning, MessageBox::Buttons::Ok});
}
} // namespace

// The current track is kept as a function, not a path, so each registration asks for the track of
// that moment.
TagEditorCommands::TagEditorCommands(TagEditorModel &m, common::Engine &e, common::Prompts &p,
                                     std::function<QString()> current, QObject *parent)
    : QObject(parent), model(m), engine(e), prompts(p), currentTrack(std::move(current))
{
}

void TagEditorCommands::takeTitle()
{
    // The strip's own name for the file, never the program's name that
    // replaces it while the title is hidden (NoTitle).
    if (!model.filledFor().isEmpty())
        model.setTitle(common::Format::baseName(model.filledFor()));
}

void TagEditorCommands::clearBoxes()
{
    model.clearBoxes();
}

// A failure of 0 means no known cause, and the message then falls back to the read-only guess.
void TagEditorCommands::showWriteFailure(int failure)
{
    prompts.message(MessageBox{AppTitle,
                               {QStringLiteral("リストファイルを書き込めません。"),
                                failure ? common::DataFile::failureReason(failure)
                                        : QStringLiteral("読み取り専用になっている可能性があります。")},
                               MessageBox::Icon::None,
                               MessageBox::Buttons::Ok});
}

// On false, *failure holds ReadInPart if the user declined the rewrite; otherwise it is left to
// the history's own save.
bool TagEditorCommands::saveHistory(const TagHistory &history, int *failure)
{
    // A history read only in part loses the rest only after a yes.
    const QString path = history.filePath();
    if (!common::DataFile::confirmRewrite(path, QFileInfo(path).fileName(), prompts)) {
        *failure = common::DataFile::ReadInPart;
        return false;
    }
    return history.save(failure);
}

TagInfo TagEditorCommands::record(const TagFields &f, int genreNumber, int trackNumber)
{
    // Value-initialised, so members not set below are zero and not stack leftovers.
    TagInfo tag{};
    common::Engine::setText(tag.Title, sizeof tag.Title, f.title);
    common::Engine::setText(tag.Artist, sizeof tag.Artist, f.artist);
    common::Engine::setText(tag.Album, sizeof tag.Album, f.album);
    common::Engine::setText(tag.Year, sizeof tag.Year, f.year);
    common::Engine::setText(tag.Comment, sizeof tag.Comment, f.comment);
    tag.GenreNumber = genreNumber;
    tag.TrackNumber = trackNumber;
    return tag;
}

QString TagEditorCommands::writeFailureReason(const common::Engine::Result &failed, const QString &path)
{
    // The engine was given the trimmed path, so both spellings go along with the failure.
    return failed.reason(QStringLiteral("ファイルに書き込めませんでした。"), {path, path.trimmed()});
}

bool TagEditorCommands::registerTag()
{
    // Only the file the boxes were filled for, and only while it is the
    // current track: anything else would put one file's tag into another.
    const QString path = model.filledFor();
    // The empty test is needed on its own: with no file filled in and no current track, both paths
    // would be empty and compare equal.
    if (path.isEmpty() || path != currentTrack()) {
        warn(prompts, AppTitle,
             {QStringLiteral("タグを読み込んだ曲は現在の曲ではありません。"),
              QStringLiteral("タグは書き込まれませんでした。")});
        return false;
    }
    const TagFields &f = model.fields();
    // A blank box counts as track 0: "  " trims to nothing and skips the parse, while text that
    // readInt32 rejects stops before the engine is touched.
    int track = 0;
    if (!f.track.trimmed().isEmpty()) {
        const auto number = settings::ValueForm::readInt32(f.track);
        if (!number) {
            warn(prompts, AppTitle,
                 {QStringLiteral("トラックNoには数値を入力してください。"),
                  QStringLiteral("タグは書き込まれませんでした。")});
            return false;
        }
        track = *number;
    }

    if (!engine.isLoaded())
        return false;
    const TagInfo tag = record(f, model.genreIndex(), track);
    if (const common::Engine::Result written = engine.setTagInfoEX(path.trimmed(), tag, true, true);
        !written) {
        warn(prompts, QStringLiteral("タグ書き込みエラー"),
             {QStringLiteral("タグを書き込めませんでした。"), writeFailureReason(written, path)});
        return false;
    }

    // Added only after the write succeeded, so a refused tag leaves both histories as they were.
    model.artistList().add(f.artist);
    model.albumList().add(f.album);
    model.announceHistories();
    // A history that cannot be written stops here: the tag is written, the
    // window stays open with its boxes as they are.
    int failure = 0;
    // The || stops at the first failure: if the artist history fails, the album history is not
    // tried, and failure describes the one that stopped the run.
    if (!saveHistory(model.artistList(), &failure) || !saveHistory(model.albumList(), &failure)) {
        showWriteFailure(failure);
        return false;
    }
    model.requestClose();
    model.clearBoxes();
    return true;
}

void TagEditorCommands::deleteArtistHistory()
{
    deleteHistory(true);
}

void TagEditorCommands::deleteAlbumHistory()
{
    deleteHistory(false);
}

void TagEditorCommands::deleteHistory(bool artist)
{
    const QString question = artist ? QStringLiteral("アーティストの履歴を消去します,宜しいですか？")
                                    : QStringLiteral("アルバム名の履歴を消去します,宜しいですか？");
    if (prompts.message(MessageBox{QStringLiteral("履歴の消去"),
                                   {question},
                                   MessageBox::Icon::Question,
                                   MessageBox::Buttons::YesNo,
                                   true}) != common::Answer::Yes)
        return;
    TagHistory &history = artist ? model.artistList() : model.albumList();
    // Emptied in memory before the save, so the list stays empty for this run even when the file
    // could not be rewritten.
    history.clear();
    model.announceHistories();
    int failure = 0;
    if (!saveHistory(history, &failure))
        showWriteFailure(failure);
}

} // namespace tags
