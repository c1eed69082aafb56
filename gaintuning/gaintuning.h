#ifndef GAINTUNING_H
#define GAINTUNING_H

#include "gainattempt.h"
#include "gaintuningmodes.h"
#include "gaintuningtimes.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

struct AnswerDisplay;
class GainFieldWidgets;
class GainTuningRequests;
class QLabel;
class QTableWidgetItem;
namespace QtCharts {
class QBarSeries;
class QBarSet;
}
namespace Ui {
class GainTuning;
}

// The "Gain Tuning" task window: gain mode, rigidity grade, notch filters and inertia
// identification. It reads the drive's settings when it opens, polls the calculated
// inertia ratio and the resonance frequencies, and writes what the user changes; its
// requests are paced by GainTuningRequests.
class GainTuning : public QWidget
{
    Q_OBJECT

public:
    explicit GainTuning(QWidget *parent = nullptr, const GainTuningTimes &times = GainTuningTimes());
    ~GainTuning() override;

    GainTuningRequests *requestEngine() const { return requests; }

signals:
    void writeToSerialPort(QByteArray data, QString windowName = QString());
    void windowStateChanged(QString windowTitle);

public slots:
    void handleGaintuning(QByteArray data, int address);
    void writeToSerial();
    void writeToSerial_ReadGainMode();
    void writeToSerial_ReadInertia();
    void writeToSerial_ReadVibration();
    void timeout_count();
    // The link gave up one of this window's frames.
    void requestDropped(QByteArray frame);

private slots:
    // Connected by name by the form.
    void on_tableWidget_cellDoubleClicked(int row, int column);
    void on_tableWidget_itemChanged(QTableWidgetItem *item);
    void on_radioButtonOffline_clicked(bool checked);
    void on_radioButtonOnline_clicked(bool checked);
    void on_comBoxoffline_currentIndexChanged(int index);
    void on_comBoxonline_currentIndexChanged(int index);
    void on_btnCalculatedToCurrent_clicked();
    void on_comBoxGainMode_currentIndexChanged(int index);
    void on_spinBoxRigidityGrade_valueChanged(int grade);
    void on_pbtnSettingsToCurrent_clicked();
    void on_comBoxNotchMode_currentIndexChanged(int index);
    void on_pbtnSettingsToCurrent_Notch_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void initGainGroup();
    void initInertiaGroup();
    void initVibrationGroup();
    void initRigidityChart();
    void initWaitNotes();
    static QString writeWaitText();
    static QString readWaitText();
    void showWaitNote();
    void colourRigidityBars(int newGrade, int oldGrade);
    void setGainFieldsManual(bool manual);
    void applyRigidityGrade(int grade);
    void applyNotchModeUi(NotchMode code);
    void setNotchEditable(int filter, bool editable);
    void showIdentificationLook(bool offline);

    // Checks an input before a write: rewrites it in its form, or warns and empties it.
    bool validateField(int index);

    // Single writes, sent at once; gain writes and notch blocks, queued for the engine.
    void writeOnlineMode(int mode);
    void writeOfflineMode(int mode);
    void writeIdentificationRow(const QString &text, int row);
    void writeInertiaRatio();
    void writeGainModeOrGrade(int value, int which);
    void writeNotchMode(int mode);
    void queueGainWrite(const QString &text, int index);
    void queueNotch12Write();
    void queueNotch3Write();
    void queueNotch4Write();
    void queueNotchBlock(int firstFilter, int lastFilter);
    bool isLoading() const;
    // True while a box shows the drive's value: the load's, or a read-back's. Nothing is
    // written then, or a refused value would go straight back.
    bool showsDriveValue() const;

    void decodeLoadAnswer(const QByteArray &data);
    void decodePollAnswer(const QByteArray &data);
    void showAnswer(const AnswerDisplay &display);
    void gainBlockFinished();
    void notchBlockFinished();
    void tellRefusedWrite(const QString &codes, int exceptionCode);
    void tellUnansweredWrite(const QString &codes);
    void showReadBack(const QByteArray &data, int address);
    // The gain group as it is now, the mode and grade given as before the change at hand.
    GainAttempt gainGroupNow(int modeIndex, int grade) const;
    // A write of the gain mode or grade taken or not: one not taken puts back what it changed.
    void settleAttempt(int address, bool taken);
    void restoreAttempt(const GainAttempt &before);

    QList<QtCharts::QBarSet *> barSets;
    QtCharts::QBarSeries *barSeries = nullptr;
    int prevGrade = 0;
    QList<QByteArray> gainReads;
    QList<QByteArray> inertiaReads;
    QList<QByteArray> vibrationReads;
    GainMode gainModeCode = GainMode::Unfilled;
    NotchMode notchModeCode = NotchMode::Unfilled;
    bool showingReadBack = false;
    bool restoringAttempt = false;
    // The user's change of the mode, and of the grade with its "==>", until the drive has
    // taken or refused its write.
    std::optional<GainAttempt> modeAttempt;
    std::optional<GainAttempt> gradeAttempt;
    GainTuningRequests *requests;
    Ui::GainTuning *ui;
    // Above the groups, in a line of its own: says when a write, or a read of the values
    // shown, waits for the drive (the engine decides when).
    QLabel *waitNote = nullptr;
    // The form's fields by id, bound once the form is built.
    std::unique_ptr<GainFieldWidgets> fields;
};

#endif // GAINTUNING_H
