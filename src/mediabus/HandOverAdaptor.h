#pragma once
// The hand-over interface a player offers on its program folder's bus name
// (SingleInstance): a second start over the same folder sends its files with
// Open, or asks with Raise for the window to come forward. Both answer at once;
// the work runs afterwards, so a box it shows never keeps the caller waiting.
#include <QDBusAbstractAdaptor>
#include <QStringList>

namespace mediabus
{

class SingleInstance;

class HandOverAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.lirandel.Lirandel.Instance")
  public:
    explicit HandOverAdaptor(SingleInstance &instance);

  public slots:
    // Absolute paths of files, folders and m3u lists; anything else is ignored.
    void Open(const QStringList &paths);
    void Raise();

  private:
    SingleInstance &instance;
};

} // namespace mediabus
