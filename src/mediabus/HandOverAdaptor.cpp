/*
 * Passes D-Bus calls straight on to the SingleInstance, which is both the adaptor's parent and its
 * receiver.
 */
#include "HandOverAdaptor.h"

#include "SingleInstance.h"

namespace mediabus
{

HandOverAdaptor::HandOverAdaptor(SingleInstance &instance)
    : QDBusAbstractAdaptor(&instance), instance(instance)
{
}

void HandOverAdaptor::Open(const QStringList &paths)
{
    instance.receiveOpen(paths);
}

void HandOverAdaptor::Raise()
{
    instance.receiveRaise();
}

} // namespace mediabus
