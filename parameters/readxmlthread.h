#ifndef READXMLTHREAD_H
#define READXMLTHREAD_H

#include "catalogue.h"

#include <QThread>

// Parses the parameter catalogue of the current language off the GUI thread and hands
// each parameter over, by a queued signal, as soon as its end tag has been read.
class ReadXmlThread : public QThread
{
    Q_OBJECT

public:
    // `catalogueStem` is the catalogue path without "_<language>.xml"; tests point it
    // at fixture files.
    explicit ReadXmlThread(const QString &catalogueStem = QString::fromLatin1(BuiltInParameterCatalogue));

signals:
    void readXml(int index, QStringList values, QStringList description);

protected:
    void run() override;

private:
    const QString stem;
};

#endif // READXMLTHREAD_H
