#include "mainwindow/mainform.h"

#include "dialogs/mymsgbox.h"

void TVXMainForm::FlatButton12Click()
{
    if (pageCount() > 0) {
        DeleteCurrentPage();
        return;
    }
    if (MyMsgBox(Text("lngMsg19") + QStringLiteral("\r\n  ") + Text("lngMsg24"), false))
        close();
}

void TVXMainForm::FlatButton13Click()
{
    if (pageCount() == 0) {
        close();
        return;
    }
    DeleteAllPage();
    if (MyMsgBox(Text("lngMsg19") + QStringLiteral("\r\n  ") + Text("lngMsg24"), false))
        close();
}

void TVXMainForm::FlatButton14Click()
{
    close();
}
