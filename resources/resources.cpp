/*
 * Makes two statically linked Qt resource collections available at run time.
 */
#include "resources.h"

#include <QtGlobal>

void initResources()
{
    Q_INIT_RESOURCE(velmoric);
    Q_INIT_RESOURCE(translations);
}
