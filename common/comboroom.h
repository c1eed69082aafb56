#ifndef COMBOROOM_H
#define COMBOROOM_H

class QComboBox;

// Keeps a combo box at least as wide as it must be to show its current item whole,
// so that a squeezed layout shortens it no further.
void fitComboToCurrentItem(QComboBox *combo);

#endif // COMBOROOM_H
