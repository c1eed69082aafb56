#ifndef CONTROL_RUN_H
#define CONTROL_RUN_H

#include <QStringList>
#include <QWidget>

// The control method and its settings, read and written from the PC, and the servo button.
class Control_Run : public QWidget
{
    Q_OBJECT

public:
    explicit Control_Run(QWidget *parent = nullptr);

signals:
    void methodComboBoxchangedSignal(int index);
    void Pn300ComboBoxChangedSignal(int value);
    void LineEditChangedSignal(int index, int value);
    void otherComboBoxChangedSignal(int index, int value);
    void BtnEnableSignal(int index, bool status);
    void readBtnclickedSignal();

public slots:
    void DIDOsourceChangedSlot(int index);
    void DIEnableSlot(bool status);
    void DIEnableNumSlot(int num);
    void handleReadFinishSlot(int index, QStringList paraList);
};

#endif // CONTROL_RUN_H
