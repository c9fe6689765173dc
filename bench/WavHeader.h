#pragma once
// The 44-byte header of a 16-bit PCM WAV file, for the sound files the
// benchmarks make: `frames` frames of `channels` samples follow it.
#include <QByteArray>
#include <QtGlobal>

namespace bench
{

inline QByteArray wavHeader(quint32 rate, quint16 channels, quint32 frames)
{
    const quint16 frameBytes = quint16(2 * channels);
    const quint32 bytes = frames * frameBytes;
    QByteArray h;
    auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            h.append(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](quint16 v) {
        h.append(char(v & 0xff));
        h.append(char(v >> 8));
    };
    h += "RIFF";
    u32(36 + bytes);
    h += "WAVEfmt ";
    u32(16);
    u16(1); // PCM
    u16(channels);
    u32(rate);
    u32(rate * frameBytes);
    u16(frameBytes);
    u16(16);
    h += "data";
    u32(bytes);
    return h;
}

} // namespace bench
