/*
 * Wires five menu items and one Song List signal straight to the exports, the histories and the
 * song list, once, in the constructor; after that the connections do the work.
 */
#include "ui/ListMenuBinding.h"

#include <functional>

#include "player/Histories.h"
#include "songlist/ListExport.h"
#include "songlist/SongList.h"
#include "ui/MainMenus.h"
#include "ui/SongListWindow.h"

namespace ui
{

ListMenuBinding::ListMenuBinding(MainMenus &menus, SongListWindow &songList, songlist::SongList &songs,
                                 songlist::ListExport &exports, player::Histories &histories, QObject *parent)
    : QObject(parent)
{
    const struct {
        const char *item;
        std::function<void()> command;
    } items[] = {
        {"mFileSongAsSave", [&exports] { exports.mFileSongAsSave(); }},
        {"mFilem3uSave", [&exports] { exports.mFilem3uSave(); }},
        {"mEditAllHystoryFileDelete", [&histories] { histories.mEditAllHystoryFileDelete(); }},
        {"mEditTitleHystoryDelete", [&histories] { histories.mEditTitleHystoryDelete(); }},
        {"mViewUpdate", [&songs] { songs.refreshView(); }},
    };
    // This binding is the context of each connection, so destroying it cuts them. The lambdas hold
    // references, so the objects behind them must live until then.
    for (const auto &i : items)
        menus.bind(QString::fromLatin1(i.item), this, i.command);
    connect(&songList, &SongListWindow::namesExportRequested, this, [&exports] { exports.Command5(); });
}

} // namespace ui
