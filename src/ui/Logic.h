#pragma once
// The logic objects the windows are bound to, built by the program (app/) and
// by the window tests. Every member must outlive the windows' bindings.
namespace player
{
class Player;
class Sequencer;
class Startup;
} // namespace player
namespace songlist
{
class SongList;
class FileOpener;
} // namespace songlist
namespace settings
{
class Settings;
}

namespace ui
{

struct Logic {
    player::Player &player;
    player::Sequencer &sequencer;
    player::Startup &startup;
    songlist::SongList &songs;
    songlist::FileOpener &opener;
    settings::Settings &settings;
};

} // namespace ui
