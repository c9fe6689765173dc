/*
 * Hands the two program-level commands to Mpris and lists the audio types offered to the desktop;
 * the other root properties are constants in the header.
 */
#include "MprisRootAdaptor.h"

#include "Mpris.h"

namespace mediabus
{

// Being a child of Mpris is what lets Qt find this adaptor.
MprisRootAdaptor::MprisRootAdaptor(Mpris &mpris) : QDBusAbstractAdaptor(&mpris), mpris(mpris) {}

QStringList MprisRootAdaptor::SupportedMimeTypes() const
{
    // The same list as the desktop entry's MimeType.
    return {QStringLiteral("audio/mpeg"),         QStringLiteral("audio/x-wav"),
            QStringLiteral("audio/wav"),          QStringLiteral("audio/x-mpegurl"),
            QStringLiteral("audio/flac"),         QStringLiteral("audio/ogg"),
            QStringLiteral("audio/x-vorbis+ogg"), QStringLiteral("audio/x-opus+ogg")};
}

void MprisRootAdaptor::Raise()
{
    mpris.raise();
}

void MprisRootAdaptor::Quit()
{
    mpris.quit();
}

} // namespace mediabus
