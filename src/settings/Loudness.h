#pragma once
// The even-loudness settings: which stored gain the engine applies (off,
// track, album, automatic), the pre-amp, the gain of a file that stores none,
// and the clipping guard. The 設定 submenu and the Properties dialog show and
// change this one value; the player hands every change to the engine.
//
// Stored in Setting.ini ("LRD Option") under ReplayGainMode, ReplayGainPreamp,
// ReplayGainUntagged (tenths of a dB) and ReplayGainNoClip; a file without the
// keys keeps the defaults (off, 0, 0, on). GUI thread.
#include <QObject>

namespace settings
{

class Loudness : public QObject
{
    Q_OBJECT
  public:
    enum Mode { Off = 0, Track = 1, Album = 2, Auto = 3 };
    static constexpr int MinTenths = -120;
    static constexpr int MaxTenths = 120;

    using QObject::QObject;

    int mode() const { return mode_; }
    int preampTenths() const { return preamp_; }
    int untaggedTenths() const { return untagged_; }
    bool preventClipping() const { return noClip_; }

    // Each refuses a value out of range (false, nothing changes) and emits
    // changed() only when the value changes.
    bool setMode(int mode);
    bool setPreampTenths(int tenths);
    bool setUntaggedTenths(int tenths);
    void setPreventClipping(bool on);

  signals:
    void changed();

  private:
    bool set(int &field, int value, int min, int max);

    int mode_ = Off;
    int preamp_ = 0;
    int untagged_ = 0;
    bool noClip_ = true;
};

} // namespace settings
