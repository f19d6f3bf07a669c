/*
 * Sounds the default system beep through Qt's application object.
 */
#include "platform/beep.h"

#include <QApplication>

void systemBeep()
{
    QApplication::beep();
}
