#pragma once
// The graphic equalizer window's logic (Form4): ten sliders VScroll1(0..9)
// mirrored by ten band boxes Text2(0..9), the band values EqualizerBands the
// engine gets, the text EcoValue the settings store, and the preset table with
// its name box Text1, preset list Combo1 and commands. The window shows what
// this holds and hands every user change to the member of the same event.
//
// The slider rule and the box rule re-enter each other at once, nested, as a
// slider and its box do on screen; setting a slider or a box to what it holds
// already runs nothing, which ends the nesting. A slider move so hands the
// bands to the engine twice, once from the nested box rule and once from its
// own rule.
#include <QObject>
#include <QString>
#include <array>

#include "equalizer/PresetTable.h"

namespace common
{
class Engine;
class Prompts;
} // namespace common

namespace equalizer
{

class GraphicEqualizer : public QObject
{
    Q_OBJECT
  public:
    static constexpr int Bands = PresetTable::Bands;
    // A slider's range: -128 with the thumb at the top, 128 at the bottom.
    static constexpr int MinPosition = -128;
    static constexpr int MaxPosition = 128;

    // EcoValue: the settings' text of the ten slider positions; it keeps what
    // the settings loaded until the first change here, then follows every one.
    // All must outlive the equalizer.
    GraphicEqualizer(const QString &programDir, common::Engine &engine, common::Prompts &prompts,
                     QString &EcoValue, QObject *parent = nullptr);

    QString presetFilePath() const;

    // Form4's load: selects "Normal" and reads the user presets from
    // GEqualizer.dat, creating it empty when it is missing.
    void loadPresetTable();

    // Change of VScroll1(i): the slider rule. A position off the slider's
    // range is refused, as the slider refuses it.
    void setSliderPosition(int i, int position);
    // Change of Text2(i): the box rule.
    void setBoxText(int i, const QString &text);
    // Text2(i) left while it holds a number still being typed ("-"): it shows
    // its band again.
    void leaveBox(int i);
    // "音質反転" (Command5): every box to minus the number it shows.
    void invert();
    // "実行" (Command3): the selected preset's positions to the sliders.
    void apply();
    // Change of the name box Text1.
    void setPresetName(const QString &text);
    // "追加" (Command1): the name box's text and the current positions as the
    // last preset; GEqualizer.dat is rewritten. A name holding a double quote
    // is refused (the file cannot hold it), and so is a preset past the
    // table's last entry (PresetTable::MaxPresets).
    void addPreset();
    // Click of Combo1.
    void selectPreset(int j);
    // "削除" (Command2): removes the selected preset, selects "Normal" and
    // rewrites GEqualizer.dat.
    void deletePreset();
    // The main window's mEditGraphicEqualizer: every slider to 0.
    void mEditGraphicEqualizer();

    int sliderPosition(int i) const { return positions[size_t(i)]; }
    QString boxText(int i) const { return boxes[size_t(i)]; }
    const std::array<int, Bands> &EqualizerBands() const { return bands; }
    QString EcoValue() const { return eco; }
    const PresetTable &presets() const { return table; }
    int selectedPreset() const { return selected; }
    QString presetName() const { return name; }
    // Command1 is enabled exactly while the name box is not empty.
    bool canAdd() const { return !name.isEmpty(); }
    // Command2 is enabled exactly while the selected name is not "Normal".
    bool canDelete() const;

  signals:
    void sliderChanged(int i, int position);
    void boxTextChanged(int i, const QString &text);
    void presetNameChanged(const QString &text);
    // Presets were loaded, added or deleted.
    void presetsChanged();
    void presetSelected(int j);
    // canAdd() or canDelete() may have changed.
    void commandsChanged();

  private:
    void sendBands();
    void rebuildEcoValue();
    void savePresets();

    QString dir;
    common::Engine &engine;
    common::Prompts &prompts;
    QString &eco;
    std::array<int, Bands> positions{};
    std::array<int, Bands> bands{};
    std::array<QString, Bands> boxes;
    PresetTable table;
    int selected = 0;
    QString name;
};

} // namespace equalizer
