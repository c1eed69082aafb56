#ifndef PARAMETERTABLE_H
#define PARAMETERTABLE_H

#include <QList>
#include <QStringList>
#include <QTableWidget>

class QAbstractButton;
class QAction;
class QMenu;

// The parameters of one group: attribute symbols, value, unit, range, default and name.
// It never talks to the drive; reads and writes leave as a ParameterValueList.
class ParameterTable : public QTableWidget
{
    Q_OBJECT

public:
    ParameterTable();
    ~ParameterTable() override;

    void appendDetailedDescription(QStringList details);
    void addParameterRow(QStringList values);
    // Shows a value read from the drive on every row whose parameter number matches.
    void setParameterValue(int number, QString hexText);
    void resetValueColor();
    void refreshAfterRead();
    void refreshAfterWrite();

signals:
    void writeCurrentValue(QStringList value, bool isWriteRAM);
    void readCurrentVlue(QStringList value);

public slots:
    void setParamValueSlot(QString value, bool setColor);

private slots:
    void cellDoubleClickedSlot(int row, int col);
    void cellClickedSlot(int row, int col);
    void readParams();
    void writeParams();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void fitCorner(QAbstractButton *corner);
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool linkIsOpenOrTell();

    int currentRow;
    QList<QStringList> detailLists;
    QMenu *menu;
    QAction *readAction;
    QAction *writeAction;
    QList<int> clickedCell;
};

#endif // PARAMETERTABLE_H
