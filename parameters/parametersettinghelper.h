#ifndef PARAMETERSETTINGHELPER_H
#define PARAMETERSETTINGHELPER_H

#include "didocatalogue.h"

#include <QDialog>
#include <QFont>
#include <QStringList>

class QFrame;
class QLineEdit;

// The dialog opened by a double click on a parameter row: the parameter's header and
// attributes, its value field, the digit page of bit-field parameters, and writes of
// the value to RAM ("OK") or EEPROM ("Write to Servo").
class ParameterSettingHelper : public QDialog
{
    Q_OBJECT

public:
    // `paramInfo`: the row's code, its five attribute marks, Value, Unit, Min, Max,
    // Default and name; `detailInfo`: the parameter's detailed-description texts.
    // `diDoCatalogueStem` is the DI/DO function catalogue without "_<language>.xml";
    // tests point it at fixture files.
    ParameterSettingHelper(QStringList paramInfo, QStringList detailInfo,
                           const QString &diDoCatalogueStem = QString::fromLatin1(BuiltInDiDoCatalogue));
    ~ParameterSettingHelper() override;

signals:
    void setParamValue(QString vlaue, bool setColor);
    void writeDataToServo(QStringList dataList, bool isWriteRAM);

public slots:
    void getParamValue();
    void writeToServo();
    // Rewrites the value text for the selector that changed (named by its combo box).
    void NewComboxcurrentIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void createBitSettingPage();
    void readDiDoInformation();
    void submitValue(bool isWriteRAM);

    QStringList paramInfo;
    QStringList detailInfo;
    QLineEdit *valueEdit;
    QFrame *bitFrame;
    QFont dialogFont;
    double maxValue;
    double minValue;
    QString paramCode;
    // Registers the parameter takes: 2 for a code of the double-word list, else 1.
    int registers;
    QString diDoStem;
};

#endif // PARAMETERSETTINGHELPER_H
