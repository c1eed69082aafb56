#ifndef SCOPECOLORS_H
#define SCOPECOLORS_H

#include <QColor>
#include <QString>

// The scope's curve colours and background as "settings.ini" keeps them: a curve colour as
// "#" and six digits, the background as "#" and eight lower-case digits, alpha first.
class ScopeColors
{
public:
    QString channels[4] = {QStringLiteral("#FF0000"), QStringLiteral("#55ff7f"), QStringLiteral("#ffaaff"),
                           QStringLiteral("#FF00FF")};
    QString background = QStringLiteral("#FFFFFF");

    // The stored colours; those never stored keep their defaults.
    void load();
    // Channel `channel` (0-3) takes `color`, kept and stored.
    void setChannel(int channel, const QColor &color);
    void setBackground(const QColor &color);

    // "#" and eight lower-case digits, alpha "ff" first: the form of the rows and background.
    static QString argbName(const QColor &color);
};

#endif // SCOPECOLORS_H
