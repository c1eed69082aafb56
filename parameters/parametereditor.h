#ifndef PARAMETEREDITOR_H
#define PARAMETEREDITOR_H

#include "editorrequestcycle.h"
#include "parameterfiles.h"

#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>

class ParameterTable;
class ReadXmlThread;
class QAction;
class QLabel;
class QListWidget;

class QPrinter;
class QProgressDialog;
class QStackedWidget;
class QTableWidget;
class QTableWidgetItem;
class QTextEdit;
class QTimer;

// The "Parameter Editor" task window: the twelve parameter groups, a table per group
// filled from the built-in catalogue, and the tools to read and write them.
class ParameterEditor : public QScrollArea
{
    Q_OBJECT

public:
    ParameterEditor();
    ~ParameterEditor() override;

signals:
    void writeToSerialPort(QByteArray data, QString windowName = QString());
    // A request given up when its answer timer ran out, for the link to drop if it holds it.
    void withdrawRequest(QByteArray data, QString windowName);
    void windowStateChanged(QString title);
    void subWindowClosed();

public slots:
    void readXml(int index, QStringList values, QStringList description);
    void communicationLostSlot();
    void readXmlFinished();
    // The link's answers for this window, and the main window's print action.
    void handleBaseParameter(QByteArray b);
    // The link gave up one of this window's frames: the request awaited times out at once.
    void requestDropped(QByteArray frame);
    void doPrintPreviewSlot();

private slots:
    void readCurrentParameter(QStringList dataList);
    void writeCurrentParameterToServo(QStringList dataList, bool isWriteRAM);
    void readPageSlt();
    void writePageSlt();
    void readParaCsvSlot();
    void writeCsvSlot();
    void readWriteTimeout();
    void listWidgetcurrentRowChanged(int index);
    void listWidgetClicked(QModelIndex index);

    // Parameter files.
    void saveParameters();
    void openExistParameter();
    void openCsvSlot();
    void saveCsvSlot();

    // The batch table.
    void newRowSlot();
    void deleteRowSlot();
    void editParaSlot();
    void selectAllSlot();
    void deselectAllSlot();
    void Csv_DoubleClickedSlot(int row, int col);
    void Csv_ValueChangedSlot(int row, int col);

    // The parameter report.
    void printPreviewSlot(QPrinter *printer);
    void createPDFSlot();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildLegend();
    void buildBatchWindow();
    void connectRequestCycle();

    // The request cycle: each operation hands over to requestCycle, which decides; the
    // editor sends its frames and shows what it reports.
    void showParameterPage(int row);
    void showParameterValue(int group, int number, const QString &dataHex, bool pageRead);
    void closeWriteRun(bool pageWrite, int total);
    void showRunEnd(const QString &text, const QString &problemLine, const QStringList &problems);

    // The batch table.
    void fillBatchRowFromCode(int row);
    void disarmBatchCodeFill();
    void bringBatchWindowToFront();

    // Parameter files: EditorTables turns the tables into plain values and back.
    QList<QTableWidget *> tables() const;
    bool openChosenFile(const QString &caption, const QString &filter, QByteArray *content);
    void showOpenRefusal(const ParameterFiles::Refusal &refusal);

    static void showPlainNotice(const QString &text, const QString &detail = QString());

    // The parameter report.
    void createPrintDocument();
    void showPrintPreview();

    EditorRequestCycle *requestCycle = nullptr;

    QList<ParameterTable *> groupTables;
    QStackedWidget *groupPages;
    QListWidget *groupList;
    QList<QStringList> groupCodes;
    QStringList doubleWordCodes;
    QTimer *requestTimer;
    // Says when the capture holds the request awaited.
    QLabel *requestWaitNote;
    QProgressDialog *requestProgress;
    QTextEdit *reportEdit;
    QProgressDialog *reportProgress;
    bool reportBuilding = false;
    QWidget *batchWindow;
    QTableWidget *batchTable;

    QPointer<ReadXmlThread> reader;
    QAction *openAction;
    QAction *saveAction;
    QAction *readAction;
    QAction *writeAction;
    QAction *printAction;
    QAction *pdfAction;
    QAction *editAction;
};

#endif // PARAMETEREDITOR_H
