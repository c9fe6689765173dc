#pragma once
// What the main window (Form1) shows, as values: the text and visibility of
// Label1..Label21, the caption, the title strip's place, the volume image, the
// mute note, the indicator images, the seek bar's scale and line, and the check
// marks of the menu items that are display state rather than options. The
// logic writes it; the window copies it. A setter given the value already held
// does nothing, so nothing repaints unless it changed.
#include <QObject>
#include <QString>
#include <array>
#include <functional>

namespace player
{

class MainDisplay : public QObject
{
    Q_OBJECT
  public:
    enum class Part {
        Label,        // index: label number
        LabelVisible, // index: label number
        Caption,
        Strip,       // stripLeft, stripWidth, artistLeft
        VolumeImage, // volumeOffset, image4ToolTip, picture6ToolTip
        Mute,        // muteColor, muteToolTip, check VolumeMute
        Indicator,   // index: Indicator
        SeekBar,     // seekScale, seekLine
        Check,       // index: Check
    };
    Q_ENUM(Part)

    // Label1..Label21; index 0 is unused.
    static constexpr int LabelCount = 22;
    enum Indicator { Image1, Image2, Image3, Image5, Image6, IndicatorCount };
    Q_ENUM(Indicator)
    enum Check {
        NormalTime,   // mViewNormalTime (Label1 shown)
        UnNormalTime, // mViewUnNormalTime (Label4 shown)
        MinSecTime,   // mViewMinSecTime (Label3 shown)
        SecTime,      // mViewSecTime (Label5 shown)
        PlaySpeed01,  // mSetPlaySpeed01..03
        PlaySpeed02,
        PlaySpeed03,
        VolumeMute, // mSetVolumeMute
        CheckCount
    };
    Q_ENUM(Check)

    // Pixels (15 twips each).
    static constexpr int PanelWidth = 369;   // the information panel Picture3
    static constexpr int StripHome = 4;      // the strip's resting left edge
    static constexpr int ArtistGap = 16;     // between title and artist
    static constexpr int SeekBarWidth = 237; // Picture5
    static constexpr int SeekBarHeight = 9;
    static constexpr int SeekLinePen = 5;
    static constexpr int VolumeStep = 6;     // image offset per step of 5
    static constexpr int VolumeBottom = 120; // image offset at volume 0
    static constexpr int DefaultCharWidth = 8;
    // Colours as 0xRRGGBB: the logic stays free of QtGui; the window makes a QColor.
    using Rgb = quint32;
    static constexpr Rgb SeekLineColor = 0x8080FF;
    static constexpr Rgb Unmuted = 0x00FFFF;
    static constexpr Rgb Muted = 0xFF00FF;

    struct Record {
        std::array<QString, LabelCount> label;
        std::array<bool, LabelCount> visible;
        QString caption;
        int stripLeft = StripHome; // Picture7's left edge inside Picture3
        int stripWidth = 0;        // Picture7's width
        int artistLeft = 170;      // Label14's left edge inside Picture7
        int volumeOffset = 0;      // Image4's top inside Picture6
        QString image4ToolTip;
        QString picture6ToolTip;
        Rgb muteColor = Unmuted; // Label21
        QString muteToolTip;
        std::array<bool, IndicatorCount> indicator{};
        int seekScale = 0; // the bar's full width in seconds; 0 before the first open
        int seekLine = -1; // x of the position line in seconds; -1 when cleared
        std::array<bool, CheckCount> checks{};
    };

    // Measures a label's text in pixels with the font the window uses for
    // that label; given by the window. Without a window (tests, benchmarks)
    // nothing is drawn, and each character counts as DefaultCharWidth pixels.
    using TextWidth = std::function<int(int labelNumber, const QString &text)>;

    explicit MainDisplay(QObject *parent = nullptr);

    const Record &record() const { return rec; }
    QString label(int n) const { return rec.label.at(size_t(n)); }
    bool isVisible(int n) const { return rec.visible.at(size_t(n)); }
    bool isChecked(Check c) const { return rec.checks[c]; }

    void setLabel(int n, const QString &text);
    void setLabelVisible(int n, bool visible);
    void setCaption(const QString &caption);
    void setStripLeft(int left);
    void setStripWidth(int width);
    void setArtistLeft(int left);
    void setVolumeOffset(int offset);
    void setImage4ToolTip(const QString &tip);
    void setPicture6ToolTip(const QString &tip);
    // Colour, tooltip and menu check together.
    void setMuted(bool muted);
    void setIndicator(Indicator which, bool visible);
    void setSeekScale(int seconds);
    void setSeekLine(int seconds);
    void clearSeekBar() { setSeekLine(-1); }
    void setChecked(Check c, bool on);

    void setTextWidth(TextWidth measure);
    // The width of label n's current text.
    int textWidth(int n) const;

  signals:
    void changed(player::MainDisplay::Part part, int index);

  private:
    Record rec;
    TextWidth measure;
};

} // namespace player
