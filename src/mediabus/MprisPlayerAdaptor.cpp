/*
 * Answers bus reads, writes and method calls on the player interface by passing each one to the
 * Mpris object given at construction. No playback state is kept here, so a getter returns what
 * Mpris answers at the moment of the read. Values and arguments go through as they came, which
 * leaves ranges, unknown mode names and track ids for Mpris to judge.
 */
#include "MprisPlayerAdaptor.h"

#include "Mpris.h"

namespace mediabus
{

// Mpris becomes the parent because Qt looks for adaptors among the children of the object put on
// the bus; as parent it also deletes this one.
MprisPlayerAdaptor::MprisPlayerAdaptor(Mpris &mpris) : QDBusAbstractAdaptor(&mpris), mpris(mpris)
{
    connect(&mpris, &Mpris::seeked, this, &MprisPlayerAdaptor::Seeked);
}

QString MprisPlayerAdaptor::PlaybackStatus() const
{
    return mpris.playbackStatus();
}
QString MprisPlayerAdaptor::LoopStatus() const
{
    return mpris.loopStatus();
}
void MprisPlayerAdaptor::setLoopStatus(const QString &status)
{
    mpris.setLoopStatus(status);
}
double MprisPlayerAdaptor::Rate() const
{
    return mpris.rate();
}
void MprisPlayerAdaptor::setRate(double rate)
{
    mpris.setRate(rate);
}
bool MprisPlayerAdaptor::Shuffle() const
{
    return mpris.shuffle();
}
void MprisPlayerAdaptor::setShuffle(bool on)
{
    mpris.setShuffle(on);
}
QVariantMap MprisPlayerAdaptor::Metadata() const
{
    return mpris.metadata();
}
double MprisPlayerAdaptor::Volume() const
{
    return mpris.volume();
}
void MprisPlayerAdaptor::setVolume(double volume)
{
    mpris.setVolume(volume);
}
qlonglong MprisPlayerAdaptor::Position() const
{
    return mpris.positionUs();
}
bool MprisPlayerAdaptor::CanGoNext() const
{
    return mpris.canGoNext();
}
bool MprisPlayerAdaptor::CanGoPrevious() const
{
    return mpris.canGoPrevious();
}
bool MprisPlayerAdaptor::CanPlay() const
{
    return mpris.canPlay();
}
bool MprisPlayerAdaptor::CanPause() const
{
    return mpris.canPause();
}
bool MprisPlayerAdaptor::CanSeek() const
{
    return mpris.canSeek();
}

void MprisPlayerAdaptor::Next()
{
    mpris.next();
}
void MprisPlayerAdaptor::Previous()
{
    mpris.previous();
}
void MprisPlayerAdaptor::Pause()
{
    mpris.pause();
}
void MprisPlayerAdaptor::PlayPause()
{
    mpris.playPause();
}
void MprisPlayerAdaptor::Stop()
{
    mpris.stop();
}
void MprisPlayerAdaptor::Play()
{
    mpris.play();
}
// The offset is relative and in microseconds: 5000000 asks for five seconds forward, -5000000 for
// five seconds back.
void MprisPlayerAdaptor::Seek(qlonglong offset)
{
    mpris.seek(offset);
}
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &trackId, qlonglong position)
{
    mpris.setPosition(trackId, position);
}
void MprisPlayerAdaptor::OpenUri(const QString &uri)
{
    mpris.openUri(uri);
}

} // namespace mediabus
