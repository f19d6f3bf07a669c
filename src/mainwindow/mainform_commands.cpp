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

void TVXMainForm::ShortCutX13Click()
{
    // Ctrl+X cuts text in every other program: a slip must not lose a running search or
    // several pages without a question.
    if (isSearching() || pageCount() > 1) {
        QString question = Text("lngMsg70").arg(pageCount());
        if (isSearching())
            question = Text("lngMsg11") + QStringLiteral("\r\n") + question;
        if (!MyMsgBox(question, false))
            return;
    }
    FlatButton13Click();
}

void TVXMainForm::FlatButton14Click()
{
    close();
}
