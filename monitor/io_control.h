/*
 * Declares a page widget that shows and changes the source, function and forcing of digital
 * terminals, with inputs and outputs held in parallel members indexed by the same row number. A
 * user's change arrives at a private slot and leaves as a signal carrying a row and index, or a
 * status word. What the drive reports comes back through the public slots, and the two masks hold
 * the forcing as integers.
 */
#ifndef IO_CONTROL_H
#define IO_CONTROL_H

#include <QByteArray>
#include <QComboBox>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

#include <array>

// Source, function and forcing of the digital inputs and outputs.
class io_control : public QWidget
{
    Q_OBJECT

public:
    explicit io_control(QWidget *parent = nullptr);
    ~io_control() override;

    static constexpr int Terminals = 16;

    QComboBox *sourceCombo(bool output) const { return output ? doSource : diSource; }
    // `row` runs from 0 to 15; `at()` throws `std::out_of_range` beyond that instead of reading
    // past the array.
    QComboBox *functionCombo(bool output, int row) const { return (output ? doFunctions : diFunctions).at(row); }
    QPushButton *forcingButton(bool output, int row) const { return (output ? doButtons : diButtons).at(row); }

signals:
    void DIsourceChangedSignal(int index);
    void DOsourceChangedSignal(int index);
    void DIfunctionChangedSignal(int num, int index);
    void DOfunctionChangedSignal(int num, int index);
    void DIBtnclickedSignal(int DIstatus);
    void DOBtnclickedSignal(int DOstatus);
    void DIEnableSignal(bool status);
    void DIEnableNumSignal(int num);

public slots:
    void handleio_DIDOFuncSlot(QByteArray data, int address);
    void handleBtnEnableSlot(int index, bool status);
    // Shows `mask` as the inputs' forcing, the servo button with it, and writes nothing:
    // the forcing as it stands when a click was refused or a command never reached the
    // drive.
    void showInputForcing(int mask);

private slots:
    void ComboBoxChangedSlot(int index);
    void DIBtnclickedSlot(bool status);
    void DOBtnclickedSlot(bool status);

private:
    void readXml();
    void initWidget();
    QComboBox *createCombo(const QStringList &items);
    QPushButton *createForcingButton();
    // The mask comes by pointer, so one helper can serve either direction's mask.
    void showForcing(QPushButton *button, int *mask, int row, bool on);
    void searchServoEnable();
    void fitRows();

    // A `QPointer` turns null when its widget is destroyed, so these members never dangle if Qt's
    // parent ownership deletes the widget first.
    QPointer<QScrollArea> rowsScroll;
    QPointer<QComboBox> diSource;
    QPointer<QComboBox> doSource;
    std::array<QPointer<QComboBox>, Terminals> diFunctions;
    std::array<QPointer<QComboBox>, Terminals> doFunctions;
    std::array<QPointer<QPushButton>, Terminals> diButtons;
    std::array<QPointer<QPushButton>, Terminals> doButtons;
    int diMask = 0;
    int doMask = 0;
    QList<QStringList> diFunctionList;
    QList<QStringList> doFunctionList;
};

#endif // IO_CONTROL_H
