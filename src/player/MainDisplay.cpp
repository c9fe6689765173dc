/*
 * Holds everything the main window displays in one record and tells the window, through changed(),
 * which part moved. Each setter compares, stores and then emits, so a slot that reads record()
 * finds the new value already there. The index sent along is the label, indicator or check number,
 * and 0 for the other parts. Layout code elsewhere asks textWidth() for widths, which come from
 * the window's measuring function when one is given.
 */
#include "MainDisplay.h"

namespace player
{

MainDisplay::MainDisplay(QObject *parent) : QObject(parent)
{
    // The window as it looks before start-up fills it.
    const char16_t *texts[LabelCount] = {
        u"",         u"00:00",   u"/",       u"00:00", u"00:00", u"0000",      u"2004/01/01", u"00:00:00",
        u"000k/s",   u"00.0kHz", u"channel", u"Type:", u"File",  u"0000/0000", u"Artist",     u"000C",
        u"Lirandel", u"1倍速",   u"100%",    u"-----", u"",      u"♪",
    };
    // The position in the table is the label number: "Artist" stands at index 14 and so fills
    // Label14. The table needs one entry for each of the LabelCount slots.
    for (int i = 0; i < LabelCount; ++i) {
        rec.label[size_t(i)] = QString::fromUtf16(texts[i]);
        rec.visible[size_t(i)] = true;
    }
    rec.visible[0] = false;
    rec.visible[4] = false;  // remaining time hides behind elapsed
    rec.visible[5] = false;  // total seconds hide behind total time
    rec.visible[20] = false; // no Label20 on this window
    rec.caption = QStringLiteral("Lirandel");
    rec.image4ToolTip = QStringLiteral("100");
    rec.picture6ToolTip = QStringLiteral("100");
    rec.muteToolTip = QStringLiteral("ミュートOFF");
    rec.checks[NormalTime] = true;
    rec.checks[MinSecTime] = true;
    rec.checks[PlaySpeed01] = true;
}

void MainDisplay::setLabel(int n, const QString &text)
{
    // Numbers 1 to 21 pass; 0 and 22 are dropped silently. The range test has to come first,
    // because the comparison after it indexes the array.
    if (n <= 0 || n >= LabelCount || rec.label[size_t(n)] == text)
        return;
    rec.label[size_t(n)] = text;
    emit changed(Part::Label, n);
}

void MainDisplay::setLabelVisible(int n, bool visible)
{
    if (n <= 0 || n >= LabelCount || rec.visible[size_t(n)] == visible)
        return;
    rec.visible[size_t(n)] = visible;
    emit changed(Part::LabelVisible, n);
}

void MainDisplay::setCaption(const QString &caption)
{
    if (rec.caption == caption)
        return;
    rec.caption = caption;
    emit changed(Part::Caption, 0);
}

void MainDisplay::setStripLeft(int left)
{
    // Left edge, width and artist position share Part::Strip, so a layout that changes all three
    // emits three times.
    if (rec.stripLeft == left)
        return;
    rec.stripLeft = left;
    emit changed(Part::Strip, 0);
}

void MainDisplay::setStripWidth(int width)
{
    if (rec.stripWidth == width)
        return;
    rec.stripWidth = width;
    emit changed(Part::Strip, 0);
}

void MainDisplay::setArtistLeft(int left)
{
    if (rec.artistLeft == left)
        return;
    rec.artistLeft = left;
    emit changed(Part::Strip, 0);
}

void MainDisplay::setVolumeOffset(int offset)
{
    if (rec.volumeOffset == offset)
        return;
    rec.volumeOffset = offset;
    emit changed(Part::VolumeImage, 0);
}

void MainDisplay::setImage4ToolTip(const QString &tip)
{
    if (rec.image4ToolTip == tip)
        return;
    rec.image4ToolTip = tip;
    emit changed(Part::VolumeImage, 0);
}

void MainDisplay::setPicture6ToolTip(const QString &tip)
{
    if (rec.picture6ToolTip == tip)
        return;
    rec.picture6ToolTip = tip;
    emit changed(Part::VolumeImage, 0);
}

void MainDisplay::setMuted(bool muted)
{
    const Rgb colour = muted ? Muted : Unmuted;
    const QString tip = muted ? QStringLiteral("ミュートON") : QStringLiteral("ミュートOFF");
    // All three values are compared because setChecked can change the menu check alone; a later
    // call here brings them back into step. The record starts as unmuted, so a first
    // setMuted(false) emits nothing.
    if (rec.muteColor == colour && rec.muteToolTip == tip && rec.checks[VolumeMute] == muted)
        return;
    rec.muteColor = colour;
    rec.muteToolTip = tip;
    rec.checks[VolumeMute] = muted;
    emit changed(Part::Mute, 0);
}

void MainDisplay::setIndicator(Indicator which, bool visible)
{
    if (which < 0 || which >= IndicatorCount || rec.indicator[which] == visible)
        return;
    rec.indicator[which] = visible;
    emit changed(Part::Indicator, which);
}

void MainDisplay::setSeekScale(int seconds)
{
    if (rec.seekScale == seconds)
        return;
    rec.seekScale = seconds;
    emit changed(Part::SeekBar, 0);
}

void MainDisplay::setSeekLine(int seconds)
{
    // The value -1 is stored like any other, so clearing an already cleared bar on each stopped
    // tick ends here without a signal.
    if (rec.seekLine == seconds)
        return;
    rec.seekLine = seconds;
    emit changed(Part::SeekBar, 0);
}

void MainDisplay::setChecked(Check c, bool on)
{
    if (c < 0 || c >= CheckCount || rec.checks[c] == on)
        return;
    rec.checks[c] = on;
    emit changed(Part::Check, c);
}

void MainDisplay::setTextWidth(TextWidth m)
{
    // No signal goes out: a strip laid out with the old widths keeps them until its next layout.
    measure = std::move(m);
}

int MainDisplay::textWidth(int n) const
{
    // at() throws for a number outside the array. Without a measuring function, "Lirandel" counts
    // as 8 characters times 8, so 64 pixels.
    const QString &text = rec.label.at(size_t(n));
    if (measure)
        return measure(n, text);
    return int(text.size()) * DefaultCharWidth;
}

} // namespace player
