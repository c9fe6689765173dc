#pragma once
// The program's own pictures (SVG in the Qt resources under :/pictures): the
// face background, the button faces and glyphs, the indicators, the volume
// column and the program icon.
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace ui
{

class Pictures
{
  public:
    static inline const QString Background = QStringLiteral(":/pictures/background.svg");
    static inline const QString PlayPause = QStringLiteral(":/pictures/play-pause.svg");
    static inline const QString Stop = QStringLiteral(":/pictures/stop.svg");
    static inline const QString Previous = QStringLiteral(":/pictures/previous.svg");
    static inline const QString Back = QStringLiteral(":/pictures/back.svg");
    static inline const QString PitchDown = QStringLiteral(":/pictures/pitch-down.svg");
    static inline const QString PitchUp = QStringLiteral(":/pictures/pitch-up.svg");
    static inline const QString Forward = QStringLiteral(":/pictures/forward.svg");
    static inline const QString Next = QStringLiteral(":/pictures/next.svg");
    static inline const QString Random = QStringLiteral(":/pictures/random.svg");
    static inline const QString SongList = QStringLiteral(":/pictures/song-list.svg");
    static inline const QString Mute = QStringLiteral(":/pictures/mute.svg");
    static inline const QString RepeatMode = QStringLiteral(":/pictures/mode-repeat.svg");
    static inline const QString TrackMode = QStringLiteral(":/pictures/mode-track.svg");
    static inline const QString RandomMode = QStringLiteral(":/pictures/mode-random.svg");
    static inline const QString FadeIn = QStringLiteral(":/pictures/fade-in.svg");
    static inline const QString FadeOut = QStringLiteral(":/pictures/fade-out.svg");
    static inline const QString VolumeColumn = QStringLiteral(":/pictures/volume.svg");
    static inline const QString ProgramIcon = QStringLiteral(":/pictures/lirandel.svg");

    // Makes the pictures available; every window calls it before drawing.
    static void registerResources();
    // The SVG drawn at exactly `size` logical pixels.
    static QPixmap pixmap(const QString &picture, const QSize &size, qreal devicePixelRatio = 1.0);
    static QIcon programIcon();
};

} // namespace ui
