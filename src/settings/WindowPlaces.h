#pragma once
// The places of the five windows that keep one (main window, Properties,
// equalizer, tag editor, version window), in twips, and the open flags of the
// four sub-windows. The windows report their moves here and follow the places
// set here; the settings file loads and saves them.
#include <QObject>
#include <array>

namespace settings
{

class WindowPlaces : public QObject
{
    Q_OBJECT
  public:
    enum Window { Main, Property, Graphic, Tag, Version, WindowCount };
    Q_ENUM(Window)

    // 1 pixel at 96 dots per inch.
    static constexpr int TwipsPerPixel = 15;

    struct Place {
        double left = 0; // twips
        double top = 0;  // twips
        bool operator==(const Place &) const = default;
    };

    explicit WindowPlaces(QObject *parent = nullptr) : QObject(parent) {}

    Place place(Window w) const { return places[w]; }
    double left(Window w) const { return places[w].left; }
    double top(Window w) const { return places[w].top; }
    void setPlace(Window w, Place p);
    void setLeft(Window w, double twips) { setPlace(w, {twips, places[w].top}); }
    void setTop(Window w, double twips) { setPlace(w, {places[w].left, twips}); }
    // False until a place is loaded or set: such a window opens at its default
    // place (beside the main window), and a save writes its place empty.
    bool isPlaced(Window w) const { return placed[w]; }

    // PropertyOpen, GraphicOpen, TagOpen, VersionOpen: 1 while the user has the
    // window open (an unsigned 8-bit value as stored). Main has no flag.
    int openFlag(Window w) const { return flags[w]; }
    void setOpenFlag(Window w, int flag);
    int PropertyOpen() const { return flags[Property]; }
    int GraphicOpen() const { return flags[Graphic]; }
    int TagOpen() const { return flags[Tag]; }
    int VersionOpen() const { return flags[Version]; }

  signals:
    void placeChanged(settings::WindowPlaces::Window window);
    void openFlagChanged(settings::WindowPlaces::Window window);

  private:
    std::array<Place, WindowCount> places{};
    std::array<int, WindowCount> flags{};
    std::array<bool, WindowCount> placed{};
};

} // namespace settings
