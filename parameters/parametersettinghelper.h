#ifndef PARAMETERSETTINGHELPER_H
#define PARAMETERSETTINGHELPER_H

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
    ParameterSettingHelper(QStringList paramInfo, QStringList detailInfo);
    ~ParameterSettingHelper() override;

signals:
    void setParamValue(QString vlaue, bool setColor);
    void writeDataToServo(QStringList dataList, bool isWriteRAM);

public slots:
    void getParamValue();
    void writeToServo();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void createBitSettingPage();
    void submitValue(bool isWriteRAM);

    QStringList paramInfo;
    QStringList detailInfo;
    QLineEdit *valueEdit;
    QFrame *bitFrame;
    QFont dialogFont;
    double maxValue;
    double minValue;
    QString paramCode;
};

#endif // PARAMETERSETTINGHELPER_H
