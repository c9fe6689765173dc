#pragma once
// The tag editor's commands: "Title取得", "登録/更新", "タグ削除", and the Edit
// menu's two history deletions. A registration writes the boxes into the file
// they were filled for, through the engine, and only while that file is still
// the current track; a refused write is reported with the engine's reason.
#include <QObject>
#include <QString>
#include <functional>

#include "common/Engine.h"
#include "engine/vbmp3.h"

namespace common
{
class Prompts;
} // namespace common

namespace tags
{

class TagEditorModel;
class TagHistory;
struct TagFields;

class TagEditorCommands : public QObject
{
    Q_OBJECT
  public:
    // currentTrack gives CurrentTrackPath. All must outlive the commands.
    TagEditorCommands(TagEditorModel &model, common::Engine &engine, common::Prompts &prompts,
                      std::function<QString()> currentTrack, QObject *parent = nullptr);

    // Command1 "Title取得": the title box takes the title the title strip shows
    // for the file (its name without folder and extension).
    void takeTitle();
    // Command2 "登録/更新". True when the tag was written and the window closed.
    bool registerTag();
    // Command3 "タグ削除": clears the boxes; nothing is written.
    void clearBoxes();
    // mEditMusicHystoryDelete, mEditAlbumHystoryDelete: after a Yes/No
    // question, empty the history and its file.
    void deleteArtistHistory();
    void deleteAlbumHistory();

    // The record handed to the engine: each text cut to its field's width in
    // bytes at a character boundary and padded with spaces; the rest zero.
    static TagInfo record(const TagFields &fields, int genreNumber, int trackNumber);

    // The Japanese reason for a refused tag write of the file at path, from
    // the engine's failure (common::FailureReason).
    static QString writeFailureReason(const common::Engine::Result &failed, const QString &path = {});

  private:
    // failure: why a history was not saved (0 when not known).
    void showWriteFailure(int failure = 0);
    bool saveHistory(const TagHistory &history, int *failure);
    void deleteHistory(bool artist);

    TagEditorModel &model;
    common::Engine &engine;
    common::Prompts &prompts;
    std::function<QString()> currentTrack;
};

} // namespace tags
