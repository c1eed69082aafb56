#ifndef CHANNELCONFIG_H
#define CHANNELCONFIG_H

#include <QFrame>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// One channel row of the scope: on/off box, colour swatch, quantity list and the "Data:"
// and "Type:" fields. The scope window and its ChannelRows own the behaviour.
class ChannelConfig : public QFrame
{
    Q_OBJECT

public:
    ChannelConfig(QString name, QStringList items);

    void setChannelColor(const QString &color);

    QGroupBox *groupBox = nullptr;
    QLineEdit *dataEdit = nullptr;
    QComboBox *quantityCombo = nullptr;
    QCheckBox *channelCheckBox = nullptr;
    QPushButton *colorButton = nullptr;
    QLineEdit *typeEdit = nullptr;

    bool eventFilter(QObject *watched, QEvent *event) override;
};

#endif // CHANNELCONFIG_H
