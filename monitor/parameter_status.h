#ifndef PARAMETER_STATUS_H
#define PARAMETER_STATUS_H

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QWidget>

class QTableWidget;

// The drive's live monitor quantities, one row each: code, name, unit and value.
class Parameter_Status : public QWidget
{
    Q_OBJECT

public:
    explicit Parameter_Status(QWidget *parent = nullptr);

    QTableWidget *quantityTable() const { return table; }

public slots:
    void handleParameterMonitorSlot(QByteArray data, int address);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initWidget();
    void readXml();
    void addRow(const QStringList &entry);
    void showValue(int row, const QString &text);
    void fitUnitFonts();

    QTableWidget *table;
    QStringList doubleCodes;
    QList<QStringList> entries;
    // The register each row shows, from its code.
    QList<int> rowRegisters;
};

#endif // PARAMETER_STATUS_H
