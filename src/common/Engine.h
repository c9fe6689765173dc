#pragma once
// The audio engine, loaded by path from the program folder (never through the
// system's library search), so that a missing or broken engine is a real path
// the program reports. Each member is the engine function of the same name.
#include <QLibrary>
#include <QString>

#include "engine/vbmp3.h"

namespace common
{

class Engine
{
  public:
    // The engine's file name in a program folder.
    static QString libraryFileName();

    // Loads the engine from the folder; false (with errorString()) when the file
    // is missing or lacks a function.
    bool load(const QString &programDir);
    bool isLoaded() const { return loaded; }
    QString errorString() const { return error; }

    static bool ok(int result) { return (result & 0xFFFF) != 0; }

    int (*init)() = nullptr;
    int (*free)() = nullptr;
    int (*open)(const char *, TrackInfo *) = nullptr;
    int (*close)() = nullptr;
    int (*getState)(int *) = nullptr;
    int (*play)() = nullptr;
    int (*stop)() = nullptr;
    int (*pause)() = nullptr;
    int (*restart)() = nullptr;
    int (*seek)(int) = nullptr;
    int (*getPlaySamples)() = nullptr;
    int (*getTotalSamples)() = nullptr;
    int (*setSoftVolume)(int, int) = nullptr;
    int (*setVolume)(int, int) = nullptr;
    int (*setEqualizer)(const int *) = nullptr;
    int (*reload)() = nullptr;
    int (*setPitch)(int) = nullptr;
    int (*setStepPitch)(int, int) = nullptr;
    int (*setFadeIn)(int) = nullptr;
    int (*setFadeOut)(int) = nullptr;
    int (*getWave)(int *, int *) = nullptr;
    int (*getSpectrum)(int *, int *) = nullptr;
    int (*getGenre)(TagInfo *) = nullptr;
    int (*getFileTagInfoEX)(const char *, TagInfo *) = nullptr;
    int (*setTagInfoEX)(const char *, const TagInfo *, int, int) = nullptr;
    int (*getVersion)() = nullptr;
    int (*decodeWave)(const char *) = nullptr;
    int (*encodeOpen)(const char *, int *) = nullptr;
    int (*encodeStart)(const char *) = nullptr;
    int (*encodeStop)() = nullptr;
    int (*changeRmp)(const char *) = nullptr;
    int (*changeMp3)(const char *) = nullptr;
    int (*setOutput)(const char *) = nullptr;
    int (*getConvertState)(int *) = nullptr;
    int (*getLastError)(char *, int) = nullptr;
    int (*setSkipLeadingSilence)(int) = nullptr;
    int (*getLastSystemError)(int *) = nullptr;
    int (*seekFrame)(int) = nullptr;
    int (*getOutputNotice)(char *, int) = nullptr;
    int (*getDeviceLoss)(char *, int) = nullptr;
    int (*setReplayGain)(int, int, int, int) = nullptr;
    int (*setOrderedPlay)(int) = nullptr;
    int (*getReplayGain)(int *) = nullptr;
    int (*measureLoudness)(int, const char *, int *, int *, vbmp3_Progress, void *) = nullptr;
    int (*loudnessBegin)(int *) = nullptr;
    int (*loudnessTotal)(int, int *, int *) = nullptr;
    int (*loudnessEnd)(int) = nullptr;
    int (*setMeasuredGains)(vbmp3_GainLookup, void *) = nullptr;
    int (*writeReplayGain)(const char *, int, int, int, int, int) = nullptr;

    // Paths and record texts cross the interface in the system code page (UTF-8).
    // A path holding a NUL names no file (the interface would read it only up
    // to the NUL, a different file): it crosses as the empty path, which opens
    // nothing.
    static QByteArray path(const QString &p) { return p.contains(QChar(0)) ? QByteArray() : p.toUtf8(); }
    // A record field as text: up to the first NUL, trailing spaces trimmed.
    static QString text(const char *field, int size);
    // Writes text into a record field, left-aligned and padded with spaces, cut
    // at a character boundary.
    static void setText(char *field, int size, const QString &value);

    QString lastError() const;

  private:
    QLibrary library;
    bool loaded = false;
    QString error;
};

} // namespace common
