#pragma once
// Binds the song-list commands of the main window's menus and the Song List's
// "曲名保存..." to the logic: the name and m3u exports, the history deletes
// and "最新の情報に更新" (F5).
#include <QObject>

namespace player
{
class Histories;
}
namespace songlist
{
class ListExport;
class SongList;
} // namespace songlist

namespace ui
{

class MainMenus;
class SongListWindow;

class ListMenuBinding : public QObject
{
    Q_OBJECT
  public:
    ListMenuBinding(MainMenus &menus, SongListWindow &songList, songlist::SongList &songs,
                    songlist::ListExport &exports, player::Histories &histories, QObject *parent = nullptr);
};

} // namespace ui
