#pragma once
// The Edit menu's "履歴の消去" commands that reach more than one part: the
// title-search history alone (mEditTitleHystoryDelete), and every history
// (mEditAllHystoryFileDelete): the title search, the tag editor's artists and
// albums, and the recent-file and recent-folder menus, with their files and
// keys. Both ask first. The song lists, the play counts and the recent-songs
// list are never touched.
#include <QString>
#include <QStringList>

namespace common
{
class Prompts;
}
namespace settings
{
class Settings;
}
namespace songlist
{
class TitleSearch;
}
namespace tags
{
class TagEditorModel;
}

namespace player
{

class Histories
{
  public:
    // All must outlive the commands.
    Histories(songlist::TitleSearch &search, tags::TagEditorModel &tagEditor, settings::Settings &settings,
              common::Prompts &prompts);

    void mEditTitleHystoryDelete();
    void mEditAllHystoryFileDelete();

  private:
    bool confirm(const QStringList &lines);
    // One box naming every file that could not be emptied.
    void reportUnwritten(const QStringList &files);

    songlist::TitleSearch &search;
    tags::TagEditorModel &tagEditor;
    settings::Settings &settings;
    common::Prompts &prompts;
};

} // namespace player
