#include "MprisRootAdaptor.h"

#include "Mpris.h"

namespace mediabus
{

MprisRootAdaptor::MprisRootAdaptor(Mpris &mpris) : QDBusAbstractAdaptor(&mpris), mpris(mpris) {}

QStringList MprisRootAdaptor::SupportedMimeTypes() const
{
    // The same list as the desktop entry's MimeType.
    return {QStringLiteral("audio/mpeg"), QStringLiteral("audio/x-wav"), QStringLiteral("audio/wav"),
            QStringLiteral("audio/x-mpegurl")};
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
