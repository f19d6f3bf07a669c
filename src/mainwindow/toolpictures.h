#pragma once

#include <QIcon>
#include <QString>

// The pictures of the tool buttons, drawn at run time: "FlatButton4" (about) to "FlatButton15"
// (refresh). An unknown name gives an empty icon.
QIcon toolPicture(const QString &buttonName);
