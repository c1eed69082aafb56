/*
 * Declares the page that offers a control method, its settings on tabs, ten text fields and the
 * servo and read buttons. Signals report changes outward as an index with a value or a status, and
 * the public slots take in the input source, the servo input's number and state, and the
 * parameters read back. The widgets are reached from outside through getters that hand out the
 * pointers kept here.
 */
#ifndef CONTROL_RUN_H
#define CONTROL_RUN_H

#include "controlfields.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

#include <array>

// The control method and its settings, read and written from the PC, and the servo button.
class Control_Run : public QWidget
{
    Q_OBJECT

public:
    explicit Control_Run(QWidget *parent = nullptr);

    // Shares ControlFieldCount with the conversion functions, so a field's index here, 0 to 9, is
    // also the field number typedFieldValue and readFieldText take.
    static constexpr int FieldCount = ControlFieldCount;

    QPushButton *servoButton() const { return enableButton; }
    QPushButton *readButton() const { return readBtn; }
    QComboBox *methodCombo() const { return methodBox; }
    QTabWidget *methodTabs() const { return tabs; }
    // 0 position source, 1 pulse shape, 2 input terminal, 3 pulse width (the Pn-300 digits
    // from ones up); 4 speed source, 5 torque source, 6 speed limit source.
    QComboBox *settingCombo(int which) const;
    // at() checks the range: an index outside 0 to 9 throws std::out_of_range rather than giving
    // null.
    QLineEdit *field(int index) const { return fields.at(index); }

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

private slots:
    void methodComboBoxChangedSlot(int index);
    void methodtabChangedSlot(int index);
    void positionComboBoxChangedSlot(int index);
    void otherComboBoxChangedSlot(int index);
    void LineEditChangedSlot(const QString &LineStr);
    void LineEditeditingFinishSlot();
    void EnableBtnclickedSlot(bool status);
    void readBtnclickedSlot();

protected:
    void changeEvent(QEvent *event) override;

private:
    void initWidget();
    void fitTabs();
    QWidget *createPositionTab();
    QWidget *createSpeedTab();
    QWidget *createTorqueTab();
    QComboBox *createCombo(const QStringList &items);
    QLineEdit *createField(int index, const QString &text);
    void showWidthList(int inputTerminal);
    void showServo(bool on);
    void showField(int index, const QString &hex);
    void showIndex(QComboBox *combo, int index);

    // A QPointer turns null by itself once its widget is destroyed, so the getters above can
    // return null.
    QPointer<QPushButton> enableButton;
    QPointer<QPushButton> readBtn;
    QPointer<QComboBox> methodBox;
    QPointer<QTabWidget> tabs;
    QPointer<QComboBox> positionSource;
    QPointer<QComboBox> pulseShape;
    QPointer<QComboBox> inputTerminal;
    QPointer<QComboBox> pulseWidth;
    QPointer<QComboBox> speedSource;
    QPointer<QComboBox> torqueSource;
    QPointer<QComboBox> speedLimitSource;
    std::array<QPointer<QLineEdit>, FieldCount> fields;
    QStringList highSpeedWidths;
    QStringList lowSpeedWidths;
    int editedField = 0;
    int editedValue = 0;
    bool editPending = false;
    bool editFits = true;
    // Starts at 16, the number io_control sends when no input has the servo function. Inputs count
    // from 0 to 15, and io_control::handleBtnEnableSlot ignores 16.
    int servoEnableInput = 16;
};

#endif // CONTROL_RUN_H
