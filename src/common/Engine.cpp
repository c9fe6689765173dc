#include "Engine.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>

namespace common
{

QString Engine::libraryFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("VBMP3.dll");
#else
    return QStringLiteral("libvbmp3.so");
#endif
}

bool Engine::load(const QString &programDir)
{
    QString file = QDir(programDir).absoluteFilePath(libraryFileName());
    if (!QFileInfo::exists(file)) {
        error = QStringLiteral("%1 is missing").arg(file);
        return false;
    }
    library.setFileName(file);
    if (!library.load()) {
        error = library.errorString();
        return false;
    }
    bool all = true;
    auto get = [&](auto &fn, const char *name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(library.resolve(name));
        if (!fn) {
            all = false;
            error = QStringLiteral("%1 lacks %2").arg(file, QLatin1String(name));
        }
    };
    get(init, "vbmp3_init");
    get(free, "vbmp3_free");
    get(open, "vbmp3_open");
    get(close, "vbmp3_close");
    get(getState, "vbmp3_getState");
    get(play, "vbmp3_play");
    get(stop, "vbmp3_stop");
    get(pause, "vbmp3_pause");
    get(restart, "vbmp3_restart");
    get(seek, "vbmp3_seek");
    get(getPlaySamples, "vbmp3_getPlaySamples");
    get(getTotalSamples, "vbmp3_getTotalSamples");
    get(setSoftVolume, "vbmp3_setSoftVolume");
    get(setVolume, "vbmp3_setVolume");
    get(setEqualizer, "vbmp3_setEqualizer");
    get(reload, "vbmp3_reload");
    get(setPitch, "vbmp3_setPitch");
    get(setStepPitch, "vbmp3_setStepPitch");
    get(setFadeIn, "vbmp3_setFadeIn");
    get(setFadeOut, "vbmp3_setFadeOut");
    get(getWave, "vbmp3_getWave");
    get(getSpectrum, "vbmp3_getSpectrum");
    get(getGenre, "vbmp3_getGenre");
    get(getFileTagInfoEX, "vbmp3_getFileTagInfoEX");
    get(setTagInfoEX, "vbmp3_setTagInfoEX");
    get(getVersion, "vbmp3_getVersion");
    get(decodeWave, "vbmp3_decodeWave");
    get(encodeOpen, "vbmp3_encodeOpen");
    get(encodeStart, "vbmp3_encodeStart");
    get(encodeStop, "vbmp3_encodeStop");
    get(changeRmp, "vbmp3_changeRmp");
    get(changeMp3, "vbmp3_changeMp3");
    get(setOutput, "vbmp3_setOutput");
    get(getConvertState, "vbmp3_getConvertState");
    get(getLastError, "vbmp3_getLastError");
    get(setSkipLeadingSilence, "vbmp3_setSkipLeadingSilence");
    get(getLastSystemError, "vbmp3_getLastSystemError");
    get(seekFrame, "vbmp3_seekFrame");
    get(getOutputNotice, "vbmp3_getOutputNotice");
    get(getDeviceLoss, "vbmp3_getDeviceLoss");
    get(setReplayGain, "vbmp3_setReplayGain");
    get(setOrderedPlay, "vbmp3_setOrderedPlay");
    get(getReplayGain, "vbmp3_getReplayGain");
    get(measureLoudness, "vbmp3_measureLoudness");
    get(loudnessBegin, "vbmp3_loudnessBegin");
    get(loudnessTotal, "vbmp3_loudnessTotal");
    get(loudnessEnd, "vbmp3_loudnessEnd");
    get(setMeasuredGains, "vbmp3_setMeasuredGains");
    get(writeReplayGain, "vbmp3_writeReplayGain");
    loaded = all;
    return all;
}

QString Engine::text(const char *field, int size)
{
    int n = static_cast<int>(strnlen(field, static_cast<size_t>(size)));
    while (n > 0 && field[n - 1] == ' ')
        --n;
    return QString::fromUtf8(field, n);
}

void Engine::setText(char *field, int size, const QString &value)
{
    QByteArray bytes = value.toUtf8();
    int n = std::min<int>(bytes.size(), size);
    // Never cut inside a UTF-8 sequence.
    if (n < bytes.size())
        while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80)
            --n;
    std::memset(field, ' ', static_cast<size_t>(size));
    std::memcpy(field, bytes.constData(), static_cast<size_t>(n));
}

QString Engine::lastError() const
{
    if (!getLastError)
        return error;
    char buffer[512] = {};
    getLastError(buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

} // namespace common
